# The Debian packages, made by `cpack -G DEB` from what `cmake --install`
# installs (see cmake/install_rules.cmake). scripts/package.sh drives it.
# The Windows build has a package of its own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plorvane)
set(CPACK_PACKAGE_VENDOR "Plorvane developers")
set(CPACK_PACKAGE_CONTACT "Plorvane developers <plorvane@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Two packages, one per install component (cmake/install_rules.cmake):
# plorvane, the screensaver, which links no toolkit, and plorvane-settings,
# the configuration dialog on Qt 6, which a user of xscreensaver's settings
# window may leave out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
if(TARGET plorvane_qt_dialog)
  list(APPEND CPACK_COMPONENTS_ALL settings)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack's Installed-Size counts a link as the file it points to: each
# package gets dpkg's count instead and is built again with dpkg-deb, with
# this compression (cmake/deb_installed_size.cmake).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_installed_size.cmake)

# The packages' descriptions, as control files hold them: the synopsis on
# the first line, then the long description ("." for an empty line).
# cpack gets every CPACK_ value as it is written here, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
function(plorvane_package_description package variable)
  set(path ${PROJECT_SOURCE_DIR}/dist/debian/${package}.description)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME plorvane)
plorvane_package_description(plorvane CPACK_DEBIAN_PROGRAM_DESCRIPTION)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "plorvane-settings")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "xscreensaver")

set(CPACK_DEBIAN_SETTINGS_PACKAGE_NAME plorvane-settings)
plorvane_package_description(plorvane-settings CPACK_DEBIAN_SETTINGS_DESCRIPTION)
# The module itself names Qt's libraries; Qt's X11 and Wayland platform
# plug-ins are loaded at run time, so no library names them. The module
# belongs to the program of the same version.
set(CPACK_DEBIAN_SETTINGS_PACKAGE_DEPENDS "plorvane (= ${PROJECT_VERSION}), qt6-qpa-plugins, qt6-wayland")
include(CPack)
