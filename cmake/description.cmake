# What Estrazia is, in one line: the MSIX manifest, the setup's shortcut, the
# zip's LEGGIMI.txt, the .deb's fields and manual page, the desktop entry, the
# AppStream file, the web app's manifest and page, and winget's manifests all
# say it in these words. Plain text: no quote, & or <, which each format would
# escape its own way, and no ; (CMake's list separator).
set(ESTRAZIA_SUMMARY "Cinque numeri per la ruota di Roma del Lotto")
set(ESTRAZIA_SUMMARY_EN "Five numbers for the Roma wheel of the Italian Lotto")

# The same line as it reads inside a sentence ("Estrazia suggerisce cinque numeri ..."): its first letter small.
foreach(summary ESTRAZIA_SUMMARY ESTRAZIA_SUMMARY_EN)
    string(SUBSTRING "${${summary}}" 0 1 first)
    string(SUBSTRING "${${summary}}" 1 -1 rest)
    string(TOLOWER "${first}" first)
    set(${summary}_INLINE "${first}${rest}")
endforeach()

# What it does, in one paragraph: the long description of the .deb, the
# AppStream file, the zip's LEGGIMI.txt and winget's two locales. Each of them
# breaks it into lines (estrazia_wrap) and escapes it its own way. The English
# one, for English searches, also says which language the windows speak.
string(CONCAT ESTRAZIA_DESCRIPTION
    "Estrazia suggerisce ${ESTRAZIA_SUMMARY_INLINE} con un'estrazione animata: i cinque riquadri "
    "cambiano numero tante volte quanti sono i cicli scelti, da 5 a 25, una colonna dopo l'altra, "
    "e alla fine restano sui numeri proposti. Nessun numero mostrato supera 90.")
string(CONCAT ESTRAZIA_DESCRIPTION_EN
    "Estrazia suggests ${ESTRAZIA_SUMMARY_EN_INLINE} by an animated draw: the five numbers change "
    "as many times as the cycles chosen, from 5 to 25, one column after another, and then stay on "
    "the numbers suggested. No number shown is higher than 90. Its windows speak Italian.")

# Sets <out> to <text> in lines of at most <width> characters (bytes, so say
# it in ASCII), broken between words, each line begun with <indent>.
function(estrazia_wrap out text width indent)
    string(REPLACE " " ";" words "${text}")
    set(lines "")
    set(line "")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER width)
            string(APPEND lines "${indent}${line}\n")
            set(line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${out} "${lines}${indent}${line}" PARENT_SCOPE)
endfunction()

# `cmake -P cmake/description.cmake` prints every text above as NAME=value, for
# the scripts that are not CMake (packaging/description.py reads them).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(name ESTRAZIA_SUMMARY ESTRAZIA_SUMMARY_EN ESTRAZIA_SUMMARY_INLINE ESTRAZIA_SUMMARY_EN_INLINE
                 ESTRAZIA_DESCRIPTION ESTRAZIA_DESCRIPTION_EN)
        message(STATUS "${name}=${${name}}")
    endforeach()
endif()
