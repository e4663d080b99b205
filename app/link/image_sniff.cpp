/*
 * Finds a picture's pixel size from its header bytes and judges whether a reader may decode it.
 * sniffImageHeader picks the format by signature, then reads fixed offsets, walks the segments of
 * a JPEG or chooses among three WebP layouts. Its reads go through Bytes, where a short buffer
 * gives an empty optional that ends as no size. withinDecodeLimit works apart from this and asks
 * the QImageReader.
 */
#include "link/image_sniff.h"

#include <QImageReader>

namespace kesto {

namespace {

// Reads with bounds checks in 64-bit arithmetic: a read past the end is reported, never done.
class Bytes {
public:
    // Borrows the array's memory without copying, so the QByteArray must outlive this object
    // unchanged.
    explicit Bytes(const QByteArray& b) : data_(reinterpret_cast<const std::uint8_t*>(b.constData())), size_(b.size()) {}
    std::int64_t size() const { return size_; }
    // Subtracting from size_ avoids at + count, which could overflow; with 10 bytes, 4 can be read
    // at 6 but not at 7.
    bool has(std::int64_t at, std::int64_t count) const { return at >= 0 && count >= 0 && at <= size_ - count; }
    std::optional<std::uint32_t> u8(std::int64_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return data_[at];
    }
    bool equals(std::int64_t at, const char* text, std::int64_t count) const {
        if (!has(at, count)) return false;
        for (std::int64_t i = 0; i < count; ++i)
            if (data_[at + i] != std::uint8_t(text[i])) return false;
        return true;
    }
    std::optional<std::uint32_t> be(std::int64_t at, int count) const {
        if (!has(at, count)) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 8) | data_[at + i];
        return v;
    }
    std::optional<std::uint32_t> le(std::int64_t at, int count) const {
        if (!has(at, count)) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i) v = (v << 8) | data_[at + i];
        return v;
    }

private:
    const std::uint8_t* data_;
    std::int64_t size_;
};

std::optional<ImageSize> sizeOf(std::optional<std::uint32_t> height, std::optional<std::uint32_t> width) {
    if (!height || !width) return std::nullopt;
    return ImageSize{std::int64_t(*height), std::int64_t(*width)};
}

// C4, C8 and CC fall inside the range but are no frame headers, so they are left out.
bool isStartOfFrame(std::uint32_t m) {
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

std::optional<ImageSize> jpeg(const Bytes& b) {
    std::int64_t pos = 2;
    while (pos + 9 < b.size()) {
        if (b.u8(pos) != 0xFFu) return std::nullopt;
        const std::optional<std::uint32_t> marker = b.u8(pos + 1);
        if (!marker) return std::nullopt;
        const std::uint32_t m = *marker;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            pos += 2;
        } else if (m == 0xFF) {
            pos += 1;
        } else if (isStartOfFrame(m)) {
            // Marker, length and a precision byte take five bytes; height then comes before width.
            return sizeOf(b.be(pos + 5, 2), b.be(pos + 7, 2));
        } else if (m == 0xD9 || m == 0xDA) {
            return std::nullopt;
        } else {
            const std::optional<std::uint32_t> length = b.be(pos + 2, 2);
            if (!length || *length <= 1) return std::nullopt;
            // The length counts its own two bytes but not the marker's: a segment at 2 with length
            // 16 puts the next one at 20.
            pos += std::int64_t(*length) + 2;
        }
    }
    return std::nullopt;
}

std::optional<ImageSize> webp(const Bytes& b) {
    if (b.equals(12, "VP8 ", 4) && b.size() >= 30) {
        const auto w = b.le(26, 2), h = b.le(28, 2);
        if (!w || !h) return std::nullopt;
        // The top two bits of each field are a scaling hint, so only 14 are kept.
        return ImageSize{std::int64_t(*h & 0x3FFF), std::int64_t(*w & 0x3FFF)};
    }
    if (b.equals(12, "VP8L", 4) && b.size() >= 25) {
        const auto v = b.le(21, 4);
        if (!v) return std::nullopt;
        // Each side is stored less one in 14 bits, width lowest: 802915 is 49 * 16384 + 99, so 100
        // wide and 50 high.
        return ImageSize{std::int64_t(((*v >> 14) & 0x3FFF) + 1), std::int64_t((*v & 0x3FFF) + 1)};
    }
    if (b.equals(12, "VP8X", 4) && b.size() >= 30) {
        const auto w = b.le(24, 3), h = b.le(27, 3);
        if (!w || !h) return std::nullopt;
        return ImageSize{std::int64_t(*h) + 1, std::int64_t(*w) + 1};
    }
    return std::nullopt;
}

// A BMP stored top row first has a negative height: 0xFFFFFF9C reads as -100 and gives 100.
std::int64_t absSigned32(std::uint32_t v) {
    const std::int64_t s = v >= 0x80000000u ? std::int64_t(v) - 0x100000000LL : std::int64_t(v);
    return s < 0 ? -s : s;  // in 64 bits: -2^31 gives 2^31
}

}  // namespace

std::optional<ImageSize> sniffImageHeader(const QByteArray& bytes) {
    const Bytes b(bytes);
    static const char pngSignature[] = {char(137), 'P', 'N', 'G', 13, 10, 26, 10};
    if (b.equals(0, pngSignature, 8) && b.equals(12, "IHDR", 4)) return sizeOf(b.be(20, 4), b.be(16, 4));
    if (b.equals(0, "GIF8", 4) && b.size() >= 10) return sizeOf(b.le(8, 2), b.le(6, 2));
    if (b.u8(0) == 0xFFu && b.u8(1) == 0xD8u) return jpeg(b);
    if (b.equals(0, "RIFF", 4) && b.equals(8, "WEBP", 4)) return webp(b);
    if (b.equals(0, "BM", 2) && b.size() >= 26) {
        const auto w = b.le(18, 4), h = b.le(22, 4);
        if (!w || !h) return std::nullopt;
        return ImageSize{absSigned32(*h), absSigned32(*w)};
    }
    return std::nullopt;
}

bool withinDecodeLimit(QImageReader& reader) {
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return false;
    const int limitMegabytes = QImageReader::allocationLimit();  // 0: no limit
    // Widening before the product keeps it from overflowing int. With a limit of 256, 8192 x 8192
    // at 4 bytes a pixel fits exactly; one more column is refused.
    return limitMegabytes == 0 || qint64(size.width()) * size.height() * 4 <= qint64(limitMegabytes) * 1024 * 1024;
}

}  // namespace kesto
