# What `cmake --install` puts under the prefix, in two components that are
# the two Debian packages (cmake/packaging.cmake):
# program (package plorvane): the screensaver, with no toolkit
#   bin/plorvane                          the program
#   libexec/xscreensaver/plorvane         a link to it, where xscreensaver looks for savers
#   share/xscreensaver/config/plorvane.xml  its description for xscreensaver's settings window
#   share/man/man6/plorvane.6.gz          the manual page
#   lib/systemd/user/plorvane-idle.service  the user unit that runs `plorvane --idle`
#   share/doc/plorvane/                   copyright and changelog
# settings (package plorvane-settings): the configuration dialog, on Qt
#   lib/plorvane/qt/plorvane-qt-dialog.so the dialog with Qt and its controls, loaded only for "/C"
#   share/applications/plorvane-settings.desktop  the settings in the desktop's menu
#   share/doc/plorvane-settings/          copyright and changelog
include(GNUInstallDirs)

install(TARGETS plorvane RUNTIME DESTINATION ${PLORVANE_PROGRAM_DESTINATION} COMPONENT program)

# A relative link, so that it points into the same prefix wherever the tree
# is installed or unpacked (DESTDIR, a package's staging folder).
install(CODE [[
  set(saver_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver")
  file(MAKE_DIRECTORY "${saver_dir}")
  message(STATUS "Installing: ${saver_dir}/plorvane -> ../../bin/plorvane")
  file(CREATE_LINK ../../bin/plorvane "${saver_dir}/plorvane" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/plorvane")
]] COMPONENT program)

install(FILES ${PROJECT_SOURCE_DIR}/dist/xscreensaver/plorvane.xml DESTINATION share/xscreensaver/config
  COMPONENT program)

# The user unit that starts the screensaver after a time without input. Its
# ExecStart names the program under the prefix of the installation, known
# only when installing, so the unit is made straight in its place (no file
# in the build tree that two installations at once would share). Not
# lib/<arch>: systemd looks for user units in lib/systemd/user under /usr
# and /usr/local.
install(CODE "
  set(PLORVANE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${PLORVANE_PROGRAM_DESTINATION}/plorvane\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/plorvane-idle.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/plorvane-idle.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/plorvane-idle.service\")"
  COMPONENT program)

# Manual page and changelog compressed as Debian wants them: gzip -9, no
# name or time stamp inside, so the same sources give the same bytes.
find_program(PLORVANE_GZIP gzip REQUIRED)
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/plorvane.6.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND sh -c "\"$1\" -9n -c \"$2\" > plorvane.6.gz" sh ${PLORVANE_GZIP} ${PROJECT_SOURCE_DIR}/dist/plorvane.6
  COMMAND sh -c "\"$1\" -9n -c \"$2\" > changelog.gz" sh ${PLORVANE_GZIP} ${PROJECT_SOURCE_DIR}/dist/debian/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/plorvane.6 ${PROJECT_SOURCE_DIR}/dist/debian/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  VERBATIM)
add_custom_target(plorvane_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/plorvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/plorvane COMPONENT program)

if(TARGET plorvane_qt_dialog)
  add_dependencies(plorvane plorvane_qt_dialog)
  install(TARGETS plorvane_qt_dialog LIBRARY DESTINATION ${PLORVANE_DIALOG_MODULE_DESTINATION} COMPONENT settings)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/plorvane-settings COMPONENT settings)
  # The settings in the desktop's menu: the dialog of the installed program.
  # Made at configure time (for the tests) and again at install time, when
  # the prefix may have been given anew.
  set(PLORVANE_DESKTOP_IN ${PROJECT_SOURCE_DIR}/dist/plorvane-settings.desktop.in)
  set(PLORVANE_DESKTOP ${PROJECT_BINARY_DIR}/dist/plorvane-settings.desktop)
  set(PLORVANE_INSTALLED_PROGRAM ${CMAKE_INSTALL_PREFIX}/${PLORVANE_PROGRAM_DESTINATION}/plorvane)
  configure_file(${PLORVANE_DESKTOP_IN} ${PLORVANE_DESKTOP} @ONLY)
  install(CODE "
    set(PLORVANE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${PLORVANE_PROGRAM_DESTINATION}/plorvane\")
    configure_file(\"${PLORVANE_DESKTOP_IN}\" \"${PLORVANE_DESKTOP}.installed\" @ONLY)" COMPONENT settings)
  install(FILES ${PLORVANE_DESKTOP}.installed DESTINATION share/applications RENAME plorvane-settings.desktop
    COMPONENT settings)
endif()
