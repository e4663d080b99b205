/*
 * Turns the text of an embedded picture into bytes, and passes a picture on only when its header
 * gives a known format and a bounded size. Both checks fail by throwing, std::invalid_argument for
 * bad Base64 and ImageRefused for a bad header, and neither keeps any state. No pixel is decoded
 * here.
 */
#include "mail/html/html_image.h"

#include <cmath>
#include <stdexcept>

namespace kesto {

namespace {

// Gives the six-bit value of one character, or -1 outside both alphabets; "=" also gives -1, so
// the caller handles padding first.
int base64Value(ushort c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

// Four characters make 24 bits, written as three bytes less one for each "=". "TWE=" gives 19, 22,
// 4 and 0, so n is 0x4D6100 and the two bytes of "Ma" are written. Empty text gives an empty
// array.
QByteArray decodeDataUri(const QString& source) {
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    const QStringView text = comma < 0 ? QStringView(source) : QStringView(source).mid(comma + 1);
    // Full groups are also what keeps text[i + k] inside the text below.
    if (text.size() % 4 != 0) throw std::invalid_argument("data URI: not padded Base64");
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const ushort c = text[i + k].unicode();
            if (c == '=') {
                // Padding only at the end of the last group, one or two.
                if (i + 4 != text.size() || k < 2) throw std::invalid_argument("data URI: misplaced padding");
                ++pad;
                v[k] = 0;
                continue;
            }
            if (pad > 0) throw std::invalid_argument("data URI: text after padding");
            v[k] = base64Value(c);
            if (v[k] < 0) throw std::invalid_argument("data URI: not Base64");
        }
        const std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) |
                                std::uint32_t(v[3]);
        out.push_back(char((n >> 16) & 0xFF));
        if (pad < 2) out.push_back(char((n >> 8) & 0xFF));
        if (pad < 1) out.push_back(char(n & 0xFF));
    }
    return out;
}

// 8000 by 5000 is exactly the limit and passes; 8000 by 5001 is refused.
QByteArray checkImageHeader(const QByteArray& bytes) {
    const std::optional<ImageSize> size = sniffImageHeader(bytes);
    if (!size || size->width <= 0 || size->height <= 0) throw ImageRefused(QStringLiteral("표시할 수 없는 그림 형식입니다"));
    const std::int64_t w = size->width, h = size->height;
    // Each side is checked before the product, so the product cannot overflow 64 bits.
    if (w > kMaxHtmlImagePixels || h > kMaxHtmlImagePixels || w * h > kMaxHtmlImagePixels)
        throw ImageRefused(QStringLiteral("그림이 너무 커서 표시하지 않았습니다"));
    return bytes;
}

int htmlImageTargetSide(double devicePixelRatio) { return int(std::lround(2048.0 * devicePixelRatio)); }

}  // namespace kesto
