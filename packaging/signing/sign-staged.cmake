# Run by cpack as a pre-build script when package.sh signs: the staged
# estrazia.exe, already stripped, is signed before it goes into the zip, so the
# build's own estrazia.exe stays unsigned.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/sign-windows.sh
                        ${CPACK_TEMPORARY_DIRECTORY}/estrazia.exe
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "estrazia.exe could not be signed")
endif()
