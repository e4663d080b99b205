/*
 * Draws box shadows, icon glyphs and single lines of text, and keeps the costly results so that a
 * repaint mostly looks them up. A shadow goes from its radius to a sigma, through a rounded box
 * blurred in an image, to one or nine image draws. Text goes through layouts, widths and cut
 * strings cached by font, text and width; the digit-aligned functions build on the same caches and
 * must agree on their cell widths. The caches are function-local statics without a lock, so the
 * calls that use them belong on one thread.
 */
#include "ui/paint_utils.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/theme.h"

namespace kesto {

namespace {
QString lineIconFamily() {
    // The initialiser runs on the first call alone, so the font is registered once per process and
    // later calls just return the family name.
    static const QString family = [] {
        // The icons' own resource, used where it lies in the library: loaded by its path, the face
        // was copied twice onto the heap (once for the font list, once for the glyph engine).
        const QResource resource(QStringLiteral(":/icons/lucide.ttf"));
        const QByteArray face = resource.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                                    : resource.uncompressedData();
        // A negative id means the font was refused; the plain family name below then leaves the
        // choice to Qt's font matching.
        const int id = QFontDatabase::addApplicationFontFromData(face);
        const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        return fams.isEmpty() ? QStringLiteral("lucide") : fams.first();
    }();
    return family;
}

// One pass of a box blur of width 2r+1 along rows (horizontal) or columns, transparent outside.
void boxBlurPass(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
    const int len = horizontal ? w : h, lines = horizontal ? h : w;
    // The divisor stays the full window width even where the window hangs over an edge. That makes
    // the missing pixels count as transparent, and the blur fades out there.
    const float scale = 1.0f / float(2 * r + 1);
    // The four channels of a pixel lie together: one walk per line moves all of them.
    const size_t step = horizontal ? 4 : size_t(w) * 4;
    for (int line = 0; line < lines; ++line) {
        const size_t base = horizontal ? size_t(line) * w * 4 : size_t(line) * 4;
        // src and dst must be different buffers: the running sum still subtracts in[i - r] after
        // out[i - r] has been written.
        const float* in = src.data() + base;
        float* out = dst.data() + base;
        float acc[4] = {0, 0, 0, 0};
        // The sum starts as the window around pixel 0. Its left half lies outside the line and
        // adds nothing, so just pixels 0 to r are summed, or fewer on a short line.
        for (int i = 0; i <= std::min(r, len - 1); ++i)
            for (int ch = 0; ch < 4; ++ch) acc[ch] += in[i * step + ch];
        for (int i = 0; i < len; ++i) {
            for (int ch = 0; ch < 4; ++ch) out[i * step + ch] = acc[ch] * scale;
            // Slides the window by one pixel, so the cost does not grow with r. With len 5 and r
            // 1, pixel 0 uses the sum of 0..1; then pixel 2 enters and nothing leaves, and pixel 1
            // uses 0..2.
            const int add = i + r + 1, sub = i - r;
            if (add < len)
                for (int ch = 0; ch < 4; ++ch) acc[ch] += in[add * step + ch];
            if (sub >= 0)
                for (int ch = 0; ch < 4; ++ch) acc[ch] -= in[sub * step + ch];
        }
    }
}
// The blurred box a shadow is drawn from: the same one for every box of a size, radius, blur and
// colour, so it is kept (a few recent ones, bounded by their bytes) instead of blurred on every paint.
QImage blurredBox(const QSizeF& drawn, double pad, double r, double sigma, const QColor& color, qreal dpr) {
    // The cost of an entry is its size in bytes, so the limit is 4 MiB of pixels, not a number of
    // images.
    static QCache<QByteArray, QImage> kept(4 * 1024 * 1024);
    // Whatever changes the pixels has to be part of this key, or one box would be drawn with the
    // blur of another.
    const QByteArray key = KeptPicture::keyOf(drawn.width(), drawn.height(), pad, r, sigma, double(dpr), color.rgba());
    if (const QImage* hit = kept.object(key)) return *hit;
    QImage img((drawn * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, which is handed back without being
    // kept; the caller skips it.
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    {
        // The block ends the painter before the blur reads and writes the same pixels directly.
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(dpr, dpr);
        ip.setPen(Qt::NoPen);
        ip.setBrush(color);
        // The box is inset by pad on each side, which leaves the blur room to fade out inside the
        // image.
        ip.drawRoundedRect(QRectF(QPointF(pad, pad), drawn - QSizeF(2 * pad, 2 * pad)), r, r);
    }
    blurImage(img, sigma * dpr);
    const qsizetype bytes = img.sizeInBytes();
    // QCache deletes an object that costs more than its limit as soon as it is inserted, so larger
    // images skip the copy. A 1024 x 1024 image is exactly 4 MiB and still fits.
    if (bytes <= kept.maxCost()) kept.insert(key, new QImage(img), bytes);
    return img;
}
constexpr int kKeptTextLines = 512;

// A kept text: the text in a font (for a device's resolution), and the width it is cut to.
struct TextKey {
    QFont font;
    // Stays 0 where the text is measured without a paint device.
    int dpi = 0;
    // -1 stands for text that is not cut.
    double width = -1;
    QString text;
    bool operator==(const TextKey& o) const { return dpi == o.dpi && width == o.width && text == o.text && font == o.font; }
};
// Has to use the same fields as operator==, since equal keys must give equal hashes for the cache
// to find them.
size_t qHash(const TextKey& k, size_t seed = 0) { return qHashMulti(seed, k.font, k.dpi, k.width, k.text); }
}  // namespace

QFont lineIconFont(double pixelSize) {
    QFont f(lineIconFamily());
    // QFont takes no pixel size below 1, so a size such as 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // Without merging, a code point this font lacks is not borrowed from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void paintGlyph(QPainter& p, const QRectF& rect, char32_t codePoint, const QColor& color, double pixelSize) {
    p.save();
    p.setFont(lineIconFont(pixelSize));
    p.setPen(color);
    drawTextLine(p, rect, Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    p.restore();
}

void drawTextLine(QPainter& p, const QRectF& r, int flags, const QString& text) {
    // What the single line needs no layout of its own for goes the usual way.
    const bool breaks = std::any_of(text.begin(), text.end(), [](QChar ch) {
        return ch == QLatin1Char('\n') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator ||
               ch == QChar::ParagraphSeparator;
    });
    if (breaks || text.isEmpty() || (flags & (Qt::TextShowMnemonic | Qt::TextExpandTabs | Qt::AlignJustify)) || p.layoutDirection() != Qt::LeftToRight) {
        p.drawText(r, flags | Qt::TextSingleLine, text);
        return;
    }
    static QCache<TextKey, QTextLayout> kept(kKeptTextLines);
    // The resolution is part of the key because the layout is shaped for the painter's device; the
    // same font on another screen may need other metrics.
    const TextKey key{p.font(), p.device() ? p.device()->logicalDpiY() : 0, -1, text};
    QTextLayout* layout = kept.object(key);
    if (!layout) {
        layout = new QTextLayout(text, p.font(), p.device());
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(0x01000000);  // unbounded: one line, as drawText lays it out without wrapping
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        // The cache owns the layout from here on. At the default cost of 1 the new entry fits, so
        // the pointer stays valid for the rest of this call, which inserts nothing more.
        kept.insert(key, layout);
    }
    // Placed as drawText places its line: centred on the line's own height, aligned by its advance,
    // clipped to the rectangle when it does not fit in it.
    const QTextLine line = layout->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    qreal yoff = 0, xoff = 0;
    // With neither flag set the text stays at the top. A 14-high line centred in a 20-high
    // rectangle starts 3 below the top.
    if (flags & Qt::AlignBottom) yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter) yoff = (r.height() - height) / 2;
    const qreal advance = line.horizontalAdvance();
    // The offset turns negative when the text is wider than the rectangle: an advance of 50
    // centred in 40 starts at -5, and the clip below cuts both ends.
    if (flags & Qt::AlignRight) xoff = r.width() - advance;
    else if (flags & Qt::AlignHCenter) xoff = (r.width() - advance) / 2;
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, line.naturalTextWidth(), height));
    if (clip) {
        // Saving and clipping happen just for text that overflows. The clip intersects with the
        // caller's own, so it can narrow that one but not widen it.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    line.draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip) p.restore();
}

QString elidedTextLine(const QString& text, const QFont& font, double width) {
    static QCache<TextKey, QString> kept(kKeptTextLines);
    const TextKey key{font, 0, width, text};
    if (const QString* hit = kept.object(key)) return *hit;
    auto* elided = new QString(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
    // Copied out before the insert, because the cache then owns the string and may delete it.
    const QString out = *elided;
    kept.insert(key, elided);
    return out;
}

void blurImage(QImage& image, double sigma) {
    // A sigma of 0 or less leaves the image as it is, its format included.
    if (sigma <= 0 || image.isNull()) return;
    // Averaging needs premultiplied colours: there a transparent pixel weighs nothing, while
    // otherwise its hidden colour would bleed into the edges.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // Three box passes per axis approximate the Gaussian (widths from the standard ideal-size formula).
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int wl = int(std::floor(wIdeal));
    // The widths must be odd so that a box has a centre pixel; an even one would shift the
    // picture.
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    // The first m passes use the narrow width and the rest the wide one. For sigma 4, wIdeal is
    // 8.06, so wl is 7 and wu 9; mIdeal is 1.5, m becomes 2, and the widths are 7, 7 and 9.
    const int m = int(std::lround(mIdeal));
    std::vector<float> a(size_t(w) * h * 4), b(a.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float* px = &a[(size_t(y) * w + x) * 4];
            px[0] = qAlpha(line[x]), px[1] = qRed(line[x]), px[2] = qGreen(line[x]), px[3] = qBlue(line[x]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        // A width of 1 changes nothing. Skipping both directions together keeps the current pixels
        // in a.
        if (r <= 0) continue;
        // Rows go from a to b and columns back from b to a, so a holds the result after each round
        // and is what gets written out below.
        boxBlurPass(a, b, w, h, r, true);
        boxBlurPass(b, a, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float* px = &a[(size_t(y) * w + x) * 4];
            auto c = [](float v) { return std::clamp(int(v + 0.5f), 0, 255); };  // never negative here
            const int al = c(px[0]);
            // Rounding may leave a colour one step above its alpha, which a premultiplied pixel
            // must not have, so each colour is capped at the alpha.
            line[x] = qRgba(std::min(c(px[1]), al), std::min(c(px[2]), al), std::min(c(px[3]), al), al);
        }
    }
}

// A radius of 0 stays a hard edge with sigma 0; a radius of 24 gives about 14.36.
double blurSigmaForRadius(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

double shadowReach(const ShadowList& shadows) {
    double reach = 0;
    for (const auto& s : shadows)
        reach = std::max(reach, 3 * blurSigmaForRadius(s.blurRadius) + s.spreadRadius +
                                    std::max(std::abs(s.offset.x()), std::abs(s.offset.y())));
    // One number serves for the four sides, hence the larger of the two offsets. Blur 24 with
    // offset (0, 8) gives 43.07 + 8, rounded up to 52; an empty list gives 0.
    return std::ceil(reach);
}

void paintBoxShadows(QPainter& p, const QRectF& box, double radius, const ShadowList& shadows) {
    for (const auto& s : shadows) {
        if (s.color.alpha() == 0) continue;
        const QRectF shape = box.translated(s.offset).adjusted(-s.spreadRadius, -s.spreadRadius, s.spreadRadius,
                                                                s.spreadRadius);
        const double sigma = blurSigmaForRadius(s.blurRadius);
        // For a blur radius of 24 this is ceil(43.07) + 1 = 45.
        const double pad = std::ceil(3 * sigma) + 1;
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QRectF area = shape.adjusted(-pad, -pad, pad, pad);
        // A negative spread can shrink the corner radius below zero; such a shadow gets square
        // corners.
        const double r = std::max(0.0, radius + s.spreadRadius);
        // Along a straight edge the blurred shadow is the same everywhere, so a large box is drawn
        // from the blur of a small one: its corners as they are, one row and one column of its
        // middle stretched between them. A card's shadow then costs the same at every size.
        const double slice = std::ceil(r + 2 * pad);
        const bool nine = area.width() > 2 * slice + 1 && area.height() > 2 * slice + 1;
        const QSizeF drawn = nine ? QSizeF(2 * slice + 1, 2 * slice + 1) : area.size();
        QImage img = blurredBox(drawn, pad, r, sigma, s.color, dpr);
        if (img.isNull()) continue;
        if (!nine) {
            // The image shares its pixels with the cached one; setting the ratio detaches this
            // copy and leaves the kept image unchanged.
            img.setDevicePixelRatio(dpr);
            p.drawImage(area.topLeft(), img);
            continue;
        }
        // Source slices in image pixels, targets in logical ones.
        const int c = int(std::lround(slice * dpr)), mid = img.width() - 2 * c;
        // The outer bands keep the width of a slice, and the middle band takes whatever the area
        // has left.
        const double xs[] = {area.left(), area.left() + slice, area.right() - slice, area.right()};
        const double ys[] = {area.top(), area.top() + slice, area.bottom() - slice, area.bottom()};
        const int sx[] = {0, c, c + mid, img.width()};
        const int sy[] = {0, c, c + mid, img.height()};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawImage(QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])), img,
                            QRectF(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1])));
    }
}

