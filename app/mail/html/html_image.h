#pragma once

// The checks a body picture passes before anything decodes it: the strict data-URI reader and
// the header check by size. Pure functions (the fuzz target builds them).

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "link/image_sniff.h"

namespace kesto {

// Width, height and their product a header may give at most.
inline constexpr std::int64_t kMaxHtmlImagePixels = 40'000'000;

// The Base64 after the first "," (the whole text without one): the standard and the URL-safe
// alphabet, padded with "=" to a multiple of four; any other character, white space included,
// fails with std::invalid_argument. The media type is not read.
QByteArray decodeDataUri(const QString& source);

// The bytes unchanged when their header is of a picture format we read and its size is within
// kMaxHtmlImagePixels; else ImageRefused with the text the picture's placeholder shows.
QByteArray checkImageHeader(const QByteArray& bytes);

// The side of the square a body picture is decoded into: 2048 device pixels a logical one.
int htmlImageTargetSide(double devicePixelRatio);

}  // namespace kesto
