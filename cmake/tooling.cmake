# The house's source checks as targets:
#   format-check  every C++ source and header against .clang-format, changing nothing
#                 (scripts/test runs it; `clang-format -i <file>` fixes what it lists)
#   tidy          clang-tidy with the checks of .clang-tidy over the program's sources, from the
#                 build's compile_commands.json; reports, fails nothing (WarningsAsErrors is empty)
find_program(MORVIQUE_CLANG_FORMAT NAMES clang-format-14 clang-format)
find_program(MORVIQUE_CLANG_TIDY NAMES clang-tidy-14 clang-tidy)
find_program(MORVIQUE_RUN_CLANG_TIDY NAMES run-clang-tidy-14 run-clang-tidy)

if(MORVIQUE_CLANG_FORMAT)
    add_custom_target(format-check
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                -DCLANG_FORMAT=${MORVIQUE_CLANG_FORMAT}
                -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake
        VERBATIM)
else()
    add_custom_target(format-check
        COMMAND ${CMAKE_COMMAND} -E echo "clang-format not found (scripts/install-deps installs it)"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

if(MORVIQUE_CLANG_TIDY AND MORVIQUE_RUN_CLANG_TIDY)
    include(ProcessorCount)
    ProcessorCount(_tidy_jobs)
    if(_tidy_jobs EQUAL 0)
        set(_tidy_jobs 2)
    endif()
    string(REPLACE "." "\\." _tidy_root "${PROJECT_SOURCE_DIR}")
    add_custom_target(tidy
        COMMAND ${MORVIQUE_RUN_CLANG_TIDY} -quiet -j ${_tidy_jobs}
                -clang-tidy-binary ${MORVIQUE_CLANG_TIDY} -p ${PROJECT_BINARY_DIR}
                "^${_tidy_root}/src/.*\\.cpp$"
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        USES_TERMINAL
        VERBATIM)
    # The windows' generated headers (uic, moc) must exist before their sources are read.
    add_dependencies(tidy morvique)
else()
    add_custom_target(tidy
        COMMAND ${CMAKE_COMMAND} -E echo "clang-tidy not found (scripts/install-deps installs it)"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
