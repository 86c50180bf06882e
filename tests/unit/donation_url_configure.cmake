# The project's own configure step with ESTRAZIA_DONATION_URL: a bad address
# stops it naming the variable, the example one earns exactly one warning line,
# another none, and what was configured is what the core is compiled with.
# Run as: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P donation_url_configure.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/donation_url.cmake)
file(REMOVE_RECURSE "${SCRATCH_DIR}")

# Configures the project in the scratch directory with <option>; <status>, <output>
# and <compiled> (the core's address header) receive the outcome.
function(configure option status output compiled)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR} -G ${GENERATOR}
                            -DESTRAZIA_TESTS=OFF "${option}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(header "${SCRATCH_DIR}/estrazia_core_donation_url/estrazia_donation_url.h")
    set(text "")
    if(EXISTS "${header}")
        file(READ "${header}" text)
    endif()
    string(REPLACE ";" "," lines "${out}")  # no list separators in what is counted as a list
    string(REGEX MATCHALL "[^\n]*[Ww][Aa][Rr][Nn][Ii][Nn][Gg][^\n]*" warnings "${lines}")
    list(LENGTH warnings warning_count)
    set(${status} "${result}" PARENT_SCOPE)
    # CMake wraps its error messages: one space for every run of blanks and line ends.
    string(REGEX REPLACE "[ \n]+" " " out "${out}")
    set(${output} "${warning_count} warning lines in: ${out}" PARENT_SCOPE)
    set(${compiled} "${text}" PARENT_SCOPE)
endfunction()
# Fails unless <compiled> defines the address as <literal>.
function(expect_compiled compiled literal)
    string(FIND "${compiled}" "#define ESTRAZIA_DONATION_URL \"${literal}\"\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The core is not compiled with \"${literal}\":\n${compiled}")
    endif()
endfunction()

configure("-DESTRAZIA_DONATION_URL=http://www.example.org/estrazia/dona" status output compiled)
if(status EQUAL 0 OR NOT output MATCHES "ESTRAZIA_DONATION_URL \"http://www.example.org/estrazia/dona\" is a plain http://")
    message(FATAL_ERROR "A plain http:// address did not stop the configure step naming the variable: ${output}")
endif()

configure(-UESTRAZIA_DONATION_URL status output compiled)
if(NOT status EQUAL 0 OR NOT output MATCHES "^1 warning lines in:.* -- Warning: \"Dona\" opens the example address ")
    message(FATAL_ERROR "The example address did not give exactly one warning line: ${output}")
endif()
expect_compiled("${compiled}" "${ESTRAZIA_EXAMPLE_DONATION_URL}")

configure("-DESTRAZIA_DONATION_URL=https://dona.example.net/estrazia?x=1&y=2;z" status output compiled)
if(NOT status EQUAL 0 OR NOT output MATCHES "^0 warning lines in:")
    message(FATAL_ERROR "Another address failed or gave a warning: ${output}")
endif()
expect_compiled("${compiled}" "https://dona.example.net/estrazia\\?x=1&y=2;z")

# Without the variable, as make configures when DONATION_URL is not given, the example comes back.
configure(-UESTRAZIA_DONATION_URL status output compiled)
expect_compiled("${compiled}" "${ESTRAZIA_EXAMPLE_DONATION_URL}")

file(REMOVE_RECURSE "${SCRATCH_DIR}")
message(STATUS "The configure step refuses, warns about and compiles in the donation address as it should")
