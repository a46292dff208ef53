# kivo_add_page_assets(<target> BRIDGE_SCRIPT <file>)
# The page's asset table: the page is built with npm into the build folder (or an already
# built one is carried, KIVO_PREBUILT_PAGE), then every file of it is Brotli-compressed by
# kivo-embed-assets into the static library <target>, together with the hash of the bridge
# script that goes with it.
include_guard(GLOBAL)

function(kivo_add_page_assets target)
  cmake_parse_arguments(P "" "BRIDGE_SCRIPT" "" ${ARGN})
  if(NOT P_BRIDGE_SCRIPT)
    message(FATAL_ERROR "kivo_add_page_assets needs BRIDGE_SCRIPT")
  endif()
  set(ui_dir ${PROJECT_SOURCE_DIR}/ui)
  set(page_stamp ${CMAKE_BINARY_DIR}/page-dist.stamp)
  if(KIVO_PREBUILT_PAGE)
    set(page_dir ${KIVO_PREBUILT_PAGE})
    file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${page_dir}/*)
    add_custom_command(OUTPUT ${page_stamp} COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
                       DEPENDS ${page_files} VERBATIM)
  else()
    set(page_dir ${CMAKE_BINARY_DIR}/page-dist)
    # The page build also reads the licence data that tools/licenses gathers.
    file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
         ${ui_dir}/src/* ${ui_dir}/public/* ${PROJECT_SOURCE_DIR}/tools/licenses/*)
    list(FILTER ui_sources EXCLUDE REGEX "\\.test\\.tsx?$|/src/test/")
    find_program(KIVO_NPM npm REQUIRED)
    # Each build folder gets its own output, so two builds never write the same files. The
    # about sheet shows the project's version, handed to the page's build as KIVO_VERSION.
    add_custom_command(
      OUTPUT ${page_stamp}
      COMMAND ${CMAKE_COMMAND} -E env KIVO_VERSION=${PROJECT_VERSION}
              ${KIVO_NPM} run build --silent -- --outDir ${page_dir} --emptyOutDir
      COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
      WORKING_DIRECTORY ${ui_dir}
      DEPENDS ${ui_sources} ${ui_dir}/index.html ${ui_dir}/package.json
              ${ui_dir}/package-lock.json ${ui_dir}/vite.config.ts ${ui_dir}/tsconfig.json
      COMMENT "Building the page (npm run build)"
      VERBATIM)
  endif()

  set(assets_cpp ${CMAKE_BINARY_DIR}/generated/page_assets.cpp)
  add_custom_command(
    OUTPUT ${assets_cpp}
    COMMAND kivo-embed-assets ${assets_cpp} ${CMAKE_BINARY_DIR}/generated/page-blobs ${page_dir}
            ${P_BRIDGE_SCRIPT}
    DEPENDS kivo-embed-assets ${page_stamp} ${P_BRIDGE_SCRIPT}
    COMMENT "Compressing the page into the asset table"
    VERBATIM)
  add_library(${target} STATIC ${assets_cpp})
  target_link_libraries(${target} PUBLIC kivo_webview)
endfunction()
