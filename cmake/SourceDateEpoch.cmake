# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# PELLMORA_SOURCE_DATE_EPOCH: the time that dated outputs carry (man pages, the entries of a
# package), so that two builds of one commit give the same bytes. SOURCE_DATE_EPOCH from the
# environment; else the last commit's time; else, outside a git checkout, midnight UTC of
# FALLBACK_DATE (YYYY-MM-DD). Exported as SOURCE_DATE_EPOCH for the rest of the configure
# run, so string(TIMESTAMP) gives that time.
#   pellmora_source_date_epoch(FALLBACK_DATE)
function(pellmora_source_date_epoch fallback_date)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE git_status ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT git_status EQUAL 0)
        set(epoch "")
      elseif(EXISTS "${git_dir}/logs/HEAD")
        # A commit or checkout moves HEAD's log: configure again for the new date.
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND
                     PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
      endif()
    endif()
  endif()
  if(epoch STREQUAL "")
    execute_process(COMMAND date -u -d "${fallback_date}" +%s OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  set(PELLMORA_SOURCE_DATE_EPOCH ${epoch} PARENT_SCOPE)
endfunction()
