# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Settings of the Windows build (MinGW-w64, see mingw-w64-x86_64.cmake), included from the
# top-level CMakeLists.txt before the folders.

# Static executables: no libstdc++, libgcc or winpthread DLL to ship beside them. No link time
# in the PE header either, so that two builds of a commit give the same programs.
add_link_options(-static -Wl,--no-insert-timestamp)
target_compile_definitions(pellmora_settings INTERFACE UNICODE _UNICODE NOMINMAX
                                                       _WIN32_WINNT=0x0A00)

if(PELLMORA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/GoogleTestSource.cmake)
endif()
