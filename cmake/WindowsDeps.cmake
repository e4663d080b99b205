# The Windows build's libraries, from the prefix scripts/setup-windows builds (KESTO_WIN_DEPS):
# Qt, OpenSSL, gumbo, SQLite3 Multiple Ciphers, and the header-only nlohmann_json and QCoro.
# The targets carry the names the Linux build's packages give them.
if(NOT KESTO_WIN_DEPS)
  message(FATAL_ERROR "The Windows build needs KESTO_WIN_DEPS, the prefix of scripts/setup-windows")
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Test)
set(OPENSSL_ROOT_DIR "${KESTO_WIN_DEPS}")
find_package(OpenSSL 3 REQUIRED)

add_library(sqlite3mc SHARED IMPORTED GLOBAL)
set_target_properties(sqlite3mc PROPERTIES
  IMPORTED_LOCATION "${KESTO_WIN_DEPS}/bin/libsqlite3mc.dll"
  IMPORTED_IMPLIB "${KESTO_WIN_DEPS}/lib/libsqlite3mc.dll.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTO_WIN_DEPS}/include/sqlite3mc")
add_library(SQLite3MC::SQLite3MC ALIAS sqlite3mc)

add_library(Gumbo::Gumbo STATIC IMPORTED GLOBAL)
set_target_properties(Gumbo::Gumbo PROPERTIES
  IMPORTED_LOCATION "${KESTO_WIN_DEPS}/lib/libgumbo.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTO_WIN_DEPS}/include/gumbo")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KESTO_WIN_DEPS}/include")

# QCoro's tasks and signal awaiters are templates in its headers; the library part (the timer
# await, the network awaiters) is not used.
set(_qcoro "${KESTO_WIN_DEPS}/include/qcoro6")
add_library(QCoro6::Core INTERFACE IMPORTED GLOBAL)
set_target_properties(QCoro6::Core PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_qcoro};${_qcoro}/qcoro;${_qcoro}/QCoro"
  INTERFACE_COMPILE_DEFINITIONS "QCOROCORE_STATIC_DEFINE"
  INTERFACE_LINK_LIBRARIES Qt6::Core)
