# The page's asset table: the page is built with npm into the build folder, then every file
# of it is Brotli-compressed into the program (kivo_page_assets).
pkg_check_modules(KIVO_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(KIVO_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(kivo-embed-assets ${CMAKE_CURRENT_LIST_DIR}/embed_assets.cpp)
target_link_libraries(kivo-embed-assets PRIVATE fmt::fmt PkgConfig::KIVO_BROTLIENC PkgConfig::KIVO_GLIB)

set(kivo_ui_dir ${PROJECT_SOURCE_DIR}/ui)
set(kivo_page_stamp ${CMAKE_BINARY_DIR}/page-dist.stamp)
# A developer may carry an already built page instead of building ui/ (-DKIVO_PREBUILT_PAGE=dir).
set(KIVO_PREBUILT_PAGE "" CACHE PATH "Carry this built page folder instead of building ui/")
if(KIVO_PREBUILT_PAGE)
  set(KIVO_PAGE_DIR ${KIVO_PREBUILT_PAGE})
  file(GLOB_RECURSE kivo_ui_sources CONFIGURE_DEPENDS ${KIVO_PAGE_DIR}/*)
  add_custom_command(OUTPUT ${kivo_page_stamp} COMMAND ${CMAKE_COMMAND} -E touch ${kivo_page_stamp}
                     DEPENDS ${kivo_ui_sources} VERBATIM)
else()
  set(KIVO_PAGE_DIR ${CMAKE_BINARY_DIR}/page-dist)
  # The page build also reads the licence data that tools/licenses gathers.
  file(GLOB_RECURSE kivo_ui_sources CONFIGURE_DEPENDS
       ${kivo_ui_dir}/src/* ${kivo_ui_dir}/public/* ${PROJECT_SOURCE_DIR}/tools/licenses/*)
  list(FILTER kivo_ui_sources EXCLUDE REGEX "\\.test\\.tsx?$|/src/test/")
  find_program(KIVO_NPM npm REQUIRED)
  # Each build folder gets its own output, so two builds never write the same files.
  add_custom_command(
    OUTPUT ${kivo_page_stamp}
    COMMAND ${KIVO_NPM} run build --silent -- --outDir ${KIVO_PAGE_DIR} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${kivo_page_stamp}
    WORKING_DIRECTORY ${kivo_ui_dir}
    DEPENDS ${kivo_ui_sources} ${kivo_ui_dir}/index.html ${kivo_ui_dir}/package.json
            ${kivo_ui_dir}/package-lock.json ${kivo_ui_dir}/vite.config.ts ${kivo_ui_dir}/tsconfig.json
    COMMENT "Building the page (npm run build)"
    VERBATIM)
endif()

set(kivo_assets_cpp ${CMAKE_BINARY_DIR}/generated/page_assets.cpp)
add_custom_command(
  OUTPUT ${kivo_assets_cpp}
  COMMAND kivo-embed-assets ${kivo_assets_cpp} ${CMAKE_BINARY_DIR}/generated/page-blobs ${KIVO_PAGE_DIR}
          ${KIVO_BRIDGE_SCRIPT}
  DEPENDS kivo-embed-assets ${kivo_page_stamp} ${KIVO_BRIDGE_SCRIPT}
  COMMENT "Compressing the page into the asset table"
  VERBATIM)
add_library(kivo_page_assets STATIC ${kivo_assets_cpp})
target_link_libraries(kivo_page_assets PUBLIC kivo_webview)
