# The project's own configure step with a publisher profile and ESTRAZIA_DONATION_URL:
# a bad field stops it naming the field, an unknown one too (and is gone once the
# profile is mended), the placeholders earn one warning line each for the
# donation address and the rest, a whole profile none, and what was configured
# is what the core is compiled with.
# Run as: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P publisher_configure.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/publisher.cmake)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")

# Configures the project in the scratch directory with the options in the list
# ${profile} and then <option> (which may hold a ;); <status>, <output> and
# <compiled> (the core's address header) receive the outcome.
set(profile "")
function(configure option status output compiled)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR}/build -G ${GENERATOR}
                            -DESTRAZIA_TESTS=OFF ${profile} "${option}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(header "${SCRATCH_DIR}/build/estrazia_core_donation_url/estrazia_donation_url.h")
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
if(NOT status EQUAL 0 OR NOT output MATCHES "^2 warning lines in:.* -- Warning: \"Dona\" opens the example address "
   OR NOT output MATCHES " -- Warning: placeholders in the packages for ESTRAZIA_PUBLISHER_NAME \
ESTRAZIA_PUBLISHER_EMAIL ESTRAZIA_APP_ID ESTRAZIA_HOMEPAGE_URL ESTRAZIA_STORE_PACKAGE_NAME \
ESTRAZIA_STORE_PUBLISHER ESTRAZIA_DOWNLOAD_URL ESTRAZIA_WINGET_ID: give a publisher profile ")
    message(FATAL_ERROR "The placeholders did not give one warning line for the address and one for the rest: ${output}")
endif()
expect_compiled("${compiled}" "${ESTRAZIA_EXAMPLE_DONATION_URL}")

configure("-DESTRAZIA_DONATION_URL=https://dona.example.net/estrazia?x=1&y=2;z" status output compiled)
if(NOT status EQUAL 0 OR NOT output MATCHES "^1 warning lines in:.* -- Warning: placeholders in the packages")
    message(FATAL_ERROR "Another address failed or gave a warning of its own: ${output}")
endif()
expect_compiled("${compiled}" "https://dona.example.net/estrazia\\?x=1&y=2;z")

# Without the variable, as make configures when DONATION_URL is not given, the example comes back.
configure(-UESTRAZIA_DONATION_URL status output compiled)
expect_compiled("${compiled}" "${ESTRAZIA_EXAMPLE_DONATION_URL}")

# A profile, as make hands it over: its fields dropped first, then loaded with -C.
# In a profile, as in any initial-cache script, the first set() of a name holds.
set(fields "")
foreach(key IN LISTS ESTRAZIA_PROFILE_KEYS)
    list(APPEND fields -U${key})
endforeach()
function(write_profile name)
    set(text "")
    foreach(line IN LISTS ARGN)
        string(APPEND text "set(${line} CACHE STRING \"\")\n")
    endforeach()
    file(WRITE "${SCRATCH_DIR}/${name}.cmake" "${text}")
endfunction()
set(whole
    "ESTRAZIA_PUBLISHER_NAME \"Società dell'Esempio & Figli\""
    "ESTRAZIA_PUBLISHER_EMAIL \"estrazia@esempio.it\""
    "ESTRAZIA_APP_ID \"it.esempio.Estrazia\""
    "ESTRAZIA_HOMEPAGE_URL \"https://www.esempio.it/estrazia/\""
    "ESTRAZIA_DONATION_URL \"https://www.esempio.it/estrazia/dona\""
    "ESTRAZIA_SCREENSHOT_URL \"https://www.esempio.it/estrazia/finestra.png\""
    "ESTRAZIA_STORE_PACKAGE_NAME \"12345GiochiEsempio.Estrazia\""
    "ESTRAZIA_STORE_PUBLISHER \"CN=5E6A1B2C-3D4E-4F50-8A9B-0C1D2E3F4A5B\""
    "ESTRAZIA_DOWNLOAD_URL \"https://www.esempio.it/estrazia/scarica/\""
    "ESTRAZIA_LICENSE \"GPL-3.0-or-later\""
    "ESTRAZIA_WINGET_ID \"GiochiEsempio.Estrazia\"")
