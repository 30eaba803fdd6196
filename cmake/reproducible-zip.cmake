# Run by CPack after it has made the zip (CPACK_POST_BUILD_SCRIPTS): dates
# its files from SOURCE_DATE_EPOCH, or else from the commit that was built,
# or else from a fixed day, and drops what depends on the build's disk, so
# that two zips of a commit are the same bytes.
set(when "$ENV{SOURCE_DATE_EPOCH}")
if(NOT when)
  execute_process(COMMAND git -C "${CPACK_RECECHO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT when)
  set(when 1767225600)  # 2026-01-01
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_RECECHO_PYTHON}"
    "${CPACK_RECECHO_SOURCE_DIR}/cmake/reproducible-zip.py" "${zip}" "${when}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
