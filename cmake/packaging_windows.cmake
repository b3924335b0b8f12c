# The Windows package, made by `cpack -G ZIP` in the cross build
# (scripts/package-windows.sh): plorvane.scr and README.txt, the notes on
# installing it, in a folder plorvane-VERSION-windows-x64. The same two files
# go into the installer (dist/windows/plorvane.nsi).
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/README.txt.in ${PROJECT_BINARY_DIR}/dist/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(TARGETS plorvane RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/dist/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME plorvane)
set(CPACK_PACKAGE_VENDOR "Plorvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME plorvane-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)
