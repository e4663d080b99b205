#pragma once

#include "ui/icons/icon_motion.h"

#include <QString>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesto {

struct IconGlyph;

// The animated line icons: name -> code point of the glyph in the line-icon font (table order).
const std::vector<std::pair<QString, char32_t>>& iconCodePoints();
// name -> motion, the same names in the same order. Built once, on first use.
const std::vector<std::pair<QString, IconMotionRef>>& iconDefinitions();

// Joins the two tables by name; throws StateError when a name has no definition.
std::unordered_map<char32_t, IconMotionRef> buildMotionsByCodePoint(
    const std::vector<std::pair<QString, char32_t>>& codePoints,
    const std::vector<std::pair<QString, IconMotionRef>>& definitions);

// The motion of a code point of the line-icon font, or null.
IconMotionRef motionForCodePoint(char32_t codePoint);
// The motion of a catalogue icon by name, or null.
IconMotionRef iconMotionNamed(const QString& name);
// The motion of a font glyph: only glyphs of the line-icon font qualify.
IconMotionRef motionFor(const IconGlyph& glyph);

}  // namespace kesto
