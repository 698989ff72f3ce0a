# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Project-wide compile settings, applied to every target through this interface library.
add_library(pellmora_settings INTERFACE)
# One include root: every header is included with its folder, "engine/binomial.hpp".
target_include_directories(pellmora_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(pellmora_settings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                   -Wno-sign-conversion)
# No folder names in the programs (debug information, __FILE__), so that builds of one commit
# in two folders give the same bytes; a debugger finds the sources from the source root.
target_compile_options(pellmora_settings INTERFACE -ffile-prefix-map=${PROJECT_BINARY_DIR}=build
                                                   -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
if(PELLMORA_WERROR)
  target_compile_options(pellmora_settings INTERFACE -Werror)
endif()
if(PELLMORA_SANITIZE)
  target_compile_options(pellmora_settings INTERFACE -fsanitize=address,undefined
                                                     -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(pellmora_settings INTERFACE -fsanitize=address,undefined)
endif()
