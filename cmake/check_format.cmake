# Fails when a C++ source or header of the project differs from what clang-format makes of it
# (the repository's .clang-format); changes nothing. Lists the files to run `clang-format -i` on.
# Run as: cmake -DSOURCE_DIR=<repository> -DCLANG_FORMAT=<clang-format> -P check_format.cmake

if(NOT SOURCE_DIR OR NOT CLANG_FORMAT)
    message(FATAL_ERROR "SOURCE_DIR and CLANG_FORMAT must be set")
endif()
set(_files)
foreach(_dir src tests bench tools)
    file(GLOB_RECURSE _found ${SOURCE_DIR}/${_dir}/*.h ${SOURCE_DIR}/${_dir}/*.cpp)
    list(APPEND _files ${_found})
endforeach()
list(SORT _files)
list(LENGTH _files _count)
if(_count EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()

set(_faults)
# A few calls of a hundred files each: one per file would start the formatter hundreds of times.
set(_batch)
set(_index 0)
foreach(_file IN LISTS _files)
    list(APPEND _batch ${_file})
    math(EXPR _index "${_index} + 1")
    list(LENGTH _batch _size)
    if(_size EQUAL 100 OR _index EQUAL _count)
        execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run ${_batch}
                        WORKING_DIRECTORY ${SOURCE_DIR}
                        RESULT_VARIABLE _result
                        ERROR_VARIABLE _report)
        if(NOT _result EQUAL 0)
            message(FATAL_ERROR "clang-format failed: ${_report}")
        endif()
        # Each difference is reported as "<file>:<line>:<column>: warning: code should be
        # clang-formatted".
        string(REGEX MATCHALL "[^\n]+: warning: code should be clang-formatted" _lines "${_report}")
        foreach(_line IN LISTS _lines)
            string(REGEX REPLACE ":[0-9]+:[0-9]+: warning: code should be clang-formatted$" ""
                                 _faulty "${_line}")
            file(RELATIVE_PATH _faulty ${SOURCE_DIR} ${_faulty})
            list(APPEND _faults ${_faulty})
        endforeach()
        set(_batch)
    endif()
endforeach()

if(_faults)
    list(REMOVE_DUPLICATES _faults)
    list(JOIN _faults "\n  " _list)
    message(FATAL_ERROR "not clang-format clean (run clang-format -i on them):\n  ${_list}")
endif()
message(STATUS "${_count} files are clang-format clean")
