# Packages, all versioned from the one project() version, their file names
# handed to cpack by each folder's pack.sh (packaging/names.sh):
#   Windows build: the zip with the program, its icon and LEGGIMI.txt;
#   Linux build:   the .deb from the Qt program's own install rules.
# CMake's part of packaging/windows/ and packaging/debian/ (the zip's and the .deb's
# files, fields and documents) and of packaging/msix/ (its manifest); each
# folder's pack.sh runs cpack in its build directory.
set(CPACK_PACKAGE_NAME estrazia)
# The package keeps the program's name; the publisher's profile names who ships it.
set(CPACK_PACKAGE_VENDOR "${ESTRAZIA_PUBLISHER_NAME}")
set(CPACK_PACKAGE_CONTACT "${ESTRAZIA_PUBLISHER_NAME} <${ESTRAZIA_PUBLISHER_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ESTRAZIA_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ESTRAZIA_SUMMARY}")
# In lines of 72 characters, well inside the 80 Debian's tools show, each
# begun with a blank in the control file by cpack.
estrazia_wrap(CPACK_PACKAGE_DESCRIPTION "${ESTRAZIA_DESCRIPTION}" 72 "")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # Everything at the top of the archive, as a person unzips it beside the program.
    install(TARGETS estrazia RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/xico.ico DESTINATION .)
    estrazia_wrap(readme_description "${ESTRAZIA_DESCRIPTION}" 75 "")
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
