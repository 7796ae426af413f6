# The benchmarks of scripts/bench (scripts/bench/run runs them all) and their plain baselines.
#
# The baselines are plain libsqlite3 programs that compute the same answers as zantel and link nothing of
# it; tests hold their answers to zantel's, so none of them can drift into doing less.
add_library(zantel_bench_plain STATIC ${CMAKE_SOURCE_DIR}/scripts/bench/plain_portfolio.cpp
                                      ${CMAKE_SOURCE_DIR}/scripts/bench/plain_timeline.cpp
                                      ${CMAKE_SOURCE_DIR}/scripts/bench/plain_ledger.cpp
                                      ${CMAKE_SOURCE_DIR}/scripts/bench/plain_import.cpp
                                      ${CMAKE_SOURCE_DIR}/scripts/bench/obvious_import.cpp)
target_include_directories(zantel_bench_plain PUBLIC ${CMAKE_SOURCE_DIR}/scripts/bench)
target_link_libraries(zantel_bench_plain PUBLIC SQLite::SQLite3 PRIVATE nlohmann_json::nlohmann_json)

# The portfolio both sides run on, written through zantel's repository.
add_library(zantel_bench_dataset STATIC ${CMAKE_SOURCE_DIR}/scripts/bench/portfolio_dataset.cpp)
target_link_libraries(zantel_bench_dataset PUBLIC zantel_bench_plain PRIVATE zantel_lib)

add_executable(test_bench_baselines ${CMAKE_SOURCE_DIR}/tests/bench/portfolio_baselines_test.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/bench/baseline_reference_test.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/bench/trivial_server_reference_test.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/bench/json_baseline_test.cpp)
target_include_directories(test_bench_baselines PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_bench_baselines PRIVATE zantel_bench_dataset zantel_lib GTest::gtest_main)
# Label unit-bench: the tests that hold the baselines to their answers and their speed. The optimised tree
# runs them (scripts/test), where a speed means what it says; the sanitizer tree among the unit tests.
gtest_discover_tests(test_bench_baselines DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit-bench)
add_custom_target(bench_checks DEPENDS test_bench_baselines)

if(ZANTEL_BENCHMARKS)
  add_executable(portfolio_bench ${CMAKE_SOURCE_DIR}/scripts/bench/portfolio_bench.cpp)
  target_link_libraries(portfolio_bench PRIVATE zantel_bench_dataset zantel_lib)
  add_executable(mcp_bench ${CMAKE_SOURCE_DIR}/scripts/bench/mcp_bench.cpp)
  target_link_libraries(mcp_bench PRIVATE zantel_lib)
  add_executable(json_reader_bench ${CMAKE_SOURCE_DIR}/scripts/bench/json_reader_bench.cpp)
  target_link_libraries(json_reader_bench PRIVATE zantel_lib)

  # A trivial command over the web bridge against a trivial plain-socket server, the same client on both.
  add_executable(trivial_server ${CMAKE_SOURCE_DIR}/scripts/bench/trivial_server.cpp)
  add_executable(bridge_bench ${CMAKE_SOURCE_DIR}/scripts/bench/bridge_bench.cpp)

  # kronbel's scenarios in plain SQLite, on a schema that bench_schema writes with zantel's migrations,
  # and the check of their figures against kronbel's.
  add_executable(kronbel_baseline ${CMAKE_SOURCE_DIR}/scripts/bench/kronbel_baseline.cpp)
  target_link_libraries(kronbel_baseline PRIVATE zantel_bench_plain)
  add_executable(bench_schema ${CMAKE_SOURCE_DIR}/scripts/bench/bench_schema.cpp)
  target_link_libraries(bench_schema PRIVATE zantel_lib)
  add_test(NAME bench_kronbel_baseline_answers
           COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/bench/kronbel_check.py --build ${CMAKE_BINARY_DIR})
  set_tests_properties(bench_kronbel_baseline_answers PROPERTIES LABELS unit-bench)

  # The empty program zantel's start-up is measured against, loading the shared libraries of the
  # web-bridge mode (not the window's): zantel decodes its embedded assets, so brotli's decoder alone.
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  add_executable(startup_floor ${CMAKE_SOURCE_DIR}/scripts/bench/startup_floor.cpp)
  target_link_options(startup_floor PRIVATE -Wl,--no-as-needed)
  target_link_libraries(startup_floor PRIVATE SQLite::SQLite3 CURL::libcurl fmt::fmt spdlog::spdlog
                                              PkgConfig::BROTLIDEC PkgConfig::LIBSECRET Threads::Threads)
  add_test(NAME bench_startup_floor_is_fair
           COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/bench/startup_check.py --build ${CMAKE_BINARY_DIR})
  set_tests_properties(bench_startup_floor_is_fair PROPERTIES LABELS unit-bench)
  add_test(NAME bench_startup_floor_reference
           COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/bench/startup_floor_reference.py --build ${CMAKE_BINARY_DIR})
  set_tests_properties(bench_startup_floor_reference PROPERTIES LABELS unit-bench)
  add_dependencies(bench_checks kronbel_baseline bench_schema startup_floor)
endif()
