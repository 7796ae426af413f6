# The page's command map (frontend/src/api/commands.generated.ts), written by zantel_command_map_gen from
# the command table and the records' JSON descriptors. The build writes it into the build tree; the unit
# test command_map_is_current fails while the committed file differs, and the target command_map_refresh
# copies the generated file over it.
add_executable(zantel_command_map_gen ${CMAKE_SOURCE_DIR}/tools/command_map_gen.cpp)
target_link_libraries(zantel_command_map_gen PRIVATE zantel_commands)

set(command_map_committed ${CMAKE_SOURCE_DIR}/frontend/src/api/commands.generated.ts)
set(command_map_generated ${CMAKE_BINARY_DIR}/generated/commands.generated.ts)
add_custom_command(
  OUTPUT ${command_map_generated}
  COMMAND zantel_command_map_gen ${command_map_generated}
  DEPENDS zantel_command_map_gen
  COMMENT "Writing the page's command map"
  VERBATIM)
add_custom_target(command_map ALL DEPENDS ${command_map_generated})
add_custom_target(command_map_refresh
  COMMAND ${CMAKE_COMMAND} -E copy ${command_map_generated} ${command_map_committed}
  DEPENDS ${command_map_generated}
  COMMENT "Copying the page's command map to frontend/src/api"
  VERBATIM)

add_test(NAME command_map_is_current
         COMMAND ${CMAKE_COMMAND} -DGENERATED=${command_map_generated} -DCOMMITTED=${command_map_committed}
                 -DREFRESH=command_map_refresh -P ${CMAKE_SOURCE_DIR}/cmake/check_command_map.cmake)
set_tests_properties(command_map_is_current PROPERTIES LABELS unit)
