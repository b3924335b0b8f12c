# Renders the manual page with man's warnings on; any warning, or an empty
# page, fails. Run with -DMAN=... -DPAGE=...
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "man failed (${status}): ${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "man warns:\n${warnings}")
endif()
string(LENGTH "${text}" length)
if(length LESS 2000)
  message(FATAL_ERROR "the page is too short to be the whole manual:\n${text}")
endif()