write_profile(whole ${whole})
write_profile(misspelt "ESTRAZIA_PUBLISHER_MAIL \"estrazia@esempio.it\"" ${whole})
write_profile(bad_email "ESTRAZIA_PUBLISHER_EMAIL \"Mario Rossi\"" ${whole})
string(REPEAT "x" 201 long_name)
write_profile(long_name "ESTRAZIA_PUBLISHER_NAME \"${long_name}\"" ${whole})
write_profile(bad_id "ESTRAZIA_APP_ID \"estrazia\"" ${whole})
write_profile(http_homepage "ESTRAZIA_HOMEPAGE_URL \"http://www.esempio.it/\"" ${whole})
write_profile(short_store_name "ESTRAZIA_STORE_PACKAGE_NAME \"E\"" ${whole})
write_profile(bare_publisher "ESTRAZIA_STORE_PUBLISHER \"Giochi Esempio\"" ${whole})
write_profile(download_file "ESTRAZIA_DOWNLOAD_URL \"https://www.esempio.it/estrazia/setup.exe\"" ${whole})
write_profile(freeware "ESTRAZIA_LICENSE \"Freeware\"" ${whole})
write_profile(one_part_id "ESTRAZIA_WINGET_ID \"Estrazia\"" ${whole})

# Each bad profile stops the step, naming its field and why.
foreach(case
        "misspelt|The publisher profile sets ESTRAZIA_PUBLISHER_MAIL, which is no field of a publisher profile"
        "bad_email|ESTRAZIA_PUBLISHER_EMAIL \"Mario Rossi\" is no e-mail address"
        "long_name|ESTRAZIA_PUBLISHER_NAME \"x+\" is 201 bytes long"
        "bad_id|ESTRAZIA_APP_ID \"estrazia\" is no reverse domain name"
        "http_homepage|ESTRAZIA_HOMEPAGE_URL \"http://www.esempio.it/\" is a plain http://"
        "short_store_name|ESTRAZIA_STORE_PACKAGE_NAME \"E\" is 1 characters long"
        "bare_publisher|ESTRAZIA_STORE_PUBLISHER \"Giochi Esempio\" is no distinguished name"
        "download_file|ESTRAZIA_DOWNLOAD_URL \"https://www.esempio.it/estrazia/setup.exe\" does not end with /"
        "freeware|ESTRAZIA_LICENSE \"Freeware\" is not a licence the packages can state"
        "one_part_id|ESTRAZIA_WINGET_ID \"Estrazia\" has one part only")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 wanted)
    set(profile ${fields} -C "${SCRATCH_DIR}/${name}.cmake")
    configure(-DESTRAZIA_TESTS=OFF status output compiled)
    if(status EQUAL 0 OR NOT output MATCHES "${wanted}")
        message(FATAL_ERROR "The profile ${name} did not stop the configure step with \"${wanted}\": ${output}")
    endif()
endforeach()

# The mended profile configures in the same directory, without a warning; the
# profile's address is compiled in, and DONATION_URL's wins over it.
set(profile ${fields} -C "${SCRATCH_DIR}/whole.cmake")
configure(-DESTRAZIA_TESTS=OFF status output compiled)
if(NOT status EQUAL 0 OR NOT output MATCHES "^0 warning lines in:")
    message(FATAL_ERROR "A whole profile failed or left a warning: ${output}")
endif()
expect_compiled("${compiled}" "https://www.esempio.it/estrazia/dona")
configure("-DESTRAZIA_DONATION_URL=https://dona.example.net/altra" status output compiled)
expect_compiled("${compiled}" "https://dona.example.net/altra")

file(REMOVE_RECURSE "${SCRATCH_DIR}")
message(STATUS "The configure step refuses, warns about and takes publisher profiles and donation addresses as it should")
