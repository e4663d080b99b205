/*
 * Decodes image bytes into a QImage on a single worker thread that all calls share; the caller's
 * coroutine waits for the result.
 */
#include "files/picture_decode.h"

#include <QBuffer>
#include <QImageReader>

#include "core/async.h"
#include "files/image_sniff.h"

namespace kesto {

QCoro::Task<QImage> decodePicture(QByteArray bytes) {
    static WorkerThread decoder;
    std::function<QImage()> job = [bytes] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Applies the orientation stored in the picture's metadata.
        reader.setAutoTransform(true);
        // Checked before read(), so an oversized picture is refused before its pixels are decoded.
        if (!withinDecodeLimit(reader)) return QImage();
        return reader.read();
    };
    co_return co_await decoder.run(std::move(job));
}

}  // namespace kesto
