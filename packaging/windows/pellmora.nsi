; The Pellmora installer: the two programs, the licence and the third-party notice in one
; folder, a Start-menu entry for the window, and an uninstaller listed in Apps & Features.
; Run as administrator it installs for all users (Program Files, HKLM); otherwise for the
; current user without elevation (%LOCALAPPDATA%\Programs, HKCU). /S installs silently in
; either mode. makensis gets PELLMORA_VERSION, PELLMORA_DIST (the folder of the shipped files),
; PELLMORA_ICON and PELLMORA_OUTPUT with -D.
Unicode true
; The 64-bit stub: the 32-bit one does not start where Windows runs no 32-bit programs.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellmora"
; Held by pellmora.exe while it runs (win32/main.cpp).
!define RUNNING_MUTEX "Global\Pellmora.Running"
!define COPYRIGHT "Copyright (c) 2026 The Pellmora developers"

Name "Pellmora"
OutFile "${PELLMORA_OUTPUT}"
BrandingText "Pellmora ${PELLMORA_VERSION}"

; Highest: an administrator is asked to elevate and installs for all users; a standard user
; is asked nothing and installs for himself. The uninstaller picks its mode itself (un.onInit).
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Pellmora"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define MUI_ICON "${PELLMORA_ICON}"
!define MUI_UNICON "${PELLMORA_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\pellmora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Pellmora"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PELLMORA_DIST}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${PELLMORA_VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Pellmora"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "The Pellmora developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Pellmora setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${PELLMORA_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${PELLMORA_VERSION}"

; The files of the install folder besides the uninstaller, each passed to MACRO: the window's
; program, then the others, which the uninstaller removes only once the program is gone.
!macro PELLMORA_FILES MACRO
  !insertmacro ${MACRO} "pellmora.exe"
  !insertmacro PELLMORA_FILES_BESIDE_PROGRAM ${MACRO}
!macroend
!macro PELLMORA_FILES_BESIDE_PROGRAM MACRO
  !insertmacro ${MACRO} "pellmora-calc.exe"
  !insertmacro ${MACRO} "LICENSE.txt"
  !insertmacro ${MACRO} "THIRD-PARTY-NOTICES.txt"
!macroend

!macro PELLMORA_INSTALL_FILE NAME
  File "/oname=${NAME}" "${PELLMORA_DIST}\${NAME}"
!macroend

; Deletes a file of the folder; one that stays is added to $R9, a line each.
!macro PELLMORA_REMOVE_FILE NAME
  ClearErrors
  Delete "$INSTDIR\${NAME}"
  ${If} ${Errors}
  ${OrIf} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $R9 "$R9$\r$\n$INSTDIR\${NAME}"
  ${EndIf}
!macroend

; A condition of the search for other files: $1 is not that file of setup's, which
; PELLMORA_REMOVE_FILE has named already if it stayed.
!macro PELLMORA_NOT_NAMED NAME
  ${AndIf} $1 != "${NAME}"
!macroend

; Ends the uninstall when $R9 names files that stay. They keep the uninstaller and the Apps &
; Features entry, so that it can be run again once those files are free.
!macro PELLMORA_STOP_IF_LEFT
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONSTOP "Pellmora could not be removed completely. Close any program that uses these files, or move your own files out of the folder, then uninstall it again:$\r$\n$R9" /SD IDOK
    SetErrorLevel 2
    Abort "Pellmora could not be removed completely."
  ${EndIf}
!macroend

; Refuses to go on while Pellmora runs: its files could not be replaced or removed. A mutex
; another user's Pellmora holds may deny access, which also means it runs. Silent: exit code 2.
!macro PELLMORA_REFUSE_WHILE_RUNNING TEXT
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p.r0 ?e'
  Pop $1
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $1 5
  ${EndIf}
  ${If} $1 = 5
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
  !insertmacro PELLMORA_REFUSE_WHILE_RUNNING "Pellmora is running. Close it, then run the setup again."
FunctionEnd

Section "Pellmora"
  SetOutPath "$INSTDIR"
  !insertmacro PELLMORA_FILES PELLMORA_INSTALL_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Pellmora.lnk" "$INSTDIR\pellmora.exe" "" "$INSTDIR\pellmora.exe" 0

  ; SHCTX is HKLM for all users and HKCU for the current user (SetShellVarContext).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Pellmora"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${PELLMORA_VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Pellmora developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pellmora.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; Every installed file, the uninstaller and the Start-menu entry included, in KiB rounded up.
  ${GetSize} "$INSTDIR" "/S=0B /G=0" $0 $1 $2
  ${GetSize} "$SMPROGRAMS" "/M=Pellmora.lnk /S=0B /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller belongs to the installation it was started from (its folder, $INSTDIR): the
; all-users one when the machine's entry names that folder, else the current user's.
Function un.onInit
  SetRegView 64
  StrCpy $0 $INSTDIR 1 -1
  ${If} $0 == "\"
    StrCpy $INSTDIR $INSTDIR -1
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "Pellmora is installed for all users of this computer: uninstalling it requires administrator privileges." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  !insertmacro PELLMORA_REFUSE_WHILE_RUNNING "Pellmora is running. Close it, then uninstall it again."
FunctionEnd

Section "Uninstall"
  ; Pellmora may have been started since un.onInit, from the confirmation page.
  !insertmacro PELLMORA_REFUSE_WHILE_RUNNING "Pellmora is running. Close it, then uninstall it again."
  StrCpy $R9 ""
  ; The program first: one started after that check holds its file, and then nothing goes.
  !insertmacro PELLMORA_REMOVE_FILE "pellmora.exe"
  !insertmacro PELLMORA_STOP_IF_LEFT
  Delete "$SMPROGRAMS\Pellmora.lnk"
  ${If} ${FileExists} "$SMPROGRAMS\Pellmora.lnk"
    StrCpy $R9 "$R9$\r$\n$SMPROGRAMS\Pellmora.lnk"
  ${EndIf}
  !insertmacro PELLMORA_FILES_BESIDE_PROGRAM PELLMORA_REMOVE_FILE
  ; Files that setup did not put there keep the folder: they are named too.
  FindFirst $0 $1 "$INSTDIR\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} $1 != "uninstall.exe"
    !insertmacro PELLMORA_FILES PELLMORA_NOT_NAMED
      StrCpy $R9 "$R9$\r$\n$INSTDIR\$1"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  !insertmacro PELLMORA_STOP_IF_LEFT
  ; Started with _?= the uninstaller runs from its folder and cannot remove itself: its caller
  ; does, as with every NSIS uninstaller run so.
  ${If} $EXEPATH != "$INSTDIR\uninstall.exe"
    !insertmacro PELLMORA_REMOVE_FILE "uninstall.exe"
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
      StrCpy $R9 "$R9$\r$\n$INSTDIR"
    ${EndIf}
    ${If} $R9 != ""
      ; Without its uninstaller the entry could only fail.
      ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
      ${EndIf}
      MessageBox MB_OK|MB_ICONSTOP "Pellmora could not be removed completely. Remove what is left by hand:$\r$\n$R9" /SD IDOK
      SetErrorLevel 2
      Abort "Pellmora could not be removed completely."
    ${EndIf}
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