namespace {
bool seeThroughWindows = true;
}  // namespace

const QPixmap& KeptPicture::picture(QSize size, qreal ratio, const QByteArray& key, const std::function<void(QPainter&)>& paint) {
    // The key has to cover whatever paint reads apart from size and ratio, or an old picture is
    // returned. The reference is to the member, so a later repaint changes what it shows.
    if (!picture_.isNull() && size == size_ && ratio == ratio_ && key == key_) return picture_;
    size_ = size;
    ratio_ = ratio;
    key_ = key;
    picture_ = QPixmap((QSizeF(size) * ratio).toSize());
    // Set before the painter opens, so that paint works in logical coordinates: a 100 x 40 picture
    // at ratio 1.5 has 150 x 60 pixels but is still painted as 100 x 40.
    picture_.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    paint(p);
    return picture_;
}

bool windowsSeeThrough() { return seeThroughWindows; }

// Changes the flag alone; windows already on screen are not repainted from here.
void setWindowsSeeThrough(bool seeThrough) { seeThroughWindows = seeThrough; }

void paintListFooterAction(QPainter& p, const QRectF& cell, const QString& label, bool hovered, const AppTheme& theme) {
    const AppPalette& pal = AppPalette::of(theme);
    const QFont f = theme.font(TextRole::labelLarge, 14, 700);
    // Adds 12 on either side of the label.
    const double w = QFontMetricsF(f).horizontalAdvance(label) + 24;
    const QRectF pill(cell.center().x() - w / 2, cell.center().y() - 18, w, 36);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        QColor layer = pal.accent;
        layer.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(layer);
        p.drawRoundedRect(pill, 18, 18);
    }
    p.setFont(f);
    p.setPen(pal.accent);
    p.drawText(pill, Qt::AlignCenter, label);
    p.restore();
}

