# The Debian package, made by `cpack -G DEB` from what `cmake --install`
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screensaver of random shapes with the symmetries of a square")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Plorvane fills the screen with randomly generated coloured shapes that have
the eight symmetries of a square: one large shape that drifts and bounces
across the screen, or a pattern of tiles, with a new picture every few
seconds. Size, detail, complexity, smoothness, motion, timing and colours
come from its settings file or from xscreensaver's settings window.
.
It runs full screen on its own (plorvane /S), as an xscreensaver module
(its description for xscreensaver's settings window is included), or
renders one picture to a PNG or BMP file without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary (dpkg-shlibdeps); Qt's X11 platform
# plugin is loaded at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)
