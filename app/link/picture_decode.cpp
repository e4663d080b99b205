/*
 * Decodes a picture upright, asking the reader for a reduced size up front instead of shrinking a
 * full-size image afterwards.
 */
#include "link/picture_decode.h"

#include <QBuffer>
#include <QImageReader>

#include "link/image_sniff.h"

namespace kesto {

QImage decodePictureBytes(const QByteArray& bytes, int targetSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!withinDecodeLimit(reader)) return QImage();
    if (targetSide > 0) {
        QSize size = reader.size();
        // The reader gives the size before turning: 4000x3000 with a quarter turn and target 1000
        // becomes 3000x4000, fits as 750x1000 and is requested as 1000x750.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
        if (size.width() > targetSide || size.height() > targetSide) {
            QSize fitted = size.scaled(targetSide, targetSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            // The reader scales before turning the picture.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) fitted.transpose();
            reader.setScaledSize(fitted);
        }
    }
    return reader.read();
}

}  // namespace kesto
