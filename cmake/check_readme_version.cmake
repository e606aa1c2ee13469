# Fails when README names another version than the project's.
# Run as: cmake -DREADME=<README.md> -DVERSION=<version> -P check_readme_version.cmake
file(READ ${README} _text)
foreach(_expected "Version ${VERSION} " "morvique_${VERSION}_amd64.deb")
    string(FIND "${_text}" "${_expected}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "README does not say \"${_expected}\"")
    endif()
endforeach()
