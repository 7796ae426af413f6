# cmake -DGENERATED=<file> -DCOMMITTED=<file> -DREFRESH=<target> -P check_command_map.cmake: fails, naming
# the target that refreshes it, while the committed command map differs from the one the build wrote.
file(READ ${GENERATED} generated)
if(EXISTS ${COMMITTED})
  file(READ ${COMMITTED} committed)
else()
  set(committed "")
endif()
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} is not the command map the command table gives (${GENERATED}). "
                      "Refresh it with: cmake --build <build dir> --target ${REFRESH}")
endif()
