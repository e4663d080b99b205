/*
 * Checks how picture bytes are measured, limited and decoded, mostly on headers assembled by hand
 * so that each size field is known exactly. The helpers lay out just enough of a format for the
 * header walk, or a whole small file where a decoder has to read it. The tests then compare three
 * answers for the same bytes: the sniffed size, the verdict and size from Qt's image reader, and
 * the refusal raised for pictures in a mail body. Expected sniffed sizes are written height first,
 * while QSize and the helper arguments for PNG, GIF and BMP are width first.
 */
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "link/image_sniff.h"
#include "link/picture_decode.h"
#include "mail/html/html_image.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// Overwrites bytes in place, low byte first, so the array must already reach at + count. For
// example, 640 (0x0280) in two bytes becomes 80 02.
void putLe(QByteArray& b, int at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// The same with the high byte first: 768 (0x0300) in two bytes becomes 03 00.
void putBe(QByteArray& b, int at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + i] = char((v >> (8 * (count - 1 - i))) & 0xFF);
}

// Exactly 24 bytes, ending after the height: width at 16, height at 20. There is no bit depth,
// checksum or pixel data, so this suits the header walk but not a decoder.
QByteArray png(std::uint32_t w, std::uint32_t h) {
    QByteArray b = bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13}) + "IHDR" + QByteArray(8, 0);
    putBe(b, 16, w, 4);
    putBe(b, 20, h, 4);
    return b;
}

// The length field counts its own two bytes but not the marker, hence the filler of length - 2. A
// length of 16 gives 18 bytes in all; the length must be at least 2.
QByteArray segment(int marker, int length) {
    QByteArray s = bytes({0xFF, marker, 0, 0});
    putBe(s, 2, std::uint32_t(length), 2);
    return s + QByteArray(length - 2, 'x');
}

// Height comes before width in a JPEG frame header, at offsets 5 and 7 from the marker.
QByteArray frame(int marker, int h, int w) {
    QByteArray s = bytes({0xFF, marker, 0, 17, 8, 0, 0, 0, 0, 3});
    putBe(s, 5, std::uint32_t(h), 2);
    putBe(s, 7, std::uint32_t(w), 2);
    return s + QByteArray(8, 0);
}

// The chunk name must have four characters, which puts the chunk's size field at 16 and its data
// at 20. The resize pads with zeros up to the wanted total length.
QByteArray webp(const char* chunk, int length) {
    QByteArray b = QByteArray("RIFF") + QByteArray(4, 0) + "WEBP" + chunk;
    b.resize(length, 0);
    return b;
}

// Negative sides keep their two's complement bits through the cast: -600 is stored as 0xFFFFFDA8.
QByteArray bmp(std::int32_t w, std::int32_t h) {
    QByteArray b = QByteArray("BM") + QByteArray(24, 0);
    putLe(b, 18, std::uint32_t(w), 4);
    putLe(b, 22, std::uint32_t(h), 4);
    return b;
}

using Size = std::optional<ImageSize>;

TEST(SniffImageHeader, ReadsTheSizeOfEachFormat) {
    EXPECT_EQ(sniffImageHeader(png(1920, 1080)), (Size{{1080, 1920}}));
    // The width uses all 32 bits, so a signed 32-bit read would turn it into -1.
    EXPECT_EQ(sniffImageHeader(png(0xFFFFFFFF, 1)), (Size{{1, 0xFFFFFFFFLL}}));

    QByteArray gif = QByteArray("GIF89a") + QByteArray(4, 0);
    putLe(gif, 6, 640, 2);
    putLe(gif, 8, 480, 2);
    EXPECT_EQ(sniffImageHeader(gif), (Size{{480, 640}}));
    // The height ends at byte 10, so nine bytes leave it half read.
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
    // This format stores each side minus one, so all-zero size bits mean 1 by 1, not an empty
    // picture.
    EXPECT_EQ(sniffImageHeader(lossless), (Size{{1, 1}}));
    // Both sides share one word, 14 bits each: 199 in the low bits is a width of 200, and 99 above
    // it a height of 100.
    putLe(lossless, 21, (99u << 14) | 199u, 4);
    EXPECT_EQ(sniffImageHeader(lossless), (Size{{100, 200}}));
    QByteArray extended = webp("VP8X", 30);
    // Here the sides are 24-bit fields, again minus one: 4095 gives 4096 and 2047 gives 2048.
    putLe(extended, 24, 4095, 3);
    putLe(extended, 27, 2047, 3);
    EXPECT_EQ(sniffImageHeader(extended), (Size{{2048, 4096}}));
    // Long enough for every size field above, so it is the chunk name alone that gives no size.
    EXPECT_EQ(sniffImageHeader(webp("ALPH", 40)), std::nullopt);

    // A negative BMP height means rows stored top to bottom; the size is its absolute value.
    EXPECT_EQ(sniffImageHeader(bmp(800, -600)), (Size{{600, 800}}));
    // The most negative height is read in 64 bits: positive, never an overflow.
    EXPECT_EQ(sniffImageHeader(bmp(-2, std::numeric_limits<std::int32_t>::min())), (Size{{2147483648LL, 2}}));
}

