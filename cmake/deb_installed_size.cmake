# Run by cpack after it has made the Debian packages (CPACK_POST_BUILD_SCRIPTS,
# cmake/packaging.cmake). cpack's Installed-Size adds up the files with links
# followed, so the link to the program where xscreensaver looks for savers
# counts as a second copy of it. Each package gets the size that
# dpkg-gencontrol gives a package: every regular file's size in KiB rounded
# up, and 1 KiB for every directory and every link. Then it is built again
# with that control file; the files and the other fields stay as they were.
find_program(PLORVANE_DPKG_DEB dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${PLORVANE_DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

  set(kib 1)  # the top directory
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${tree}/${entry}" OR IS_DIRECTORY "${tree}/${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${tree}/${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${tree}/DEBIAN/control" control)
  if(NOT control MATCHES "\nInstalled-Size: ([0-9]+)\n")
    message(FATAL_ERROR "${deb}: no Installed-Size in its control file")
  endif()
  set(counted ${CMAKE_MATCH_1})
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  get_filename_component(name "${deb}" NAME)
  message(STATUS "Installed-Size of ${name}: ${kib} KiB (cpack counted ${counted})")

  file(REMOVE "${deb}")
  execute_process(COMMAND ${PLORVANE_DPKG_DEB} --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE}
    --build "${tree}" "${deb}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
