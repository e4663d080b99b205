#include "ui/icons/icon_catalogue.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/icons/line_icon_motion_painter.h"

#include "icon_test_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {

constexpr int kSide = 48;

struct Rest : ElapsedTimeSource {
    double elapsedSeconds() const override { return 100; }  // long after the end: every track at rest
};

QImage fontGlyph(char32_t cp) {
    return test::renderSquare(kSide, [&](QPainter& p) {
        paintIconGlyph(p, QRectF(0, 0, kSide, kSide), lineIcon(cp, QString::fromLatin1(kLucideRegular)), Qt::black, 1);
    });
}

}  // namespace

class RestingStrokes : public ::testing::TestWithParam<const char*> {};

// The painter's strokes at rest stand where the font's glyph stands and look like it, so the
// swap between glyph and painter does not show.
TEST_P(RestingStrokes, MatchTheFontGlyph) {
    const QString name = QString::fromLatin1(GetParam());
    char32_t cp = 0;
    for (const auto& [n, c] : iconCodePoints()) {
        if (n == name) cp = c;
    }
    const IconMotionRef def = motionForCodePoint(cp);
    ASSERT_TRUE(def && def->parts());
    Rest rest;
    LineIconMotionPainter painter(def, &rest, Qt::black, strokeWeight(QString::fromLatin1(kLucideRegular)),
                                  glyphShift(*def), 1);
    const QImage strokes = test::renderSquare(kSide, [&](QPainter& p) { painter.paint(p, QSizeF(kSide, kSide)); });
    const QImage glyph = fontGlyph(cp);
    const double ink = test::coverage(glyph);
    ASSERT_GT(ink, 50);
    // Under 8 % of the glyph's ink differs: the 0.12-pixel thinning alone accounts for 3 %.
    EXPECT_LT(test::alphaDifference(strokes, glyph) / ink, 0.08) << name.toStdString();
    // Half a unit off would show plainly.
    LineIconMotionPainter shifted(def, &rest, Qt::black, 2, glyphShift(*def) + QPointF(0, 0.5), 1);
    const QImage off = test::renderSquare(kSide, [&](QPainter& p) { shifted.paint(p, QSizeF(kSide, kSide)); });
    EXPECT_GT(test::alphaDifference(off, glyph) / ink, 0.2) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Icons, RestingStrokes,
                         ::testing::Values("bell", "check", "house", "settings", "mail", "trash-2", "calendar-days",
                                           "circle-user-round"));

TEST(GlyphRendering, WeightsDrawnFromTheShapesThickenInOrder) {
    const char32_t bell = 57433;
    double previous = 0;
    for (const char* family : {kLucide100, kLucide200, kLucide300, kLucide500, kLucide600}) {
        const QImage image = test::renderSquare(kSide, [&](QPainter& p) {
            paintIconGlyph(p, QRectF(0, 0, kSide, kSide), lineIcon(bell, QString::fromLatin1(family)), Qt::black, 1);
        });
        const double ink = test::coverage(image);
        EXPECT_GT(ink, previous * 1.1) << family;
        previous = ink;
    }
    // A weight drawn at 2.0 would be the regular glyph: 1.55 has clearly less ink, 2.5 more.
    const double regular = test::coverage(fontGlyph(bell));
    auto inkOf = [&](const char* family) {
        return test::coverage(test::renderSquare(kSide, [&](QPainter& p) {
            paintIconGlyph(p, QRectF(0, 0, kSide, kSide), lineIcon(bell, QString::fromLatin1(family)), Qt::black, 1);
        }));
    };
    EXPECT_LT(inkOf(kLucide300), regular * 0.9);
    EXPECT_GT(inkOf(kLucide500), regular * 1.1);
}

TEST(GlyphRendering, GlyphsAreCentredVertically) {
    // "check" (y 6..17 in its sources) is moved down half a unit to stand centred.
    EXPECT_NEAR(restGlyphShift(57452).y(), 0.5, 1e-3);
    const QImage image = fontGlyph(57452);
    double top = kSide, bottom = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                top = std::min<double>(top, y);
                bottom = std::max<double>(bottom, y + 1);
            }
        }
    }
    EXPECT_NEAR((top + bottom) / 2, kSide / 2.0, 1.0);
    // Every glyph of the font has shapes, apart from the few drawn only in the font.
    EXPECT_NE(lineIconSource(57433), nullptr);
    EXPECT_FALSE(lineIconGlyphOutline(57433).isEmpty());
}

TEST(GlyphRendering, FilledDotsOfTheSourcesStayFilledAtThinWeights) {
    // "tag" has a filled dot; at weight 100 a stroked ring of radius 0.5 would leave its centre empty.
    const LineIconSource* tag = lineIconSource(57727);
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(std::find(tag->filled.begin(), tag->filled.end(), true), tag->filled.end());
}

TEST(GlyphRendering, PixmapsAreCachedPerColourAndSize) {
    const IconGlyph g = lineIcon(57433);
    const QPixmap a = iconGlyphPixmap(g, 18, Qt::black, 1);
    EXPECT_EQ(a.cacheKey(), iconGlyphPixmap(g, 18, Qt::black, 1).cacheKey());
    EXPECT_NE(a.cacheKey(), iconGlyphPixmap(g, 18, Qt::red, 1).cacheKey());
    EXPECT_EQ(iconGlyphPixmap(g, 18, Qt::black, 2).size(), QSize(36, 36));
}
