# zantel_module(<name> DIR <dir> [EXCLUDE <subdir>...] [DOMAIN] [THREADED] [PUBLIC <target>...]
#               [PRIVATE <target>...])
#
# Builds src/<dir>/**.cpp into the static library zantel_<name> (an interface library while the
# directory holds only headers), and tests/<dir>/**_test.cpp into the test program test_<name>.
# PUBLIC lists what the module's headers include, PRIVATE what only its sources need, so a third-party
# include path reaches only the modules that use it. A DOMAIN module (model, infra, service) cannot
# include the window toolkit, the web view, Beast or curl at all: those sit behind src/platform.
# A THREADED module's code runs threads: its tests carry the label unit-threaded (which `ctest -L unit`
# selects too) and its test program belongs to the target threaded_tests, which the ThreadSanitizer
# build runs.
set(ZANTEL_MODULES "")

# Headers of Beast and curl lie on the compiler's default path, so leaving their targets out is not
# enough: domain modules search this folder first, where each of those headers is an #error.
set(ZANTEL_FORBIDDEN_INCLUDES ${CMAKE_BINARY_DIR}/forbidden_in_domain)
function(zantel_forbid_headers root subdir why)
  file(GLOB_RECURSE headers RELATIVE ${root} ${root}/${subdir}/* ${root}/${subdir}.hpp)
  foreach(header IN LISTS headers)
    file(GENERATE OUTPUT ${ZANTEL_FORBIDDEN_INCLUDES}/${header}
         CONTENT "#error \"${header} is not for domain code: ${why}\"\n")
  endforeach()
endfunction()
foreach(boost_dir IN LISTS Boost_INCLUDE_DIRS)
  zantel_forbid_headers(${boost_dir} boost/beast "the HTTP server and client sit behind platform/http")
endforeach()
foreach(curl_dir IN LISTS CURL_INCLUDE_DIRS)
  zantel_forbid_headers(${curl_dir} curl "the HTTP client sits behind platform/http")
endforeach()

# What several test programs share (tests/support: a loopback HTTP server and client, an isolated
# keyring session, an nginx WebDAV server), built once.
file(GLOB test_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(zantel_test_support STATIC ${test_support_sources})
target_include_directories(zantel_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(zantel_test_support PUBLIC GTest::gtest Threads::Threads PRIVATE Boost::headers fmt::fmt)
target_compile_definitions(zantel_test_support PRIVATE ZANTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

function(zantel_module name)
  cmake_parse_arguments(M "DOMAIN;THREADED" "DIR" "EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(target zantel_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${M_DIR}/*.cpp)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${M_DIR}/*_test.cpp)
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${M_DIR}/${ex}/")
    list(FILTER tests EXCLUDE REGEX "/tests/${M_DIR}/${ex}/")
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    # Eight files to a unit: the JSON, Asio and fmt headers each file includes are read once per unit.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
    zantel_fuzzed_code(${target})
    if(M_DOMAIN)
      target_include_directories(${target} BEFORE PRIVATE ${ZANTEL_FORBIDDEN_INCLUDES})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_PUBLIC} ${M_PRIVATE})
  endif()
  set(ZANTEL_MODULES ${ZANTEL_MODULES} ${target} PARENT_SCOPE)

  if(tests)
    # Tests look inside the module, so they see what its sources see.
    add_executable(test_${name} ${tests})
    # Compiled sixteen files to a unit (a unity build): the test framework's and the JSON library's
    # headers are read, and their templates instantiated, once per unit instead of once per file (eight
    # to a unit took 8 % more compile time). The files of a unit share one anonymous namespace, so two
    # test files of a room never define the same helper.
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE ${target} ${M_PRIVATE} zantel_test_support GTest::gmock
                                               GTest::gtest_main)
    target_compile_definitions(test_${name} PRIVATE ZANTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                    ZANTEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(label unit)
    if(M_THREADED)
      set(label unit-threaded)
      if(NOT TARGET threaded_tests)
        add_custom_target(threaded_tests)
      endif()
      add_dependencies(threaded_tests test_${name})
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
  endif()
endfunction()