void paintRaisedBox(QPainter& p, const QRectF& r, double radius, const QColor& fill, const AppTheme& theme) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    // A width of 0 must skip the stroke, since Qt draws a pen of width 0 as a one-pixel line.
    if (const double w = theme.raisedOutlineWidth(); w > 0) {
        p.setPen(QPen(AppPalette::of(theme).raisedOutline, w));
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path moves in by half its width to keep the outline
        // inside the box. With w 1 and radius 12 it is inset by 0.5 and has radius 11.5.
        p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2, radius - w / 2);
    }
    p.restore();
}

double textLineAdvance(const QString& text, const QFont& font) {
    static QCache<TextKey, double> kept(kKeptTextLines);
    const TextKey key{font, 0, -1, text};
    if (const double* hit = kept.object(key)) return *hit;
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    kept.insert(key, new double(advance));
    return advance;
}

namespace {
// The widest digit of a font: every digit of a tabular text gets a cell that wide.
double digitCell(const QFont& font) {
    static QCache<TextKey, double> kept(64);
    // The text is left empty because the cell depends on the font alone.
    const TextKey key{font, 0, -1, {}};
    if (const double* hit = kept.object(key)) return *hit;
    const QFontMetricsF fm(font);
    double digit = 0;
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1)) digit = std::max(digit, fm.horizontalAdvance(d));
    kept.insert(key, new double(digit));
    return digit;
}
}  // namespace

