#pragma once

#include <QByteArray>
#include <QImage>

namespace kesto {

// Decodes picture bytes within Qt's allocation limit; a null image when the bytes are no picture
// (or too big to decode). Blocking: it runs on a worker (FileService::decodePicture).
// A target side above 0 decodes the picture scaled down to fit a square of that side (aspect
// ratio kept, never enlarged).
QImage decodePictureBytes(const QByteArray& bytes, int targetSide = 0);

}  // namespace kesto
