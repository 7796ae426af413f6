# Build steps of the shell beyond its module (included from the top CMakeLists.txt after the modules).

# The embedded asset table: zantel_asset_table_gen compresses every file of a front-end build with
# brotli into a C++ source in the build tree. zantel_platform_assets holds the table of frontend/dist.
add_executable(zantel_asset_table_gen ${CMAKE_SOURCE_DIR}/tools/asset_table_gen.cpp
                                      ${CMAKE_SOURCE_DIR}/src/platform/shell/core/asset_mime.cpp)
target_include_directories(zantel_asset_table_gen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zantel_asset_table_gen PRIVATE PkgConfig::BROTLI zantel_platform_fs)

# zantel_asset_table(<out var> <dir> <function>): the generated source defining
# `const AssetTable& zantel_lib::platform::shell::<function>()` over the files below <dir>. The file list
# is part of the command, so adding or removing a file regenerates the table.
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

set(frontend_dir ${CMAKE_SOURCE_DIR}/frontend)
if(ZANTEL_FRONTEND)
  # The page is built here: npm ci when node_modules is missing or the lock changed, then the build
  # whenever a source of the page changes. The table then takes whatever the build wrote to dist/.
  find_program(ZANTEL_NPM npm)
  if(NOT ZANTEL_NPM)
    message(FATAL_ERROR "npm was not found, so the page cannot be built: install Node.js and npm "
                        "(scripts/install-deps), or configure with -DZANTEL_FRONTEND=OFF to embed "
                        "frontend/dist as it is (no page when it is missing)")
  endif()
  set(frontend_installed ${frontend_dir}/node_modules/.package-lock.json)
  add_custom_command(
    OUTPUT ${frontend_installed}
    # A new build folder has no record of an install it did not run (scripts/install-deps runs one):
    # npm ci only when package.json or the lock is newer than what is installed.
    COMMAND sh -c "[ node_modules/.package-lock.json -nt package-lock.json ] && \
                   [ node_modules/.package-lock.json -nt package.json ] || \"$0\" ci --no-audit --no-fund"
            ${ZANTEL_NPM}
    DEPENDS ${frontend_dir}/package.json ${frontend_dir}/package-lock.json
    WORKING_DIRECTORY ${frontend_dir}
    COMMENT "Installing the front end's packages (npm ci)"
    VERBATIM)
  file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS ${frontend_dir}/src/* ${frontend_dir}/public/*)
  set(frontend_built ${CMAKE_BINARY_DIR}/generated/frontend.stamp)
  add_custom_command(
    OUTPUT ${frontend_built}
    COMMAND ${ZANTEL_NPM} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${frontend_built}
    DEPENDS ${frontend_installed} ${frontend_sources} ${frontend_dir}/index.html ${frontend_dir}/package.json
            ${frontend_dir}/tsconfig.json ${frontend_dir}/vite.config.ts
    WORKING_DIRECTORY ${frontend_dir}
    COMMENT "Building the front end (npm run build)"
    VERBATIM)
  set(embedded_assets_source ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
  add_custom_command(
    OUTPUT ${embedded_assets_source}
    COMMAND zantel_asset_table_gen ${frontend_dir}/dist ${embedded_assets_source} embedded_assets --all
    DEPENDS zantel_asset_table_gen ${frontend_built}
    COMMENT "Generating the asset table embedded_assets from the front-end build"
    VERBATIM)
else()
  # Without frontend/dist the table is empty, so a C++-only build still links.
  zantel_asset_table(embedded_assets_source ${frontend_dir}/dist embedded_assets)
endif()
add_library(zantel_platform_assets STATIC ${embedded_assets_source})
target_link_libraries(zantel_platform_assets PUBLIC zantel_platform_shell_core)
list(APPEND ZANTEL_MODULES zantel_platform_assets)

# The shell's tests serve a small fixture front end through the same generator.
zantel_asset_table(fixture_assets_source ${CMAKE_SOURCE_DIR}/tests/platform/shell/fixture_dist fixture_assets)
foreach(test_target test_platform_shell_core test_platform_shell_bridge)
  if(TARGET ${test_target})
    target_sources(${test_target} PRIVATE ${fixture_assets_source})
  endif()
endforeach()
