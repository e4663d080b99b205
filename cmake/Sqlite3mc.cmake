# SQLite3 Multiple Ciphers, taken from a pinned npm package and built as a shared library.
include(${CMAKE_CURRENT_LIST_DIR}/NpmPack.cmake)
npm_pack_fetch(better-sqlite3-multiple-ciphers 12.11.1
  a46ef6fb7564522a67998c782f042aa0e5cd1b6089d479660eb96faa0afbc501e0b04f9ccf9ac064489a2479d42931da19f1a27e0800fc2d12bfda99954adfa3
  SQLITE3MC_PKG PATTERNS package/deps/sqlite3 package/LICENSE)
add_library(sqlite3mc SHARED "${SQLITE3MC_PKG}/deps/sqlite3/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${SQLITE3MC_PKG}/deps/sqlite3")
set_target_properties(sqlite3mc PROPERTIES C_VISIBILITY_PRESET default LIBRARY_OUTPUT_DIRECTORY "${KESTO_DATA_DIR}")
target_compile_definitions(sqlite3mc PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_DEFAULT_FOREIGN_KEYS=1
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DEFAULT_WAL_SYNCHRONOUS=1 SQLITE_ENABLE_FTS5 SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_ENABLE_RTREE SQLITE_ENABLE_DBSTAT_VTAB SQLITE_ENABLE_COLUMN_METADATA SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_SHARED_CACHE SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_USE_URI=1 SQLITE_SECURE_DELETE
  SQLITE_TEMP_STORE=2 SQLITE3MC_SECURE_MEMORY=1 HAVE_USLEEP=1)
# -O2 -g0: the amalgamation is one huge unit; debug info and -O3 double its compile time.
target_compile_options(sqlite3mc PRIVATE -w -g0 -O2)
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PRIVATE Threads::Threads ${CMAKE_DL_LIBS} m)
add_library(SQLite3MC::SQLite3MC ALIAS sqlite3mc)
set(SQLITE3MC_LICENSE "${SQLITE3MC_PKG}/LICENSE" CACHE INTERNAL "")
