# Prints a publisher profile's fields as NAME=value lines, the placeholders
# for those it leaves out, for the package checks to compare with; with
# -DNAMES=ON only the fields' names, on one line, for the Makefile and
# packaging/package.sh to walk through.
# Run as: cmake [-DPROFILE=file] [-DNAMES=ON] -P profile_fields.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/publisher.cmake)
if(NAMES)
    string(REPLACE ";" " " names "${ESTRAZIA_PROFILE_KEYS}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${names}")
    return()
endif()
if(PROFILE)
    include("${PROFILE}")
endif()
foreach(key IN LISTS ESTRAZIA_PROFILE_KEYS)
    string(REPLACE "ESTRAZIA_" "ESTRAZIA_EXAMPLE_" example "${key}")
    if(NOT DEFINED ${key})
        set(${key} "${${example}}")
    endif()
    message(STATUS "${key}=${${key}}")
endforeach()
