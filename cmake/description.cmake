# What Estrazia is, in one line: the MSIX manifest, the setup's shortcut, the
# zip's LEGGIMI.txt, the .deb's fields and manual page, the desktop entry, the
# AppStream file, the web app's manifest and page, and winget's manifests (which
# packaging/winget/winget-manifests.py reads from this file) all say it in these
# words. Plain text: no quote, & or <, which each format would escape its own way.
set(ESTRAZIA_SUMMARY "Cinque numeri per la ruota di Roma del Lotto")
set(ESTRAZIA_SUMMARY_EN "Five numbers for the Roma wheel of the Italian Lotto")

# The same line as it reads inside a sentence ("Estrazia suggerisce cinque numeri ..."): its first letter small.
foreach(summary ESTRAZIA_SUMMARY ESTRAZIA_SUMMARY_EN)
    string(SUBSTRING "${${summary}}" 0 1 first)
    string(SUBSTRING "${${summary}}" 1 -1 rest)
    string(TOLOWER "${first}" first)
    set(${summary}_INLINE "${first}${rest}")
endforeach()
