# The publisher's profile: who ships the packages, under which application id,
# and the addresses they point at. A publisher keeps these in a file of their
# own, an initial-cache script of set(NAME "value" CACHE STRING "") lines, and
# hands it to the build (make PUBLISHER=file, or cmake -C file). Without one,
# the placeholders below stay. Every field is checked here when a build is
# configured; tests/unit/publisher_cases.cmake runs the same checks under cmake -P.
include(${CMAKE_CURRENT_LIST_DIR}/donation_url.cmake)

# The profile's fields, with the placeholders a build without a profile carries.
# No screenshot address means no screenshot in the software-centre entry; the
# licence without a profile is the one the packages have always stated.
set(ESTRAZIA_PROFILE_KEYS
    ESTRAZIA_PUBLISHER_NAME ESTRAZIA_PUBLISHER_EMAIL ESTRAZIA_APP_ID
    ESTRAZIA_HOMEPAGE_URL ESTRAZIA_DONATION_URL ESTRAZIA_SCREENSHOT_URL
    ESTRAZIA_STORE_PACKAGE_NAME ESTRAZIA_STORE_PUBLISHER ESTRAZIA_DOWNLOAD_URL
    ESTRAZIA_LICENSE ESTRAZIA_WINGET_ID)
set(ESTRAZIA_EXAMPLE_PUBLISHER_NAME "Estrazia")
set(ESTRAZIA_EXAMPLE_PUBLISHER_EMAIL "estrazia@example.org")
set(ESTRAZIA_EXAMPLE_APP_ID "org.example.estrazia")
set(ESTRAZIA_EXAMPLE_HOMEPAGE_URL "https://www.example.org/estrazia/")
set(ESTRAZIA_EXAMPLE_SCREENSHOT_URL "")
set(ESTRAZIA_EXAMPLE_STORE_PACKAGE_NAME "Example.Estrazia")
set(ESTRAZIA_EXAMPLE_STORE_PUBLISHER "CN=Example Publisher")
set(ESTRAZIA_EXAMPLE_DOWNLOAD_URL "https://www.example.org/estrazia/scarica/")
set(ESTRAZIA_EXAMPLE_LICENSE "Proprietary")
set(ESTRAZIA_EXAMPLE_WINGET_ID "Example.Estrazia")
# The licences the packages can state: "Proprietary" and the SPDX ids whose
# text, or a pointer to it, packaging/licenses/ holds.
file(GLOB ESTRAZIA_LICENSES RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../packaging/licenses
     ${CMAKE_CURRENT_LIST_DIR}/../packaging/licenses/*.txt)
list(TRANSFORM ESTRAZIA_LICENSES REPLACE "\\.txt$" "")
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

# Sets <out> to why <name> cannot be the Store's package name, or to "": Partner
# Center's Package/Identity/Name, as the package manifest's schema takes it.
function(estrazia_store_package_name_problem name out)
    string(LENGTH "${name}" length)
    set(problem "")
    if(name STREQUAL "")
        set(problem "is empty")
    elseif(NOT name MATCHES "^[-.A-Za-z0-9]+$")
        set(problem "holds a character other than letters, digits, . and -: copy Package/Identity/Name \
from Partner Center as it stands")
    elseif(length LESS 3 OR length GREATER 50)
        set(problem "is ${length} characters long: a package name has 3 to 50")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <dn> cannot be the Store's publisher, or to "": a
# distinguished name as the package manifest's schema takes it, attributes
# such as CN=, O= and C= joined by ", ", each value plain or in double quotes.
function(estrazia_store_publisher_problem dn out)
    string(LENGTH "${dn}" length)
    set(key "(CN|L|O|OU|E|C|S|STREET|T|G|I|SN|DC|SERIALNUMBER|Description|PostalCode|POBox|Phone|X21Address|dnQualifier|OID\\.(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))+)")
    set(value "([^,+=\"<>#;${ESTRAZIA_CONTROL_CHARACTERS}]+|\"[^\"${ESTRAZIA_CONTROL_CHARACTERS}]*\")")
    set(problem "")
    if(dn STREQUAL "")
        set(problem "is empty")
    elseif(length GREATER 8192)
        set(problem "is ${length} characters long, more than 8192")
    else()
        # One attribute at a time: CMake's expressions take too few groups for the whole.
        set(rest "${dn}")
        while(NOT rest STREQUAL "")
            string(REGEX MATCH "^${key}=${value}" attribute "${rest}")
            string(LENGTH "${attribute}" attribute_length)
            string(SUBSTRING "${rest}" ${attribute_length} -1 after)
            if(attribute STREQUAL "" OR NOT after MATCHES "^(, .|$)")
                set(problem "is no distinguished name as the Store writes it (CN=..., with further attributes \
joined by \", \"): copy Package/Identity/Publisher from Partner Center as it stands")
                break()
            endif()
            string(REGEX REPLACE "^, " "" rest "${after}")
        endwhile()
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <url> cannot be the folder the packages are downloaded
# from, or to "": a checked address of a folder, to which a file name is added.
function(estrazia_download_url_problem url out)
    estrazia_url_problem("${url}" problem)
    if(NOT problem)
        if(url MATCHES "[?#]")
            set(problem "has a query or fragment: give the folder alone, to which the setup's file name is added")
        elseif(NOT url MATCHES "/$")
            set(problem "does not end with /: give the folder that holds the files, as https://host/folder/")
        endif()
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <license> is not a licence the packages can state, or to "".
function(estrazia_license_problem license out)
    set(problem "")
    if(NOT license IN_LIST ESTRAZIA_LICENSES)
        string(REPLACE ";" ", " known "${ESTRAZIA_LICENSES}")
        set(problem "is not a licence the packages can state: give one of ${known}")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to why <id> cannot be winget's PackageIdentifier, or to "":
# Publisher.Package, 2 to 8 parts of 1 to 32 characters, 128 in all.
function(estrazia_winget_id_problem id out)
    string(LENGTH "${id}" length)
    set(problem "")
    if(id STREQUAL "")
        set(problem "is empty")
    elseif(length GREATER 128)
        set(problem "is ${length} characters long, more than 128")
    elseif(id MATCHES "[ \\\\/:*?\"<>|${ESTRAZIA_CONTROL_CHARACTERS}]" OR NOT id MATCHES "^[ -~]*$")
        set(problem "holds a blank, a control or non-ASCII character, or one of \\ / : * ? \" < > |")
    elseif(id MATCHES "^\\.|\\.$|\\.\\.")
        set(problem "has an empty part between dots")
    elseif(NOT id MATCHES "\\.")
        set(problem "has one part only: write it Publisher.Package, as Esempio.Estrazia")
    else()
        string(REPLACE "." ";" parts "${id}")
        list(LENGTH parts count)
        if(count GREATER 8)
            set(problem "has ${count} parts, more than 8")
        endif()
        foreach(part IN LISTS parts)
            string(LENGTH "${part}" part_length)
            if(part_length GREATER 32)
                set(problem "has a part of ${part_length} characters, more than 32")
            endif()
        endforeach()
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
    elseif(key STREQUAL "ESTRAZIA_STORE_PACKAGE_NAME")
        estrazia_store_package_name_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_STORE_PUBLISHER")
        estrazia_store_publisher_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_DOWNLOAD_URL")
        estrazia_download_url_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_LICENSE")
        estrazia_license_problem("${value}" problem)
    elseif(key STREQUAL "ESTRAZIA_WINGET_ID")
        estrazia_winget_id_problem("${value}" problem)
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
        # The donation address has a warning line of its own; no screenshot is no
        # placeholder, nor is the licence the packages have always stated.
        if("${${key}}" STREQUAL "${${example}}" AND NOT key MATCHES "_(DONATION_URL|SCREENSHOT_URL|LICENSE)$")
            string(APPEND placeholders " ${key}")
        endif()
    endforeach()
    if(placeholders)
        message(STATUS "Warning: placeholders in the packages for${placeholders}: give a publisher profile "
                       "with PUBLISHER=file to make or -C file to cmake (packaging/publisher-example.cmake)")
    endif()
endfunction()
