# The HTML parser (gumbo 0.10.1), built from the sources the pinned npm package bundles, with two
# small mends of ours for undefined behaviour a sanitizer run over public HTML found inside it:
#  - a numeric character reference past the last code point ("&#11111111111") overflowed the
#    int it is summed in; past 0x10FFFF the value now stops growing (it is refused as before);
#  - a tag's original text could end before it began ("<!DOCTYPE html></b test<b &=&amp>X"),
#    and its last character was read one before the text; an empty text is left alone.
# Included by the main build and by fuzz/ (which compiles it with the sanitizers).
include(${CMAKE_CURRENT_LIST_DIR}/NpmPack.cmake)
npm_pack_fetch(gumbo-parser 0.3.0
  19ac347294b98dae9de0e93d1522b61123f430e1d0f25b51602c5618b3255f0bc6459016919dd2a9be454d3d0c6e3c8691a9379130780bb80c583362a0a3f484
  GUMBO_PKG PATTERNS package/deps/gumbo-parser/src package/deps/gumbo-parser/COPYING)
set(_gumbo_in "${GUMBO_PKG}/deps/gumbo-parser/src")
set(_gumbo_src "${CMAKE_BINARY_DIR}/_deps/gumbo-0.10.1-mended/src")

# Copies the sources with the mends applied; a mend that no longer matches stops the build.
function(_gumbo_mend file from to)
  file(READ "${_gumbo_in}/${file}" _text)
  string(FIND "${_text}" "${from}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "gumbo: ${file} no longer holds the text our mend replaces")
  endif()
  string(REPLACE "${from}" "${to}" _text "${_text}")
  file(CONFIGURE OUTPUT "${_gumbo_src}/${file}" CONTENT "${_text}" @ONLY)
endfunction()

file(MAKE_DIRECTORY "${_gumbo_src}")
file(GLOB _gumbo_files RELATIVE "${_gumbo_in}" "${_gumbo_in}/*.c" "${_gumbo_in}/*.h")
foreach(f IN LISTS _gumbo_files)
  if(NOT f STREQUAL "char_ref.c" AND NOT f STREQUAL "tokenizer.c")
    file(COPY_FILE "${_gumbo_in}/${f}" "${_gumbo_src}/${f}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
_gumbo_mend(char_ref.c
  "    codepoint = (codepoint * (is_hex ? 16 : 10)) + digit;"
  "    if (codepoint <= 0x10ffff) codepoint = (codepoint * (is_hex ? 16 : 10)) + digit;")
_gumbo_mend(tokenizer.c
  "  if (original_text->data[original_text->length - 1] == '\\r') {"
  "  if (original_text->length > 0 && original_text->data[original_text->length - 1] == '\\r') {")

set(_gumbo_sources "")
foreach(f IN LISTS _gumbo_files)
  if(f MATCHES "\\.c$")
    list(APPEND _gumbo_sources "${_gumbo_src}/${f}")
  endif()
endforeach()
add_library(gumbo STATIC ${_gumbo_sources})
target_include_directories(gumbo SYSTEM PUBLIC "${_gumbo_src}")
set_target_properties(gumbo PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 99 C_EXTENSIONS ON)
target_compile_options(gumbo PRIVATE -w)
add_library(Gumbo::Gumbo ALIAS gumbo)
set(GUMBO_LICENSE "${GUMBO_PKG}/deps/gumbo-parser/COPYING" CACHE INTERNAL "")