TEST(SniffImageHeader, ShortOrDamagedBytesGiveNone) {
    // Several cuts fall one byte short of the sizes that succeed above: 23 of 24 for PNG, 29 of 30
    // and 24 of 25 for WebP, 25 of 26 for BMP. The RIFF case passes its length because the literal
    // contains zero bytes.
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
    // Unequal sides make a swap of width and height show up. The pixels are left unset because
    // only the size is compared.
    const QImage image(37, 23, QImage::Format_RGB32);
    for (const char* format : {"PNG", "JPEG", "BMP", "GIF"}) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format)) continue;  // a format without its writer here
        EXPECT_EQ(sniffImageHeader(data), (Size{{23, 37}})) << format;
    }
}

// A GIF of one frame whose pixels are a single code (the rest of the frame stays blank).
QByteArray gif(int screenW, int screenH, int frameW, int frameH) {
    // The fixed part puts the screen size at 6 and 8, the two-colour table at 13, the frame's
    // comma at 19 and the frame size at 24 and 26. Screen and frame can therefore disagree.
    QByteArray b = QByteArray("GIF89a") + QByteArray(7, 0) + bytes({0, 0, 0, 255, 255, 255}) + "," + QByteArray(9, 0);
    putLe(b, 6, std::uint32_t(screenW), 2);
    putLe(b, 8, std::uint32_t(screenH), 2);
    b[10] = char(0x80);  // a global table of two colours
    putLe(b, 24, std::uint32_t(frameW), 2);
    putLe(b, 26, std::uint32_t(frameH), 2);
    return b + bytes({2, 2, 0x44, 0x01, 0, ';'});
}

// An OS/2 bitmap: a 12-byte header with 16-bit sides, where Windows bitmaps have 32-bit ones.
QByteArray os2Bitmap(int w, int h, bool withPixels) {
    QByteArray b = QByteArray("BM") + QByteArray(24, 0);
    // The pixels start at 26, after the 14-byte file header and the 12-byte bitmap header.
    putLe(b, 10, 26, 4);
    putLe(b, 14, 12, 4);
    putLe(b, 18, std::uint32_t(w), 2);
    putLe(b, 20, std::uint32_t(h), 2);
    putLe(b, 22, 1, 2);
    putLe(b, 24, 24, 2);
    // Rows are padded to a multiple of four bytes: two pixels take 6 bytes, stored as 8, so a 2 by
    // 2 picture has 16 bytes of pixels and 42 in all.
    if (withPixels) b += QByteArray(((w * 3 + 3) / 4) * 4 * h, '\x40');
    putLe(b, 2, std::uint32_t(b.size()), 4);
    return b;
}

// A real JPEG given other sides in its frame header, with two stray bytes before its second
// segment (decoders skip them; the header walk cannot).
QByteArray jpegWithJunk(int w, int h) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(&buffer, "JPEG");
    // The sides are patched while this offset is still valid; the stray bytes inserted below move
    // everything after the first segment.
    const qsizetype sof = data.indexOf("\xFF\xC0");
    putBe(data, int(sof) + 5, std::uint32_t(h), 2);
    putBe(data, int(sof) + 7, std::uint32_t(w), 2);
    // Two bytes of start marker and two of segment marker precede the length, which counts itself.
    // A length of 16 puts the next segment at 20.
    const int afterApp0 = 4 + ((std::uint8_t(data[4]) << 8) | std::uint8_t(data[5]));
    return data.left(afterApp0) + QByteArray(2, 0) + data.mid(afterApp0);
}

