#pragma once

#include <QByteArray>
#include <QImage>

namespace kesto {

// Decodes picture bytes within Qt's allocation limit; a null image when the bytes are no picture
// (or too big to decode). Blocking: it runs on a worker (FileService::decodePicture).
QImage decodePictureBytes(const QByteArray& bytes);

}  // namespace kesto
