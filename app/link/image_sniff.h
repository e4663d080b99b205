#pragma once

// The size of a picture read from its first bytes (PNG, GIF, JPEG, WebP, BMP), without decoding
// it, so that huge or hostile pictures can be refused before a decoder sees them. Never fails:
// short, cut or damaged bytes give none.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

class QImageReader;

namespace kesto {

struct ImageSize {
    std::int64_t height = 0;
    std::int64_t width = 0;
    bool operator==(const ImageSize&) const = default;
};

std::optional<ImageSize> sniffImageHeader(const QByteArray& bytes);

// Whether the reader may decode its picture: the size the decoder itself reads from the header
// (what it will allocate), shown in 32 bits a pixel, fits the reader's allocation limit. Asked
// before any decoding. The decoder's reading decides rather than sniffImageHeader's: they agree
// on well-formed files, and where the sniffed header gives no trustworthy size (none for a JPEG
// with bytes between its segments, a zero side for a GIF's empty screen, other fields for an
// OS/2 bitmap's header) only the decoder's counts. A decoder that cannot tell the size refuses.
bool withinDecodeLimit(QImageReader& reader);

// A picture that will not be shown; the message is for the user.
class ImageRefused : public std::runtime_error {
public:
    explicit ImageRefused(const QString& message)
        : std::runtime_error(("ImageRefused(" + message + ")").toStdString()), message_(message) {}
    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("ImageRefused(") + message_ + QLatin1Char(')'); }

private:
    QString message_;
};

}  // namespace kesto
