pkg_check_modules(KIVO_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(kivo_dialogs_gtk STATIC ${CMAKE_CURRENT_LIST_DIR}/gtk_dialogs.cpp)
target_include_directories(kivo_dialogs_gtk PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kivo_dialogs_gtk PUBLIC fmt::fmt PRIVATE kivo_main_thread PkgConfig::KIVO_GTK3)
