#pragma once

// The size of a picture read from its first bytes (PNG, GIF, JPEG, WebP, BMP), without decoding
// it, so that huge or hostile pictures can be refused before a decoder sees them. Never fails:
// short, cut or damaged bytes give none.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kesto {

struct ImageSize {
    std::int64_t height = 0;
    std::int64_t width = 0;
    bool operator==(const ImageSize&) const = default;
};

std::optional<ImageSize> sniffImageHeader(const QByteArray& bytes);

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
