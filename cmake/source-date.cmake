# Read by CPack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the
# date that the package's files carry. SOURCE_DATE_EPOCH when it is set;
# else the date of the commit that was built, when the sources are a git
# checkout of their own; else a fixed day. It is set for CPack itself, which
# dates a .deb's files by it, and for the scripts it runs after (the zip's):
# two packages of a commit are the same bytes.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(when "")
  execute_process(COMMAND git -C "${CPACK_RECECHO_SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    RESULT_VARIABLE failed)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${CPACK_RECECHO_SOURCE_DIR}" source)
  endif()
  # Not a folder inside another project's checkout.
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND git -C "${CPACK_RECECHO_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT when)
    set(when 1767225600)  # 2026-01-01
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${when}")
endif()
