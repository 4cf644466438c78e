# Fails when a source file of the platform includes a header of a subsystem folder: the platform's
# libraries are the layers below the subsystems, and an include running back up would tie them together.
#   cmake -DSOURCE_DIR=<root> -DSUBSYSTEMS="app;folders;..." -P layers.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h)
list(JOIN SUBSYSTEMS "|" names)
set(found "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${names})/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    string(APPEND found "\n  ${rel}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "platform sources include subsystem headers:${found}")
endif()
message(STATUS "no platform source includes a subsystem header (${SUBSYSTEMS})")
