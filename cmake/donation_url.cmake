# The address "Dona" opens, fixed when a build is configured (ESTRAZIA_DONATION_URL),
# and the check every address baked into a build passes: included by the top
# CMakeLists.txt, and by tests/unit/donation_url_cases.cmake under cmake -P.

# The placeholder until the maker's page is known: a reserved example domain,
# so that no stranger's site is ever opened. packaging/package.sh reads this line.
set(ESTRAZIA_EXAMPLE_DONATION_URL "https://www.example.org/estrazia/dona")

# Sets <out> to why <url> cannot be a page the program or its package points at,
# or to "" when it can: https:// only, a host name (no IP address, no user name)
# with an optional port, in the one form every realisation hands over unchanged.
function(estrazia_url_problem url out)
    set(problem "")
    string(LENGTH "${url}" length)
    string(REGEX REPLACE "%[0-9A-Fa-f][0-9A-Fa-f]" "" without_escapes "${url}")
    if(url STREQUAL "")
        set(problem "is empty")
    elseif(length GREATER 2048)
        set(problem "is ${length} characters long, more than 2048")
    elseif(url MATCHES "^http://")
        set(problem "is a plain http:// address: only https:// is accepted, so that no page is sent in plain text")
    elseif(NOT url MATCHES "^https://")
        set(problem "does not begin with https:// (only absolute https addresses are opened)")
    # RFC 3986's characters but [ ]: no IPv6 literals; anything else must come percent-encoded.
    elseif(url MATCHES "[^A-Za-z0-9._~:/?#@!$&'()*+,;=%-]")
        set(problem "holds a space, a control or non-ASCII character, or one of \" < > \\ ^ ` { | } [ ]: \
write those percent-encoded (%20 for a space)")
    elseif(without_escapes MATCHES "%")
        set(problem "holds a % that is not followed by two hexadecimal digits")
    else()
        string(REGEX MATCH "^https://([^/?#]*)(.*)$" parts "${url}")
        set(authority "${CMAKE_MATCH_1}")
        set(rest "${CMAKE_MATCH_2}")
        set(host "${authority}")
        set(port "")
        if(authority MATCHES "^([^:]*):(.*)$")
            set(host "${CMAKE_MATCH_1}")
            set(port "${CMAKE_MATCH_2}")
        endif()
        string(LENGTH "${host}" host_length)
        if(authority MATCHES "@")
            set(problem "names a user before its host (user@host): a link carries no \
credentials, and text before @ only disguises the real host")
        elseif(host STREQUAL "")
            set(problem "has no host")
        elseif(host_length GREATER 253 OR NOT host MATCHES
               "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
            set(problem "has no valid host name (letters, digits and inner hyphens, in dot-separated labels)")
        elseif(authority MATCHES ":" AND NOT port MATCHES "^[0-9]+$")
            set(problem "has a port that is not a number")
        elseif(authority MATCHES ":" AND NOT port MATCHES "^[1-9][0-9]?[0-9]?[0-9]?[0-9]?$")
            set(problem "has a port outside 1 to 65535 or one written with a leading 0")
        elseif(authority MATCHES ":" AND port GREATER 65535)
            set(problem "has a port outside 1 to 65535")
        elseif(rest MATCHES "#.*#")
            set(problem "has more than one #")
        elseif(NOT host MATCHES "(^|\\.)[A-Za-z][A-Za-z0-9-]*$")
            set(problem "ends its host in a number: give a host name, not an IP address")
        # The normal form (RFC 3986, 6.2.2 and 6.2.3), which Qt's QUrl, a browser's
        # URL parser and the Windows shell all hand over unchanged.
        elseif(NOT rest MATCHES "^/")
            set(problem "has no path: end the host with / (https://host/)")
        elseif(port STREQUAL "443")
            set(problem "names the port 443, which https:// means anyway: leave it out")
        elseif(rest MATCHES "^[^?#]*/\\.\\.?([/?#]|$)")
            set(problem "has . or .. in its path: write the path they lead to")
        elseif(rest MATCHES "^[^#]*\\?[^#]*'")
            set(problem "has ' in its query, which browsers send as %27: write %27")
        elseif(host MATCHES "[A-Z]")
            set(problem "has capitals in its host name: write it in lower case")
        elseif(url MATCHES "%([a-f][0-9A-Fa-f]|[0-9A-F][a-f])")
            set(problem "has an escape with small hexadecimal digits: write them as capitals (%C3%A8)")
        elseif(url MATCHES "%(3[0-9]|4[1-9A-F]|5[0-9A]|6[1-9A-F]|7[0-9A]|2D|2E|5F|7E)")
            set(problem "escapes a letter, digit or one of - . _ ~: write it plainly (~, not %7E)")
        else()
            string(REGEX MATCHALL "[^.]+" labels "${host}")
            foreach(label IN LISTS labels)
                string(LENGTH "${label}" label_length)
                if(label_length GREATER 63)
                    set(problem "has a host name label longer than 63 characters")
                endif()
            endforeach()
        endif()
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Stops the configure step unless the variable <name> holds an address estrazia_url_problem accepts.
function(estrazia_require_url name)
    estrazia_url_problem("${${name}}" problem)
    if(problem)
        message(FATAL_ERROR "${name} \"${${name}}\" ${problem}.")
    endif()
endfunction()

# Gives <target>'s own sources the header estrazia_donation_url.h, which defines
# ESTRAZIA_DONATION_URL as <url>, a C++ string literal. A checked <url> holds
# neither " nor \; its ? are written \? so that no ??= reads as a trigraph.
function(estrazia_donation_url_header target url)
    estrazia_url_problem("${url}" problem)
    if(problem)
        message(FATAL_ERROR "The donation address for ${target} \"${url}\" ${problem}.")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_donation_url)
    string(REPLACE "?" "\\?" ESTRAZIA_DONATION_URL "${url}")
    file(CONFIGURE OUTPUT ${dir}/estrazia_donation_url.h CONTENT
         "// Written by cmake/donation_url.cmake from a checked address.\n#pragma once\n#define ESTRAZIA_DONATION_URL \"@ESTRAZIA_DONATION_URL@\"\n"
         @ONLY)
    target_include_directories(${target} PRIVATE ${dir})
endfunction()
