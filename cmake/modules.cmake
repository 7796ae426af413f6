# zantel_module(<name> DIR <dir> [EXCLUDE <subdir>...] [DEPS <target>...])
#
# Builds src/<dir>/**.cpp into the static library zantel_<name> (an interface library while the
# directory holds only headers), and tests/<dir>/**_test.cpp into the test program test_<name>.
set(ZANTEL_MODULES "")

function(zantel_module name)
  cmake_parse_arguments(M "" "DIR" "EXCLUDE;DEPS" ${ARGN})
  set(target zantel_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${M_DIR}/*.cpp)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${M_DIR}/*_test.cpp)
  file(GLOB_RECURSE test_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${M_DIR}/*_support.cpp)
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${M_DIR}/${ex}/")
    list(FILTER tests EXCLUDE REGEX "/tests/${M_DIR}/${ex}/")
    list(FILTER test_support EXCLUDE REGEX "/tests/${M_DIR}/${ex}/")
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  set(ZANTEL_MODULES ${ZANTEL_MODULES} ${target} PARENT_SCOPE)

  if(tests)
    add_executable(test_${name} ${tests} ${test_support})
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE ${target} GTest::gmock GTest::gtest_main)
    target_compile_definitions(test_${name} PRIVATE ZANTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                    ZANTEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endfunction()