double tabularTextWidth(const QString& text, const QFont& font) {
    static QCache<TextKey, double> kept(kKeptTextLines);
    const TextKey key{font, 0, -1, text};
    if (const double* hit = kept.object(key)) return *hit;
    const QFontMetricsF fm(font);
    const double digit = digitCell(font);
    double w = 0;
    // Characters are measured one by one, without kerning, exactly as drawTabularText places them.
    // With a digit cell of 8 and a colon of 3, "12:30" is 35 wide.
    for (QChar ch : text) w += ch.isDigit() ? digit : fm.horizontalAdvance(ch);
    kept.insert(key, new double(w));
    return w;
}

void drawTabularText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetricsF fm(font);
    const double digit = digitCell(font);
    double x = rect.center().x() - tabularTextWidth(text, font) / 2;
    p.save();
    p.setFont(font);
    p.setPen(color);
    for (QChar ch : text) {
        const double cell = ch.isDigit() ? digit : fm.horizontalAdvance(ch);
        // Centring in its own cell puts a narrow 1 in the middle of the space a wide digit takes,
        // so its neighbours stay put.
        drawTextLine(p, QRectF(x, rect.top(), cell, rect.height()), Qt::AlignCenter, QString(ch));
        x += cell;
    }
    p.restore();
}

QString elideTabularText(const QString& text, const QFont& font, double width) {
    if (tabularTextWidth(text, font) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    // Characters go from the end, a surrogate pair as one, until the rest fits with the ellipsis.
    // With digits and ellipsis 8 wide and room for 30, "12345" becomes "12…", 24 wide.
    QString cut = text;
    while (!cut.isEmpty() && tabularTextWidth(cut + ellipsis, font) > width) cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1);
    // When not even one character fits beside the ellipsis, nothing is shown, not a lone ellipsis.
    return cut.isEmpty() ? QString() : cut + ellipsis;
}

void drawTabularText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     Qt::Alignment alignment) {
    const QString shown = elideTabularText(text, font, rect.width());
    const double w = tabularTextWidth(shown, font);
    double left = rect.left();
    if (alignment & Qt::AlignRight) left = rect.right() - w;
    else if (alignment & Qt::AlignHCenter) left = rect.center().x() - w / 2;
    // The rectangle is exactly as wide as the text, so the centring in the other overload starts
    // it at left.
    drawTabularText(p, QRectF(left, rect.top(), w, rect.height()), shown, font, color);
}

}  // namespace kesto
