#include "link/picture_decode.h"

#include <QBuffer>
#include <QImageReader>

namespace kesto {

QImage decodePictureBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace kesto
