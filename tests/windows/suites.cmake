# The suites that run under Wine, included by the Windows build (scripts/test-windows; not a
# folder of the Linux tests): records, the log, file names with Windows' reserved names,
# the program's folders, the store over SQLite3MC, the key store against the system's own
# credential vault, the platform layer's Windows forms against the system, and the API client, the
# pins and the websocket client against the Linux dev server over schannel, and the settings card's
# start switch over the registry.
# GoogleTest from its Debian source package.
find_path(KESTO_GTEST_SOURCE_DIR googletest/CMakeLists.txt PATHS /usr/src/googletest NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTO_GTEST_SOURCE_DIR)
  message(FATAL_ERROR "GoogleTest sources not found in /usr/src/googletest (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${KESTO_GTEST_SOURCE_DIR}/googletest" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

set(_t "${PROJECT_SOURCE_DIR}/tests")
add_executable(windows_suite_test
  "${_t}/support/test_main.cpp"
  "${_t}/core/records_test.cpp" "${_t}/core/log_test.cpp"
  "${_t}/files/file_names_test.cpp" "${_t}/files/photo_names_test.cpp" "${_t}/core/known_folders_test.cpp"
  "${_t}/store/open_test.cpp"
  "${_t}/update/installer_start_windows_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/credential_vault_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/platform_forms_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/autostart_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/notification_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/system_card_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/chat_window_win_test.cpp"
  "${_t}/plugins/shell_launch_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/server_link_test.cpp")
target_include_directories(windows_suite_test PRIVATE "${_t}")
target_link_libraries(windows_suite_test PRIVATE app gtest Qt6::Test kesto_plugin_secure_storage
  kesto_plugin_file_drop kesto_plugin_url_launcher kesto_plugin_window_manager kesto_plugin_screen_retriever shell32)
# The updater's tests start it in place of the real installer: it writes its arguments down.
add_executable(kesto-recording-installer "${_t}/update/recording_installer.cpp")
target_link_libraries(kesto-recording-installer PRIVATE Qt6::Core)
add_dependencies(windows_suite_test kesto-recording-installer)

# The DLLs the programs need, found by Wine through WINEPATH: Qt's and the libraries' (the
# prefix), ours (bin) and the compiler's run-time.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll OUTPUT_VARIABLE _pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_stdcxx_dir "${_stdcxx}" DIRECTORY)
get_filename_component(_pthread_dir "${_pthread}" DIRECTORY)
set(KESTO_WINEPATH "Z:${KESTO_WIN_DEPS}/bin\\;Z:${CMAKE_BINARY_DIR}/bin\\;Z:${CMAKE_BINARY_DIR}/bin/lib\\;Z:${_stdcxx_dir}\\;Z:${_pthread_dir}")
gtest_add_tests(TARGET windows_suite_test SOURCES
  "${_t}/core/records_test.cpp" "${_t}/core/log_test.cpp"
  "${_t}/files/file_names_test.cpp" "${_t}/files/photo_names_test.cpp" "${_t}/core/known_folders_test.cpp" "${_t}/store/open_test.cpp"
  "${_t}/update/installer_start_windows_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/credential_vault_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/platform_forms_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/autostart_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/notification_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/system_card_win_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/chat_window_win_test.cpp"
  "${_t}/plugins/shell_launch_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/server_link_test.cpp"
  TEST_LIST _tests)
set_tests_properties(${_tests} PROPERTIES TIMEOUT 120 ENVIRONMENT "WINEPATH=${KESTO_WINEPATH}")

# Puts the dev server's certificate into the prefix's ROOT store (scripts/test-windows).
add_executable(kesto-windows-trust-root "${CMAKE_CURRENT_LIST_DIR}/trust_root.cpp")
set_target_properties(kesto-windows-trust-root PROPERTIES AUTOMOC OFF)
target_link_libraries(kesto-windows-trust-root PRIVATE crypt32)
target_link_options(kesto-windows-trust-root PRIVATE -municode)

string(REPLACE "\\;" ";" _winepath_plain "${KESTO_WINEPATH}")
file(WRITE "${CMAKE_BINARY_DIR}/winepath.txt" "${_winepath_plain}")
