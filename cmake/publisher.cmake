# The publisher's profile: who ships the packages, under which application id,
# and the addresses they point at. A publisher keeps these in a file of their
# own, an initial-cache script of set(NAME "value" CACHE STRING "") lines, and
# hands it to the build (make PUBLISHER=file, or cmake -C file). Without one,
# the placeholders below stay. Every field is checked here when a build is
# configured; tests/unit/publisher_cases.cmake runs the same checks under cmake -P.
include(${CMAKE_CURRENT_LIST_DIR}/donation_url.cmake)

# The profile's fields, with the placeholders a build without a profile carries.
# No screenshot address means no screenshot in the software-centre entry.
set(ESTRAZIA_PROFILE_KEYS
    ESTRAZIA_PUBLISHER_NAME ESTRAZIA_PUBLISHER_EMAIL ESTRAZIA_APP_ID
    ESTRAZIA_HOMEPAGE_URL ESTRAZIA_DONATION_URL ESTRAZIA_SCREENSHOT_URL)
set(ESTRAZIA_EXAMPLE_PUBLISHER_NAME "Estrazia")
set(ESTRAZIA_EXAMPLE_PUBLISHER_EMAIL "estrazia@example.org")
set(ESTRAZIA_EXAMPLE_APP_ID "org.example.estrazia")
set(ESTRAZIA_EXAMPLE_HOMEPAGE_URL "https://www.example.org/estrazia/")
set(ESTRAZIA_EXAMPLE_SCREENSHOT_URL "")
# The longest name taken: "© YEAR name" must still fit the setup's strings,
# which NSIS cuts at 1024 characters, with room to spare for what surrounds it.
set(ESTRAZIA_PUBLISHER_NAME_MAX 200)

string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
       ESTRAZIA_CONTROL_CHARACTERS)

# Sets <out> to why <name> cannot name the publisher, or to "".
function(estrazia_name_problem name out)
    string(LENGTH "${name}" length)
    set(problem "")
    if(name STREQUAL "")
        set(problem "is empty")
    elseif(name MATCHES "[${ESTRAZIA_CONTROL_CHARACTERS}]")
        set(problem "holds a control character (a tab or line end, say)")
    elseif(name MATCHES "[\"\\\\<>]")
        set(problem "holds one of \" \\ < >, which would end the name early in a version resource, \
a package's Maintainer field or the setup's script")
    elseif(name MATCHES "^ " OR name MATCHES " $")
        set(problem "begins or ends with a blank")
    elseif(length GREATER ESTRAZIA_PUBLISHER_NAME_MAX)
        set(problem "is ${length} bytes long in UTF-8, more than ${ESTRAZIA_PUBLISHER_NAME_MAX}: \
too long for the copyright line of a Windows version resource")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <email> is no address mail can reach, or to "": a plain
# local@host, the host a name as in the addresses the build takes.
function(estrazia_email_problem email out)
    string(LENGTH "${email}" length)
    set(problem "")
    set(atom "[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+")
    if(email STREQUAL "")
        set(problem "is empty")
    elseif(length GREATER 254)
        set(problem "is ${length} characters long, more than the 254 an address may have")
    elseif(NOT email MATCHES "^[^@]+@[^@]+$")
        set(problem "is no e-mail address: it needs exactly one @ between a name and a host")
    elseif(NOT email MATCHES "^${atom}(\\.${atom})*@")
        set(problem "has a part before @ with a blank, a quote, a control character or a misplaced dot")
    else()
        string(REGEX REPLACE "^.*@" "" host "${email}")
        estrazia_url_problem("https://${host}/" host_problem)
        if(host_problem OR NOT host MATCHES "\\.")
            set(problem "has no valid host after @ (a lower-case host name with a dot, no IP address)")
        endif()
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <id> is no application id, or to "". An id names the
# desktop entry, the menu icons and the software-centre entry: a reverse
# domain name (tld.vendor.program) that AppStream and the desktop-entry rules
# both take, which leaves letters, digits and _ in at least three parts.
function(estrazia_app_id_problem id out)
    string(LENGTH "${id}" length)
    set(problem "")
    if(id STREQUAL "")
        set(problem "is empty")
    elseif(length GREATER 255)
        set(problem "is ${length} characters long, more than 255")
    elseif(id MATCHES "-")
        set(problem "holds a hyphen, which AppStream refuses in an id: use _ instead")
    elseif(NOT id MATCHES "^[A-Za-z0-9_.]+$")
        set(problem "holds a character other than letters, digits, _ and dots")
    elseif(id MATCHES "^\\.|\\.$|\\.\\.")
        set(problem "has an empty part between dots")
    elseif(NOT id MATCHES "^[^.]+\\.[^.]+\\.[^.]+")
        set(problem "is no reverse domain name: it needs at least three parts, as in it.esempio.Estrazia")
    elseif(id MATCHES "(^|\\.)[0-9]")
        set(problem "has a part that begins with a digit")
    elseif(NOT id MATCHES "^[a-z0-9_]+\\.[a-z0-9_]+\\.")
        set(problem "has capitals in its domain part: write the first two parts in lower case")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <value> cannot be the profile's field <key>, or to "".
