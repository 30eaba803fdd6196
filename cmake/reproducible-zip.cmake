# Run by CPack after it has made the zip (CPACK_POST_BUILD_SCRIPTS): dates
# its files from SOURCE_DATE_EPOCH (set by cmake/source-date.cmake when the
# build's environment has none), and drops what depends on the build's
# disk, so that two zips of a commit are the same bytes.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_RECECHO_PYTHON}"
    "${CPACK_RECECHO_SOURCE_DIR}/cmake/reproducible-zip.py" "${zip}"
    "$ENV{SOURCE_DATE_EPOCH}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
