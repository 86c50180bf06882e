# The Linux program's documents, made when the build is configured and
# installed beside it: the manual page estrazia.6.gz, and the copyright file
# and changelog.gz that Debian's tools look for in every package. Dated by the
# last commit (string(TIMESTAMP) takes SOURCE_DATE_EPOCH, which
# packaging/package.sh sets) and compressed with gzip -9n, which stores no name
# or time, so that one commit always packs the same bytes.
set(documents_dir ${CMAKE_CURRENT_BINARY_DIR}/documents)
set(documents_source ${PROJECT_SOURCE_DIR}/packaging/debian)
string(TIMESTAMP linux_documents_date "%Y-%m-%d" UTC)
string(TIMESTAMP linux_documents_year "%Y" UTC)
string(TIMESTAMP linux_documents_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The licence's file holds its short name on the first line, then its text;
# in the copyright file each line of the text is indented by one blank and an
# empty one is written " .".
configure_file(${PROJECT_SOURCE_DIR}/packaging/licenses/${ESTRAZIA_LICENSE}.txt ${documents_dir}/license.txt @ONLY)
file(READ ${documents_dir}/license.txt license)
string(FIND "${license}" "\n" end_of_name)
string(SUBSTRING "${license}" 0 ${end_of_name} linux_documents_license)
math(EXPR start_of_text "${end_of_name} + 1")
string(SUBSTRING "${license}" ${start_of_text} -1 license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n" "\n " license " ${license}")
string(REGEX REPLACE "\n \n" "\n .\n" linux_documents_license_text "${license}")
configure_file(${documents_source}/copyright.in ${documents_dir}/copyright @ONLY)

function(estrazia_gzipped_document template name)
    configure_file(${template} ${documents_dir}/${name} @ONLY)
    execute_process(COMMAND gzip -9n -c ${documents_dir}/${name} OUTPUT_FILE ${documents_dir}/${name}.gz
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${documents_dir}/${name}")
    endif()
endfunction()
estrazia_gzipped_document(${documents_source}/changelog.in changelog)
estrazia_gzipped_document(${documents_source}/estrazia.6.in estrazia.6)

install(FILES ${documents_dir}/copyright ${documents_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${documents_dir}/estrazia.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
