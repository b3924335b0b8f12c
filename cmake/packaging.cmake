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

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME plorvane)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
"screensaver of random shapes with the symmetries of a square
Plorvane fills the screen with randomly generated coloured shapes that have
the eight symmetries of a square: one large shape that drifts and bounces
across the screen, or a pattern of tiles, with a new picture every few
seconds. Size, detail, complexity, smoothness, motion, timing and colours
come from its settings file or from xscreensaver's settings window.
.
It runs full screen on its own (plorvane /S), as an xscreensaver module
(its description for xscreensaver's settings window is included), or
renders one picture to a PNG or BMP file without a display; on a Wayland
desktop it runs as a Wayland program. It speaks the display's protocol
through xcb or libwayland-client alone; its own configuration dialog comes
with the package plorvane-settings.")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "plorvane-settings")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "xscreensaver")

set(CPACK_DEBIAN_SETTINGS_PACKAGE_NAME plorvane-settings)
set(CPACK_DEBIAN_SETTINGS_DESCRIPTION
"configuration dialog of the Plorvane screensaver
The full-screen settings of Plorvane (plorvane /C, and the desktop entry
\"Plorvane settings\"): the size, detail, complexity and smoothness of the
shapes, motion and timing, colour modes, a test run, and the palette editor
that makes and saves colour palettes. Built on Qt 6.")
# The module itself names Qt's libraries; Qt's X11 platform plug-in is
# loaded at run time, so no library names it. The module belongs to the
# program of the same version.
set(CPACK_DEBIAN_SETTINGS_PACKAGE_DEPENDS "plorvane (= ${PROJECT_VERSION}), qt6-qpa-plugins")
include(CPack)
