# The rooms of the source tree and what each may include: the one declaration of the table in
# docs/architecture.md. A file of src/<room> may include, besides its own room, only the rooms after MAY;
# a test in tests/<room> may include what src/<room> may, from src/ and from tests/. `<dir>/*` stands for
# each folder below <dir> that is not a room of its own. TESTS marks a room found only under tests/, and
# every test may include a SHARED one.
#
# zantel_room_check (tools/room_check.cpp) checks every include the compiler follows in src/ and tests/,
# whatever its spelling, and the page's table against this at each build.
#
# zantel_room(<room> [TESTS] [SHARED] [MAY <room>...])
set(ZANTEL_ROOM_RULES "")
function(zantel_room name)
  cmake_parse_arguments(R "TESTS;SHARED" "" "MAY" ${ARGN})
  set(line "${name}")
  if(R_TESTS)
    string(APPEND line " tests")
  endif()
  if(R_SHARED)
    string(APPEND line " shared")
  endif()
  list(JOIN R_MAY " " may)
  set(ZANTEL_ROOM_RULES "${ZANTEL_ROOM_RULES}${line} : ${may}\n" PARENT_SCOPE)
endfunction()

zantel_room(platform/* MAY platform/*)
zantel_room(platform/shell/core MAY platform/*)
zantel_room(platform/shell/gtk MAY platform/shell/core platform/*)
zantel_room(platform/shell/bridge MAY platform/shell/core platform/*)
zantel_room(platform/shell MAY platform/shell/core platform/shell/gtk platform/shell/bridge platform/*)
zantel_room(model MAY platform/decimal platform/error platform/json platform/time platform/uuid platform/xirr)
zantel_room(infra MAY model platform/*)
zantel_room(read_model MAY infra model platform/*)
zantel_room(service/mcp MAY read_model infra model platform/*)
zantel_room(service MAY read_model service/mcp infra model platform/*)
zantel_room(commands MAY service read_model service/mcp infra model platform/shell/core platform/*)
zantel_room(app MAY commands service read_model service/mcp infra model platform/shell platform/shell/core platform/*)
zantel_room(kronbel MAY service read_model service/mcp infra model platform/*)
zantel_room(bin MAY kronbel)
zantel_room(main.cpp MAY app)
zantel_room(support TESTS SHARED)
zantel_room(fuzz TESTS MAY service read_model service/mcp infra model platform/*)
zantel_room(tools TESTS)
zantel_room(bench TESTS MAY service read_model service/mcp infra model platform/*)

set(ZANTEL_ROOM_RULES_FILE ${CMAKE_BINARY_DIR}/generated/rooms.txt)
file(CONFIGURE OUTPUT ${ZANTEL_ROOM_RULES_FILE} CONTENT "${ZANTEL_ROOM_RULES}")

add_library(zantel_room_rules STATIC ${CMAKE_SOURCE_DIR}/tools/room_rules.cpp ${CMAKE_SOURCE_DIR}/tools/include_edges.cpp)
target_include_directories(zantel_room_rules PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(zantel_room_rules PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
add_executable(zantel_room_check ${CMAKE_SOURCE_DIR}/tools/room_check.cpp)
target_link_libraries(zantel_room_check PRIVATE zantel_room_rules)

# zantel_room_check(): the build step of the check, called once every target is declared. It reruns when
# a file the compiler entered changes (its depfile), when a source or a test is added, or when the page,
# the rules or the compile commands change.
function(zantel_room_check)
  file(GLOB_RECURSE checked_files CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
       ${CMAKE_SOURCE_DIR}/tests/*.hpp ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.cc)
  # The generated sources a unity source includes (the shell tests' asset table) are made first, so that
  # the preprocessor finds them.
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_source_file_property(generated ${source} GENERATED)
      if(generated)
        list(APPEND checked_files ${source})
      endif()
    endforeach()
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/generated/rooms.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND zantel_room_check ${ZANTEL_ROOM_RULES_FILE} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/compile_commands.json
            ${stamp} ${stamp}.d
    DEPENDS zantel_room_check ${ZANTEL_ROOM_RULES_FILE} ${checked_files} ${CMAKE_SOURCE_DIR}/docs/architecture.md
            ${CMAKE_BINARY_DIR}/compile_commands.json
    DEPFILE ${stamp}.d
    COMMENT "Checking the includes against the room rules"
    VERBATIM)
  add_custom_target(zantel_rooms ALL DEPENDS ${stamp})
endfunction()

add_executable(test_room_rules ${CMAKE_SOURCE_DIR}/tests/tools/room_rules_test.cpp)
target_link_libraries(test_room_rules PRIVATE zantel_room_rules zantel_test_support GTest::gmock GTest::gtest_main)
# The compiler the tree of a test is compiled by.
target_compile_definitions(test_room_rules PRIVATE ZANTEL_CXX_COMPILER="${CMAKE_CXX_COMPILER}")
gtest_discover_tests(test_room_rules DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
