# The open Lucide line-icon set, pinned: its font, code points, licence and SVG sources.
include(${CMAKE_CURRENT_LIST_DIR}/NpmPack.cmake)
npm_pack_fetch(lucide-static 1.94.0
  83f059c20a8f6e83d9c2d7fb0942601c22bfff3041cd5078c5b15148112063abda7797c563e6248085af46db314079d6f103355a5024acbff00f8f3193c426b9
  LUCIDE_PKG PATTERNS package/font/lucide.ttf package/font/codepoints.json package/LICENSE package/icons)
set(LUCIDE_PKG "${LUCIDE_PKG}" CACHE INTERNAL "")