function(estrazia_profile_problem key value out)
    if(key STREQUAL "ESTRAZIA_PUBLISHER_NAME")
        estrazia_name_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_PUBLISHER_EMAIL")
        estrazia_email_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_APP_ID")
        estrazia_app_id_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_SCREENSHOT_URL" AND value STREQUAL "")
        set(problem "")
    elseif(key MATCHES "_URL$" AND key IN_LIST ESTRAZIA_PROFILE_KEYS)
        estrazia_url_problem("${value}" problem)
    else()
        set(problem "is no field of a publisher profile (a misspelt name?): it takes ${ESTRAZIA_PROFILE_KEYS}")
        string(REPLACE ";" ", " problem "${problem}")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Declares the profile's fields as cache entries, stops the configure step on the
# first bad one or on an entry the profile set that is no field, and says in one
# warning line when placeholders remain.
function(estrazia_require_profile)
    # A profile's set(... CACHE STRING "") leaves an empty help text; the project's
    # own entries and CMake's have one. An unknown name is dropped again, so that a
    # corrected profile configures next time.
    get_property(entries DIRECTORY PROPERTY CACHE_VARIABLES)
    foreach(entry IN LISTS entries)
        get_property(type CACHE "${entry}" PROPERTY TYPE)
        get_property(help CACHE "${entry}" PROPERTY HELPSTRING)
        if(type STREQUAL "STRING" AND help STREQUAL "" AND NOT entry IN_LIST ESTRAZIA_PROFILE_KEYS)
            estrazia_profile_problem("${entry}" "" problem)
            unset(${entry} CACHE)
            message(FATAL_ERROR "The publisher profile sets ${entry}, which ${problem}.")
        endif()
    endforeach()
    set(placeholders "")
    foreach(key IN LISTS ESTRAZIA_PROFILE_KEYS)
        string(REPLACE "ESTRAZIA_" "ESTRAZIA_EXAMPLE_" example "${key}")
        set(${key} "${${example}}" CACHE STRING "A field of the publisher profile (cmake/publisher.cmake)")
        estrazia_profile_problem(${key} "${${key}}" problem)
        if(problem)
            message(FATAL_ERROR "${key} \"${${key}}\" ${problem}.")
        endif()
        # The donation address has a warning line of its own; no screenshot is no placeholder.
        if("${${key}}" STREQUAL "${${example}}" AND NOT key MATCHES "_(DONATION|SCREENSHOT)_URL$")
            string(APPEND placeholders " ${key}")
        endif()
    endforeach()
    if(placeholders)
        message(STATUS "Warning: placeholders in the packages for${placeholders}: give a publisher profile "
                       "with PUBLISHER=file to make or -C file to cmake (packaging/publisher-example.cmake)")
    endif()
endfunction()
