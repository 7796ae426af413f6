# Build steps of the shell beyond its module (included from the top CMakeLists.txt after the modules).
#
# The page reads the application's version through the shell's "app.version" operation.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/shell/shell_operations.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ZANTEL_VERSION="${PROJECT_VERSION}")

# The embedded asset table: zantel_asset_table_gen compresses every file of a front-end build with
# brotli into a C++ source in the build tree. zantel_platform_assets holds the table of frontend/dist;
# without frontend/dist the table is empty, so a C++-only build still links. The file list is part
# of the command, so adding or removing a file regenerates the table.
add_executable(zantel_asset_table_gen ${CMAKE_SOURCE_DIR}/cmake/asset_table_gen.cpp
                                      ${CMAKE_SOURCE_DIR}/src/platform/shell/asset_mime.cpp)
target_include_directories(zantel_asset_table_gen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zantel_asset_table_gen PRIVATE PkgConfig::BROTLI)

# zantel_asset_table(<out var> <dir> <function>): the generated source defining
# `const AssetTable& zantel_lib::platform::shell::<function>()` over the files below <dir>.
function(zantel_asset_table out_var dir function)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
  list(SORT files)
  set(out ${CMAKE_BINARY_DIR}/generated/${function}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND zantel_asset_table_gen ${dir} ${out} ${function} ${files}
    DEPENDS zantel_asset_table_gen ${files}
    COMMENT "Generating the asset table ${function} from ${dir}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

zantel_asset_table(embedded_assets_source ${CMAKE_SOURCE_DIR}/frontend/dist embedded_assets)
add_library(zantel_platform_assets STATIC ${embedded_assets_source})
target_link_libraries(zantel_platform_assets PUBLIC zantel_platform_shell)
list(APPEND ZANTEL_MODULES zantel_platform_assets)

# The shell's tests serve a small fixture front end through the same generator.
if(TARGET test_platform_shell)
  zantel_asset_table(fixture_assets_source ${CMAKE_SOURCE_DIR}/tests/platform/shell/fixture_dist fixture_assets)
  target_sources(test_platform_shell PRIVATE ${fixture_assets_source})
endif()
