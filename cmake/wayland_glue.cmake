# The glue of Wayland protocols: wayland-scanner writes a client header and
# the C code of each protocol's XML into a folder of the build, at build
# time.
#   plorvane_wayland_glue(OUT SCANNER DIR XML...)
# sets OUT to the files written (headers and code), for a target's sources;
# DIR is the folder to include.
function(plorvane_wayland_glue out scanner dir)
  set(files)
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${dir}/${name}-client-protocol.h)
    set(code ${dir}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${scanner} client-header ${xml} ${header}
      COMMAND ${scanner} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
    list(APPEND files ${header} ${code})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
