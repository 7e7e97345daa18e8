# Installs the build BUILD_DIR into PREFIX afresh, as `cmake --install` does for a user, so that no
# file of an earlier installation (an http.ini it would keep) stands in for one this one lacks.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed: ${result}")
endif()
