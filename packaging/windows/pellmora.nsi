; The Pellmora installer: both programs in Program Files\Pellmora, a Start-menu entry for the
; window, and an uninstaller listed in Apps & Features. makensis gets PELLMORA_VERSION,
; PELLMORA_EXE, PELLMORA_CALC_EXE and PELLMORA_OUTPUT with -D.
Unicode true
; The 64-bit stub: the 32-bit one does not start where Windows runs no 32-bit programs.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellmora"

Name "Pellmora"
OutFile "${PELLMORA_OUTPUT}"
InstallDir "$PROGRAMFILES64\Pellmora"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${PELLMORA_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Pellmora"
VIAddVersionKey /LANG=1033 "FileDescription" "Pellmora setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Pellmora developers"
VIAddVersionKey /LANG=1033 "FileVersion" "${PELLMORA_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${PELLMORA_VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Pellmora"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=pellmora.exe" "${PELLMORA_EXE}"
  File "/oname=pellmora-calc.exe" "${PELLMORA_CALC_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Pellmora.lnk" "$INSTDIR\pellmora.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pellmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PELLMORA_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pellmora developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pellmora.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Pellmora.lnk"
  Delete "$INSTDIR\pellmora.exe"
  Delete "$INSTDIR\pellmora-calc.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