TEST(DecodeLimit, TheDecodersOwnSizeDecidesBeforeAnyDecoding) {
    struct Case {
        const char* name;
        QByteArray data;
        Size sniffed;
        QSize decoderSize;  // invalid: the decoder cannot tell
        bool decoded;
    };
    // For the OS/2 rows, a 32-bit read at 18 joins both 16-bit sides, so 2 by 2 gives 2 + (2 <<
    // 16) = 131074 as width. The read at 22 joins the plane count 1 and the depth 24 into 1 + (24
    // << 16) = 1572865 as height.
    const Case cases[] = {
        // The header's size is no size: the frame's is the decoder's.
        {"a GIF with an empty screen and a huge frame", gif(0, 0, 30000, 30000), Size{{0, 0}}, {30000, 30000}, false},
        {"a GIF with an empty screen and a frame of 14000", gif(0, 0, 14000, 14000), Size{{0, 0}}, {14000, 14000}, false},
        {"a GIF with an empty screen and a small frame", gif(0, 0, 100, 60), Size{{0, 0}}, {100, 60}, true},
        {"a GIF whose screen crops its frame", gif(10, 10, 14000, 14000), Size{{10, 10}}, {10, 10}, true},
        // The header's fields are others: the sniffed size is nonsense either way.
        {"an OS/2 bitmap of 30000 without pixels", os2Bitmap(30000, 30000, false), Size{{1572865, 30000 + (30000 << 16)}}, {}, false},
        {"an OS/2 bitmap of 2 by 2", os2Bitmap(2, 2, true), Size{{1572865, 2 + (2 << 16)}}, {2, 2}, true},
        // No size at all from the header walk.
        {"a JPEG with stray bytes and a huge frame", jpegWithJunk(30000, 30000), std::nullopt, {30000, 30000}, false},
        {"a JPEG with stray bytes", jpegWithJunk(16, 16), std::nullopt, {16, 16}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sniffImageHeader(c.data), c.sniffed) << c.name;
        QBuffer buffer;
        buffer.setData(c.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A frame of 14000 by 14000 needs about 748 MiB at 32 bits a pixel, above Qt's default
        // limit of 256 MiB. The cropped GIF passes because its 10 by 10 screen is what counts.
        EXPECT_EQ(withinDecodeLimit(reader), c.decoded) << c.name;
        EXPECT_EQ(reader.size(), c.decoderSize) << c.name;
        const QImage image = decodePictureBytes(c.data);
        EXPECT_EQ(image.isNull(), !c.decoded) << c.name;
        if (c.decoded) { EXPECT_EQ(image.size(), c.decoderSize) << c.name; }
    }
}

TEST(DecodeLimit, FollowsTheReadersAllocationLimit) {
    // The limit is static and shared by every reader in the process, so the old value is put back
    // at the end.
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);  // one mebibyte: 262,144 pixels of 32 bits
    struct Case {
        int w, h;
        bool decoded;
    };
    // The limit itself is allowed and the area decides, not the sides: 512 x 512 x 4 is exactly
    // 1,048,576 bytes, while 1 x 262145 is four bytes over. One-bit pixels are still charged as
    // 32-bit ones.
    for (const Case c : {Case{512, 512, true}, Case{513, 512, false}, Case{1, 262144, true}, Case{1, 262145, false}}) {
        QImage image(c.w, c.h, QImage::Format_Mono);  // a small file of many pixels
        image.fill(0);
        QByteArray data;
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&out, "PNG"));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_EQ(withinDecodeLimit(reader), c.decoded) << c.w << "x" << c.h;
        EXPECT_EQ(decodePictureBytes(data).isNull(), !c.decoded) << c.w << "x" << c.h;
    }
    QImageReader::setAllocationLimit(before);
}

TEST(BodyPictureHeader, CraftedHeadersAreRefusedBeforeTheDecoderSeesThem) {
    struct Case {
        const char* name;
        QByteArray data;
        const char* refusal;
    };
    // The OS/2 bitmap is refused as too large although it is 2 by 2, since the check goes by the
    // misread sides. The others yield an empty size or none and get the message for an unsupported
    // format.
    const Case cases[] = {
        {"a GIF with an empty screen over a frame of 30000", gif(0, 0, 30000, 30000), "표시할 수 없는 그림 형식입니다"},
        {"an OS/2 bitmap", os2Bitmap(2, 2, true), "그림이 너무 커서 표시하지 않았습니다"},
        {"a JPEG with stray bytes before a marker", jpegWithJunk(16, 16), "표시할 수 없는 그림 형식입니다"},
    };
    for (const Case& c : cases) {
        try {
            checkImageHeader(c.data);
            ADD_FAILURE() << c.name << " passed";
        } catch (const ImageRefused& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal)) << c.name;
        }
    }
}

TEST(BodyPictureHeader, DecodingFitsTheTargetSquareAndNeverEnlarges) {
    auto encoded = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray data;
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        return data;
    };
    // The longer side is brought to 2048 and the other follows, rounded down: 1000 x 2048 / 3000
    // is 682.67, giving 682. Without a target the picture keeps its size.
    EXPECT_EQ(decodePictureBytes(encoded(4096, 1024), 2048).size(), QSize(2048, 512));
    EXPECT_EQ(decodePictureBytes(encoded(1000, 3000), 2048).size(), QSize(682, 2048));
    EXPECT_EQ(decodePictureBytes(encoded(300, 200), 2048).size(), QSize(300, 200));
    EXPECT_EQ(decodePictureBytes(encoded(300, 200)).size(), QSize(300, 200));
}

TEST(ImageRefused, HasItsTextForm) {
    const ImageRefused e(QStringLiteral("표시할 수 없는 그림 형식입니다"));
    EXPECT_EQ(e.toString(), QStringLiteral("ImageRefused(표시할 수 없는 그림 형식입니다)"));
    EXPECT_EQ(e.message(), QStringLiteral("표시할 수 없는 그림 형식입니다"));
}

}  // namespace
