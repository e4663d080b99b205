#include "link/picture_decode.h"

#include <QBuffer>
#include <QImageReader>

#include "link/image_sniff.h"

namespace kesto {

QImage decodePictureBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!withinDecodeLimit(reader)) return QImage();
    return reader.read();
}

}  // namespace kesto
