#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "files/image_sniff.h"

using namespace kesto;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

void putLe(QByteArray& b, int at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void putBe(QByteArray& b, int at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + i] = char((v >> (8 * (count - 1 - i))) & 0xFF);
}

QByteArray png(std::uint32_t w, std::uint32_t h) {
    QByteArray b = bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13}) + "IHDR" + QByteArray(8, 0);
    putBe(b, 16, w, 4);
    putBe(b, 20, h, 4);
    return b;
}

QByteArray segment(int marker, int length) {
    QByteArray s = bytes({0xFF, marker, 0, 0});
    putBe(s, 2, std::uint32_t(length), 2);
    return s + QByteArray(length - 2, 'x');
}

QByteArray frame(int marker, int h, int w) {
    QByteArray s = bytes({0xFF, marker, 0, 17, 8, 0, 0, 0, 0, 3});
    putBe(s, 5, std::uint32_t(h), 2);
    putBe(s, 7, std::uint32_t(w), 2);
    return s + QByteArray(8, 0);
}

QByteArray webp(const char* chunk, int length) {
    QByteArray b = QByteArray("RIFF") + QByteArray(4, 0) + "WEBP" + chunk;
    b.resize(length, 0);
    return b;
}

QByteArray bmp(std::int32_t w, std::int32_t h) {
    QByteArray b = QByteArray("BM") + QByteArray(24, 0);
    putLe(b, 18, std::uint32_t(w), 4);
    putLe(b, 22, std::uint32_t(h), 4);
    return b;
}

using Size = std::optional<ImageSize>;

TEST(SniffImageHeader, ReadsTheSizeOfEachFormat) {
    EXPECT_EQ(sniffImageHeader(png(1920, 1080)), (Size{{1080, 1920}}));
    EXPECT_EQ(sniffImageHeader(png(0xFFFFFFFF, 1)), (Size{{1, 0xFFFFFFFFLL}}));

    QByteArray gif = QByteArray("GIF89a") + QByteArray(4, 0);
    putLe(gif, 6, 640, 2);
    putLe(gif, 8, 480, 2);
    EXPECT_EQ(sniffImageHeader(gif), (Size{{480, 640}}));
    EXPECT_EQ(sniffImageHeader(gif.left(9)), std::nullopt);

    // APP0 and APP1 of any length are skipped, fill bytes and restart markers too.
    const QByteArray jpeg = bytes({0xFF, 0xD8}) + segment(0xE0, 16) + segment(0xE1, 3000) + bytes({0xFF, 0xFF, 0xFF, 0xD0}) +
                            frame(0xC0, 768, 1024);
    EXPECT_EQ(sniffImageHeader(jpeg), (Size{{768, 1024}}));
    const QByteArray progressive = bytes({0xFF, 0xD8}) + segment(0xE0, 16) + frame(0xC2, 300, 200);
    EXPECT_EQ(sniffImageHeader(progressive), (Size{{300, 200}}));

    QByteArray lossy = webp("VP8 ", 30);
    putLe(lossy, 26, 0xC000 | 400, 2);  // the top two bits are the scale, not the size
    putLe(lossy, 28, 300, 2);
    EXPECT_EQ(sniffImageHeader(lossy), (Size{{300, 400}}));
    QByteArray lossless = webp("VP8L", 25);
    EXPECT_EQ(sniffImageHeader(lossless), (Size{{1, 1}}));
    putLe(lossless, 21, (99u << 14) | 199u, 4);
    EXPECT_EQ(sniffImageHeader(lossless), (Size{{100, 200}}));
    QByteArray extended = webp("VP8X", 30);
    putLe(extended, 24, 4095, 3);
    putLe(extended, 27, 2047, 3);
    EXPECT_EQ(sniffImageHeader(extended), (Size{{2048, 4096}}));
    EXPECT_EQ(sniffImageHeader(webp("ALPH", 40)), std::nullopt);

    EXPECT_EQ(sniffImageHeader(bmp(800, -600)), (Size{{600, 800}}));
    // The most negative height is read in 64 bits: positive, never an overflow.
    EXPECT_EQ(sniffImageHeader(bmp(-2, std::numeric_limits<std::int32_t>::min())), (Size{{2147483648LL, 2}}));
}

TEST(SniffImageHeader, ShortOrDamagedBytesGiveNone) {
    const QByteArray cases[] = {
        QByteArray(),
        png(10, 10).left(10),
        png(10, 10).left(23),
        bytes({0xFF, 0xD8}) + segment(0xE0, 16),           // cut before the frame header
        bytes({0xFF, 0xD8}) + segment(0xE0, 16) + frame(0xC0, 1, 1).left(6),
        bytes({0xFF, 0xD8, 0x00, 0x11, 0, 0, 0, 0, 0, 0, 0, 0}),  // no marker where one must be
        bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0, 0, 0, 0, 0}),  // a length of 1
        bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 0, 0, 0, 0, 0, 0}),  // scan before any frame
        bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}),  // a length past the end
        webp("VP8 ", 29),
        webp("VP8L", 24),
        QByteArray("RIFF\0\0\0\0WEB", 11),
        bmp(1, 1).left(25),
        QByteArray("not a picture at all"),
    };
    for (const QByteArray& b : cases) EXPECT_EQ(sniffImageHeader(b), std::nullopt) << b.toHex().toStdString();
}

TEST(SniffImageHeader, AgreesWithTheDecoderOnRealFiles) {
    const QImage image(37, 23, QImage::Format_RGB32);
    for (const char* format : {"PNG", "JPEG", "BMP", "GIF"}) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format)) continue;  // a format without its writer here
        EXPECT_EQ(sniffImageHeader(data), (Size{{23, 37}})) << format;
    }
}

TEST(ImageRefused, HasItsTextForm) {
    const ImageRefused e(QStringLiteral("표시할 수 없는 그림 형식입니다"));
    EXPECT_EQ(e.toString(), QStringLiteral("ImageRefused(표시할 수 없는 그림 형식입니다)"));
    EXPECT_EQ(e.message(), QStringLiteral("표시할 수 없는 그림 형식입니다"));
}

}  // namespace
