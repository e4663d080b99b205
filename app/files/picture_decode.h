#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

namespace kesto {

// Decodes picture bytes off the loop thread, within Qt's allocation limit; a null image when the
// bytes are no picture (or too big to decode).
QCoro::Task<QImage> decodePicture(QByteArray bytes);

}  // namespace kesto
