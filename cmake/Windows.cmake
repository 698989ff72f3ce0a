# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Settings of the Windows build (MinGW-w64, see mingw-w64-x86_64.cmake), included from the
# top-level CMakeLists.txt before the folders.

# Static executables: no libstdc++, libgcc or winpthread DLL to ship beside them. No link time
# in the PE header either, so that two builds of a commit give the same programs.
add_link_options(-static -Wl,--no-insert-timestamp)
target_compile_definitions(pellmora_settings INTERFACE UNICODE _UNICODE NOMINMAX
                                                       _WIN32_WINNT=0x0A00)

# Boost.Math is header-only: a folder holding only a link to the host's boost/ headers, so
# that the host's other headers stay off the Windows include path.
find_path(PELLMORA_HOST_BOOST_DIR boost/version.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
set(boost_link_dir ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${boost_link_dir})
file(CREATE_LINK ${PELLMORA_HOST_BOOST_DIR}/boost ${boost_link_dir}/boost SYMBOLIC)
set(Boost_INCLUDE_DIR ${boost_link_dir} CACHE PATH "Boost headers for the Windows build" FORCE)
set(Boost_NO_SYSTEM_PATHS ON)

if(PELLMORA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/GoogleTestSource.cmake)
endif()
