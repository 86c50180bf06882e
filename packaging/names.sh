# The packages' file names, each written here only: sourced, with $version set
# to the project's, by packaging/package.sh, each format's pack.sh and the
# signing tests. cpack is handed its names from here too.
zip_file=estrazia-$version-windows-x64.zip
setup_file=estrazia-$version-setup.exe
msix_file=estrazia-$version-x64.msix
deb_file=estrazia_${version}_amd64.deb
web_file=estrazia-$version-web.zip
