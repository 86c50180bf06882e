# Packages, all named and versioned from the one project() version:
#   Windows build: estrazia-VERSION-windows-x64.zip with the program, its icon and LEGGIMI.txt;
#   Linux build:   estrazia_VERSION_amd64.deb from the Qt program's own install rules.
# CMake's part of packaging/windows/ and packaging/debian/ (the zip's and the .deb's
# files, fields and documents) and of packaging/msix/ (its manifest); each
# folder's pack.sh runs cpack in its build directory.
set(CPACK_PACKAGE_NAME estrazia)
# The package keeps the program's name; the publisher's profile names who ships it.
set(CPACK_PACKAGE_VENDOR "${ESTRAZIA_PUBLISHER_NAME}")
set(CPACK_PACKAGE_CONTACT "${ESTRAZIA_PUBLISHER_NAME} <${ESTRAZIA_PUBLISHER_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ESTRAZIA_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ESTRAZIA_SUMMARY}")
# In lines of at most 80 characters, as Debian's tools show a description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Estrazia suggerisce ${ESTRAZIA_SUMMARY_INLINE} con\n"
    "un'estrazione animata: i cinque riquadri cambiano numero tante volte\n"
    "quanti sono i cicli scelti, da 5 a 25, una colonna dopo l'altra, e alla\n"
    "fine restano sui numeri proposti. Nessun numero mostrato supera 90.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # Everything at the top of the archive, as a person unzips it beside the program.
    install(TARGETS estrazia RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/xico.ico DESTINATION .)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/LEGGIMI.txt.in ${CMAKE_BINARY_DIR}/LEGGIMI.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt DESTINATION .)
    # The MSIX package's manifest, which packaging/msix/pack.sh packs beside the
    # zip's files: the Store's identity and the publisher's name, escaped for XML.
    function(estrazia_xml_text out value)
        string(REPLACE "&" "&amp;" value "${value}")
        string(REPLACE "<" "&lt;" value "${value}")
        string(REPLACE ">" "&gt;" value "${value}")
        string(REPLACE "\"" "&quot;" value "${value}")
        set(${out} "${value}" PARENT_SCOPE)
    endfunction()
    estrazia_xml_text(msix_publisher "${ESTRAZIA_STORE_PUBLISHER}")
    estrazia_xml_text(msix_publisher_name "${ESTRAZIA_PUBLISHER_NAME}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/msix/AppxManifest.xml.in ${CMAKE_BINARY_DIR}/AppxManifest.xml @ONLY)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(ESTRAZIA_QT)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    # The Qt runtime packages and the C++ runtime, from what the program links against.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
