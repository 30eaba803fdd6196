# gcovr's line and branch summary of the product's sources, from a build
# with --coverage (the coverage preset) once its tests have run. Branches
# that only throw, and those the compiler adds on lines of no code, are left
# out. The counts are deleted once read, so that each run of the tests
# counts afresh; coverage.json keeps them, for a report of the branches
# file by file (gcovr -a build/coverage/coverage.json -b).
option(RECECHO_COVERAGE "Add the target coverage, gcovr's report" OFF)
if(RECECHO_COVERAGE)
  find_program(RECECHO_GCOVR gcovr REQUIRED)
  add_custom_target(coverage
    COMMAND ${RECECHO_GCOVR} --root ${PROJECT_SOURCE_DIR}
      --filter ${PROJECT_SOURCE_DIR}/src/ --exclude-throw-branches
      --exclude-unreachable-branches --print-summary --delete
      --json ${CMAKE_BINARY_DIR}/coverage.json --txt -
      ${CMAKE_BINARY_DIR}
    COMMENT "Coverage of src/ by the tests"
    VERBATIM)
endif()
