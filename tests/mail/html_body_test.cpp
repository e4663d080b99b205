// HTML bodies: the bounds before the parse, the render tree's tag rules, the picture checks and
// paths, and the view's pictures and links.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrlQuery>
#include <cmath>

#include "core/api_error.h"
#include "core/snack.h"
#include "mail/html/html_body_view.h"
#include "mail/html/html_image.h"
#include "mail/html/html_prescan.h"
#include "mail/html/html_render_tree.h"
#include "mail/html/mail_html.h"
#include "mail/mail_inline_image.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// ---- a compact form of the tree ---------------------------------------------------------------

QString describeStyle(const HtmlStyle& s) {
    // Letters are added in this fixed order, with the size last, so an expected string must follow
    // it: underlined, monospace, accent colour and size 13 gives "uca13". A weight other than 700,
    // or another fill or colour role, leaves no trace and cannot be caught here.
    QString out;
    if (s.weight == 700) out += QLatin1Char('b');
    if (s.italic) out += QLatin1Char('i');
    if (s.underline) out += QLatin1Char('u');
    if (s.lineThrough) out += QLatin1Char('s');
    if (s.background == HtmlFillRole::highlight) out += QLatin1Char('m');
    if (s.monospace) out += QLatin1Char('c');
    if (s.color == HtmlColorRole::accent) out += QLatin1Char('a');
    if (s.color == HtmlColorRole::secondary) out += QLatin1Char('q');
    // An unset size prints nothing, so a bare "b" means bold at the inherited size, while "b24"
    // pins both.
    if (s.size) out += QString::number(*s.size);
    return out;
}

// Text is put in quotes so that leading, trailing and doubled blanks show up in a comparison; a
// line break appears as a text piece of its own holding "\n".
QString describePieces(const std::vector<HtmlInline>& pieces) {
    QStringList out;
    for (const HtmlInline& p : pieces) {
        switch (p.kind) {
        case HtmlInline::Kind::text: out << describeStyle(p.style) + QLatin1Char('"') + p.text + QLatin1Char('"'); break;
        // The index is part of the output, so the expected strings also pin the numbering of
        // pictures and links, by which the view tests later address them.
        case HtmlInline::Kind::image: out << QStringLiteral("img%1").arg(p.index); break;
        // The pieces are substituted last, so a "%1" that happens to stand in the mail's text is
        // not taken for a placeholder.
        case HtmlInline::Kind::link: out << QStringLiteral("a%1[%2]").arg(p.index).arg(describePieces(p.pieces)); break;
        }
    }
    return out.join(QLatin1Char(' '));
}

// Declared ahead because the two overloads call each other: a block describes its children, and
// the list describes each block.
QString describe(const std::vector<HtmlBlock>& blocks);
QString describe(const HtmlBlock& b) {
    // Zero distances are left out, so "S_4>20" is a stack with 4 below, an indent of 20 and
    // nothing above. Only the stack case prints this; spacing on another kind of block goes
    // unseen.
    QString spacing;
    if (b.above > 0) spacing += QStringLiteral("^%1").arg(b.above);
    if (b.below > 0) spacing += QStringLiteral("_%1").arg(b.below);
    if (b.indent > 0) spacing += QStringLiteral(">%1").arg(b.indent);
    switch (b.kind) {
    case HtmlBlock::Kind::paragraph: return QStringLiteral("P(") + describePieces(b.pieces) + QLatin1Char(')');
    case HtmlBlock::Kind::stack: return QStringLiteral("S") + spacing + QLatin1Char('{') + describe(b.children) + QLatin1Char('}');
    case HtmlBlock::Kind::quote: return QStringLiteral("Q{") + describe(b.children) + QLatin1Char('}');
    case HtmlBlock::Kind::pre: return QStringLiteral("PRE{") + describe(b.children) + QLatin1Char('}');
    case HtmlBlock::Kind::rule: return QStringLiteral("HR");
    case HtmlBlock::Kind::list: return QStringLiteral("L{") + describe(b.children) + QLatin1Char('}');
    // The marker stands in for a letter, so a list's numbering is compared as well: "3.{...}" or
    // "•{...}".
    case HtmlBlock::Kind::listItem: return b.marker + QLatin1Char('{') + describe(b.children) + QLatin1Char('}');
    case HtmlBlock::Kind::empty: return QStringLiteral("E");
    case HtmlBlock::Kind::table: {
        // The column count is printed beside the cells, so a count that disagrees with the rows
        // shows up.
        QString out = QStringLiteral("T%1").arg(b.columns);
        if (b.caption) out += QStringLiteral("cap{") + describe(*b.caption) + QLatin1Char('}');
        for (const auto& row : b.cells) {
            QStringList cells;
            // A null cell is a place in the grid that the row did not fill. A first row of three
            // cells and a second of one gives "[..|..|..][..|-|-]".
            for (const auto& c : row) cells << (c ? describe(c->children) : QStringLiteral("-"));
            out += QLatin1Char('[') + cells.join(QLatin1Char('|')) + QLatin1Char(']');
        }
        return out;
    }
    }
    // The switch has no default: a kind added without a case of its own would end up here and
    // describe as an empty string.
    return {};
}
QString describe(const std::vector<HtmlBlock>& blocks) {
    // No blocks at all give an empty string, which is what the empty body is expected to render
    // as.
    QStringList out;
    for (const HtmlBlock& b : blocks) out << describe(b);
    return out.join(QLatin1Char(' '));
}

// The parsed fragment is a temporary that dies at the end of this statement, so the returned tree
// must own its strings and may not point into the parsed nodes.
HtmlRenderTree treeOf(const QString& html) { return buildHtmlRenderTree(ParsedHtmlFragment(html)); }
QString rendered(const QString& html) { return describe(treeOf(html).blocks); }

QString repeat(const QString& s, int n) {
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Makes a complete, decodable picture. The fill is needed because a new QImage has uninitialised
// pixels. QBuffer writes straight into the byte array, so the data is whole on return without
// closing the buffer first.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return data;
}

// A PNG header claiming a size, without pixels.
QByteArray pngHeader(std::uint32_t w, std::uint32_t h) {
    // 12 bytes of hex, 4 of chunk name and 8 zeros make 24 bytes; the width goes to offset 16 and
    // the height to offset 20. Nothing follows, so a check that accepts these bytes cannot have
    // read any pixels.
    QByteArray b = QByteArray::fromHex("89504E470D0A1A0A0000000D") + "IHDR" + QByteArray(8, 0);
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian, so the highest byte comes first: 6000 is 0x1770 and is
        // stored as 00 00 17 70.
        b[16 + i] = char((w >> (8 * (3 - i))) & 0xFF);
        b[20 + i] = char((h >> (8 * (3 - i))) & 0xFF);
    }
    return b;
}

}  // namespace

// ---- the bounds before the parse --------------------------------------------------------------

TEST(HtmlPrescan, DeepTagsGoTheirTextStays) {
    // 513 nested divs: the last one's tag is dropped, its text is not.
    const QString html = repeat(QStringLiteral("<div>"), 513) + QStringLiteral("바닥") + repeat(QStringLiteral("</div>"), 513);
    const HtmlPrescan bounded = prescanHtml(html.toUtf8());
    // The bound is 512 levels, and 513 is the smallest nesting that passes it. The count covers
    // the opening tag only, although the matching end tag is removed too, as the two counts of 512
    // below show.
    EXPECT_EQ(bounded.droppedTags, 1u);
    EXPECT_EQ(QString::fromUtf8(bounded.html).count(QStringLiteral("<div>")), 512);
    EXPECT_EQ(QString::fromUtf8(bounded.html).count(QStringLiteral("</div>")), 512);
    EXPECT_TRUE(bounded.html.contains("바닥"));
    const ParsedHtmlFragment parsed(html);
    EXPECT_EQ(htmlPlainText(parsed.root()), QStringLiteral("바닥"));

    // A script nested too deep takes its content along; one within the bound is the parser's.
    const QString deepScript =
        repeat(QStringLiteral("<b>"), 600) + QStringLiteral("<script>var secret = 1;</script>끝");
    // The script sits at level 601. If only its tags were dropped, the code between them would
    // turn into visible body text, so the content has to go with them.
    const HtmlPrescan scripted = prescanHtml(deepScript.toUtf8());
    EXPECT_FALSE(scripted.html.contains("secret"));
    EXPECT_TRUE(scripted.html.contains("끝"));
    // Text that looks like tags inside a raw-text element is not counted as nesting.
    const QString rawTags = QStringLiteral("<style>") + repeat(QStringLiteral("<div>"), 1000) + QStringLiteral("</style><p>x</p>");
    // 1000 tag-like strings exceed the bound, so a scan that took a style sheet's content for
    // markup would report drops here.
    EXPECT_EQ(prescanHtml(rawTags.toUtf8()).droppedTags, 0u);
}

// Each case repeats its elements 2000 times, far past the nesting bound, yet stays a few levels
// deep: a new li, tr, td or p closes the one before it, br, img and hr never hold content, and
// comments hold no tags. A scan that only counted opening tags would start dropping at the 513th.
TEST(HtmlPrescan, ImpliedEndsAndVoidElementsDoNotCountAsNesting) {
    const QString cases[] = {
        QStringLiteral("<ul>") + repeat(QStringLiteral("<li>항목"), 2000) + QStringLiteral("</ul>"),
        QStringLiteral("<table>") + repeat(QStringLiteral("<tr><td>a<td>b"), 2000) + QStringLiteral("</table>"),
        repeat(QStringLiteral("<p>문단"), 2000),
        repeat(QStringLiteral("<br><img src=x><hr>"), 2000),
        repeat(QStringLiteral("<!-- <div> -->"), 2000),
    };
    // The message keeps only the first 40 characters, since the inputs run to thousands.
    for (const QString& html : cases) EXPECT_EQ(prescanHtml(html.toUtf8()).droppedTags, 0u) << html.left(40).toStdString();
}

TEST(HtmlPrescan, AnElementKeepsItsFirst256Attributes) {
    // a0 to a255 use up all 256 places, so src and data-src become attributes 257 and 258 and are
    // the two reported as dropped.
    QString tag = QStringLiteral("<img");
    for (int i = 0; i < 256; ++i) tag += QStringLiteral(" a%1=\"v\"").arg(i);
    tag += QStringLiteral(" src=\"data:,\" data-src=\"https://x.example/p.png\">");
    const HtmlPrescan bounded = prescanHtml(tag.toUtf8());
    EXPECT_EQ(bounded.droppedAttributes, 2u);
    EXPECT_TRUE(bounded.html.contains("a255="));
    // "src=" is also the end of "data-src=", so this one check covers both attributes.
    EXPECT_FALSE(bounded.html.contains("src="));
    // The 257th attribute is gone for the renderer too.
    const HtmlRenderTree tree = treeOf(tag);
    // The element itself survives and is still counted as a picture; only its sources are lost,
    // and with them the reason for the outside-pictures banner.
    ASSERT_EQ(tree.images, 1);
    EXPECT_FALSE(tree.hasRemoteImages);
}

TEST(HtmlPrescan, ALongBodyIsCutBeforeItsLastTagWithTheNotice) {
    // With N as the bound, the prefix ends at N - 8 and the whole body is N + 3 bytes long. The
    // closing "</b>" starts at N - 2 and ends past N, so a plain cut at N would leave a dangling
    // "</".
    QByteArray body = "<p>";
    body += QByteArray(kMaxHtmlBytes - 3 - 8, 'x');
    body += "<b>cut</b>";  // the "<" of "<b>" sits below the bound, its end above it
    body += QByteArray(1, 'y');
    ASSERT_GT(body.size(), kMaxHtmlBytes);
    const HtmlPrescan bounded = prescanHtml(body);
    EXPECT_TRUE(bounded.cut);
    EXPECT_FALSE(bounded.html.contains("cut</b>"));
    // The notice comes last and in a paragraph of its own, so it is not swallowed by the half tag
    // at the cut.
    EXPECT_TRUE(bounded.html.endsWith(QByteArray("<p>") + htmlCutNotice().toUtf8() + "</p>"));
    // Exactly at the bound nothing is cut.
    const QByteArray edge = QByteArray(kMaxHtmlBytes, 'z');
    // The bound is inclusive: N bytes pass whole, N + 1 are cut.
    EXPECT_FALSE(prescanHtml(edge).cut);
    EXPECT_TRUE(prescanHtml(edge + 'z').cut);
    // A cut inside a script still shows the notice.
    const QByteArray script = "<script>" + QByteArray(kMaxHtmlBytes, 'q');
    // The cut leaves the script without an end tag. A notice simply appended would be read as more
    // script and never shown, so the text being exactly the notice proves that it landed outside.
    const ParsedHtmlFragment parsed(script);
    EXPECT_TRUE(parsed.cut());
    EXPECT_EQ(htmlPlainText(parsed.root()), htmlCutNotice());
}

TEST(HtmlParser, TheTwoInputsTheParserWasMendedForParse) {
    // Past the last code point: refused as a character, never an overflow.
    EXPECT_EQ(htmlBodyText(QStringLiteral("&#11111111111;")), QString(QChar(0xFFFD)));
    // Ten hex digits need 37 bits, so the value does not fit in 32. The missing semicolon must not
    // change the outcome either.
    EXPECT_EQ(htmlBodyText(QStringLiteral("&#x1111111111")), QString(QChar(0xFFFD)));
    // This one does fit in 32 bits but lies far beyond U+10FFFF (1114111), so a check for overflow
    // alone would let it through.
    EXPECT_EQ(htmlBodyText(QStringLiteral("&#1111111111")), QString(QChar(0xFFFD)));
    // Everything from "</b" to the ">" is a single end tag whose attributes contain "<" and "&",
    // so X is the only text left.
    EXPECT_EQ(htmlBodyText(QStringLiteral("<!DOCTYPE html></b test<b &=&amp>X")), QStringLiteral("X"));
}

// ---- the tag rules ----------------------------------------------------------------------------

TEST(HtmlRenderTree, TheTagRules) {
    // Both sides are UTF-8 literals; the tree side is written in the form that describe()
    // produces.
    struct Case {
        const char* html;
        const char* tree;
    };
    // Some rows pin limits rather than looks. A start that is no number falls back to 1, a
    // negative one is kept, and the item after 2147483647 is numbered 2147483648, so markers must
    // not wrap at 32 bits. An anchor without href is styled as a link but takes no index, which is
    // why the one after it is a1. A javascript address still gets an index here; whether a link
    // opens is decided later, by the view. A caption without rows gives an empty block.
    const Case cases[] = {
        {"", ""},
        {"한 줄<br>두 줄", "P(\"한 줄\" \"\n\" \"두 줄\")"},
        {"<p>a</p><br><p>b</p>", "S_8{P(\"a\")} S_8{P(\"b\")}"},
        {"a&nbsp;&nbsp; &nbsp;b", "P(\"a b\")"},
        {" 앞뒤 ", "P(\" 앞뒤 \")"},
        {"<pre>  x\n  y<a href=\"https://e\">  l  i  </a></pre>", "PRE{P(c13\"  x\n  y\" a0[uca13\" l i \"])}"},
        {"<ol start=3><li>a<li>b</ol><ol start=x><li>c</ol>", "L{3.{P(\"a\")} 4.{P(\"b\")}} L{1.{P(\"c\")}}"},
        {"<ol start=-2><li>a</ol><ol start=2147483647><li>a<li>b</ol>", "L{-2.{P(\"a\")}} L{2147483647.{P(\"a\")} 2147483648.{P(\"b\")}}"},
        {"<ul><img src=\"/p\"><b>굵게</b></ul>", "L{S{} S{P(\"굵게\")}}"},
        {"<ul><li>a</li><ul><li>b</li></ul></ul>", "L{•{P(\"a\")} L{•{P(\"b\")}}}"},
        {"<u><s>x</s></u><s><mark>y</mark></s>", "P(s\"x\" usm\"y\")"},
        {"<b>a<div>b</div></b>", "P(b\"a\" b\"b\")"},
        {"<table><tr><td>1<td>2<td>3<tr><td>4</table>", "T3[P(\"1\")|P(\"2\")|P(\"3\")][P(\"4\")|-|-]"},
        {"<table><caption>제목</caption></table>", "E"},
        {"<table><caption>제목</caption><tr><th>h</th></tr></table>", "T1cap{S{P(b\"제목\")}}[P(b\"h\")]"},
        {"<a href=\"javascript:x()\">x</a><a>y</a><a href=\"https://e\">z</a>", "P(a0[ua\"x\"] ua\"y\" a1[ua\"z\"])"},
        {"<script>s</script><style>t</style><title>u</title><noscript>v</noscript><template>w</template>"
         "<textarea>x</textarea>보임",
         "P(\"보임\")"},
        {"<h1>큰</h1><h6>작은</h6>", "S^6_6{P(b24\"큰\")} S^6_6{P(b14\"작은\")}"},
        {"<blockquote>인용</blockquote><hr>", "Q{P(q\"인용\")} HR"},
        {"<dl><dt>용어</dt><dd>뜻</dd></dl>", "S{S{P(b\"용어\")} S_4>20{P(\"뜻\")}}"},
        {"<small>작게</small><code>f()</code>", "P(11.2\"작게\" c\"f()\")"},
        {"<img src=\"/a\" width=120><img width=120px alt=x>", "P(img0 img1)"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the html is printed to tell which
    // row failed.
    for (const Case& c : cases) EXPECT_EQ(rendered(QString::fromUtf8(c.html)), QString::fromUtf8(c.tree)) << c.html;
}

TEST(HtmlRenderTree, ImageInputsAndCounters) {
    const HtmlRenderTree tree = treeOf(QStringLiteral("<img src=\"/a\" width=120 alt=\"그림\"><img width=\"120px\" data-src=\"https://x/p.png\">"));
    ASSERT_EQ(tree.blocks.size(), 1u);
    const auto& pieces = tree.blocks[0].pieces;
    ASSERT_EQ(pieces.size(), 2u);
    // A plain number is taken as the width.
    EXPECT_EQ(pieces[0].width, std::optional<double>(120));
    EXPECT_EQ(pieces[0].alt, QStringLiteral("그림"));
    // "120px" is not a plain number, so it counts as no width at all and is not read as 120.
    EXPECT_EQ(pieces[1].width, std::nullopt);
    EXPECT_EQ(pieces[1].dataSrc, QStringLiteral("https://x/p.png"));
    EXPECT_TRUE(tree.hasRemoteImages);
    // An image with data-src inside noscript raises the banner though it is never rendered.
    const HtmlRenderTree hidden = treeOf(QStringLiteral("<noscript><img data-src=\"https://x/p.png\"></noscript>"));
    // The two fields answer different questions: the counter covers pictures that get a place in
    // the tree, the flag any data-src found in the html.
    EXPECT_EQ(hidden.images, 0);
    EXPECT_TRUE(hidden.hasRemoteImages);
}

TEST(HtmlRenderTree, DeepNestingFallsBackToPlainTextAndCountsNothingInside) {
    // 70 levels are well within the pre-scan's 512 but past the render tree's own, lower depth
    // guard. From there on the content is reduced to text, so the link and the picture inside must
    // not take numbers for which no element exists.
    const QString html = repeat(QStringLiteral("<div>"), 70) + QStringLiteral("<a href=\"https://e\">깊은</a> 글<img src=\"/p\">") +
                         repeat(QStringLiteral("</div>"), 70);
    const HtmlRenderTree tree = treeOf(html);
    EXPECT_EQ(tree.images, 0);
    EXPECT_EQ(tree.links, 0);
    // The link's text and the words after it run together in one unstyled paragraph. The message
    // shows the end of the description, because the start is only nested stacks.
    EXPECT_TRUE(describe(tree.blocks).contains(QStringLiteral("P(\"깊은 글\")"))) << describe(tree.blocks).right(80).toStdString();
    // The pre-scan's bound and then the depth guard: 100,000 nested elements render.
    const QString deep = repeat(QStringLiteral("<div><span>"), 50000) + QStringLiteral("끝");
    // describe() itself recurses once per level, so it too depends on the tree staying shallow.
    EXPECT_TRUE(describe(treeOf(deep).blocks).contains(QStringLiteral("끝")));
}

TEST(HtmlRenderTree, BodyTextKeepsTheReadersLinesAndDropsStyles) {
    // Each paragraph becomes a line, with one newline between them and none at the end.
    EXPECT_EQ(htmlBodyText(QStringLiteral("<p>one</p><p>two</p>")), QStringLiteral("one\ntwo"));
    // A quoted HTML-only mail does not carry its style sheet into the reply.
    EXPECT_EQ(htmlBodyText(QStringLiteral("<style>p { color: red }</style><p>본문</p>")), QStringLiteral("본문"));
    // The script's content is dropped, and the two blanks after it collapse into one.
    EXPECT_EQ(htmlPlainTextOf(ParsedHtmlFragment(QStringLiteral("a<script>x</script>  b")).root()), QStringLiteral("a b"));
}

// ---- picture checks -----------------------------------------------------------------------------

TEST(HtmlImage, DataUrisAreStrictBase64) {
    const QByteArray picture = png(2, 2);
    // The bytes must come back unchanged, since the header check and the decoder work on them
    // next.
    EXPECT_EQ(decodeDataUri(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64())), picture);
    // The media type may be missing, and the URL-safe alphabet is accepted: these two bytes encode
    // as "-_8=", where the standard alphabet would write "+/8=".
    EXPECT_EQ(decodeDataUri(QStringLiteral("data:,") + QString::fromLatin1(QByteArray("\xfb\xff").toBase64(QByteArray::Base64UrlEncoding))),
              QByteArray("\xfb\xff"));
    // A string without any "data:" prefix is read as bare base64.
    EXPECT_EQ(decodeDataUri(QStringLiteral("aGk=")), QByteArray("hi"));
    // An empty payload is valid and gives no bytes; refusing it is left to the header check.
    EXPECT_EQ(decodeDataUri(QStringLiteral("data:,")), QByteArray());
    // One fault each: missing padding, a blank inside, a trailing newline, too much padding,
    // padding in the middle, characters outside the alphabet, and data after the padding.
    // QByteArray::fromBase64 skips illegal characters by default, so decoding without strict
    // options would accept several of these.
    for (const char* bad : {"data:,aGk", "data:,aG k=", "data:,aGk=\n", "data:,a===", "data:,aG=k", "data:,<svg/>", "data:,aGk=aGk="})
        EXPECT_THROW(decodeDataUri(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

TEST(HtmlImage, TheHeaderDecidesBeforeAnyDecoding) {
    // The refusal is the exact sentence shown to the reader, so the cases also tell "too large"
    // from "not a picture we show".
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal;  // null: passes
    };
    // The area decides: 6000 x 6000 is 36,000,000 pixels and passes, 8000 x 6000 is 48,000,000 and
    // does not. 40,000,001 x 1 shows that a thin strip is measured the same way. For the
    // 0xFFFFFFFF square a 32-bit product would wrap around to 1 and pass, so the multiplication
    // needs a wider type.
    const Case cases[] = {
        {"6000 x 6000", pngHeader(6000, 6000), nullptr},
        {"8000 x 6000", pngHeader(8000, 6000), "그림이 너무 커서 표시하지 않았습니다"},
        {"40,000,001 x 1", pngHeader(40000001, 1), "그림이 너무 커서 표시하지 않았습니다"},
        {"0xFFFFFFFF square", pngHeader(0xFFFFFFFF, 0xFFFFFFFF), "그림이 너무 커서 표시하지 않았습니다"},
        {"zero width", pngHeader(0, 10), "표시할 수 없는 그림 형식입니다"},
        {"an SVG", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), "표시할 수 없는 그림 형식입니다"},
        {"cut", pngHeader(10, 10).left(20), "표시할 수 없는 그림 형식입니다"},
    };
    for (const Case& c : cases) {
        if (!c.refusal) {
            // On success the same bytes come back, so the call can stand in the middle of a
            // loading chain.
            EXPECT_EQ(checkImageHeader(c.bytes), c.bytes) << c.name;
            continue;
        }
        try {
            checkImageHeader(c.bytes);
            // Reached only when the call above did not throw. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << c.name << " passed";
        } catch (const ImageRefused& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal)) << c.name;
        }
    }
    // The side is 2048 times the screen's scale, rounded up: 1.25 gives 2560, and 1.0003 gives
    // 2048.6, hence 2049.
    EXPECT_EQ(htmlImageTargetSide(1.0), 2048);
    EXPECT_EQ(htmlImageTargetSide(1.25), 2560);
    EXPECT_EQ(htmlImageTargetSide(1.0003), 2049);
}

TEST(HtmlImage, InlinePathsAreRebuiltFromCheckedParts) {
    struct Case {
        const char* src;
        const char* path;  // null: refused
    };
    // "%31" decodes to "1" and comes back as a plain digit, which shows that the path is put
    // together anew and not passed through. Limits are tested on both sides: a mail number of ten
    // digits passes and eleven fail, ten part numbers pass and eleven fail. Zero and leading zeros
    // are refused. "%0A" is a newline at the end, which a "$" in a pattern may overlook, and
    // "%E2%91%A0" is a circled 1, not an ASCII digit.
    const Case cases[] = {
        {"/api/mail/attachments/inbox/42/1.2", "/api/mail/attachments/inbox/42/1.2"},
        {"/api/mail/attachments/trash/9999999999/1.2.3.4.5.6.7.8.9.10", "/api/mail/attachments/trash/9999999999/1.2.3.4.5.6.7.8.9.10"},
        {"/api/mail/attachments/sent/1/%31.2", "/api/mail/attachments/sent/1/1.2"},
        {"https://evil.example/api/mail/attachments/inbox/42/1.2", nullptr},
        {"//evil.example/api/mail/attachments/inbox/42/1.2", nullptr},
        {"/api/mail/attachments/inbox/42/1.2?x=1", nullptr},
        {"/api/mail/attachments/inbox/42/1.2/", nullptr},
        {"/api/mail/attachments/drafts/42/1.2", nullptr},
        {"/api/mail/attachments/inbox/0/1.2", nullptr},
        {"/api/mail/attachments/inbox/042/1.2", nullptr},
        {"/api/mail/attachments/inbox/42/1.2.3.4.5.6.7.8.9.10.11", nullptr},
        {"/api/mail/attachments/inbox/42/12345", nullptr},
        {"/api/mail/attachments/inbox/42/1.2%0A", nullptr},
        {"/api/mail/attachments/inbox/42/%2", nullptr},
        {"/api/mail/attachments/inbox/42/%E2%91%A0", nullptr},
        {"/api/mail/attachments/inbox/12345678901/1", nullptr},
        {"api/mail/attachments/inbox/42/1.2", nullptr},
        {"/api/mail/attachments/inbox/../42/1.2", nullptr},
        {"/api/files/f1", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = mailInlineImagePath(QString::fromUtf8(c.src));
        if (c.path) EXPECT_EQ(path, std::optional<QString>(QString::fromUtf8(c.path))) << c.src;
        else EXPECT_EQ(path, std::nullopt) << c.src;
    }
    EXPECT_EQ(mailAttachmentPath(MailFolderKind::flagged, 7, QStringLiteral("1.2")), QStringLiteral("/api/mail/attachments/flagged/7/1.2"));
    // A refused source asks nothing, not even for a file service.
    try {
        // The source differs from an accepted one only by its trailing slash. With a null service,
        // the refusal has to come before the service is first used.
        test::await(fetchMailInlineImage(nullptr, QStringLiteral("/api/mail/attachments/inbox/42/1.2/")));
        ADD_FAILURE() << "no refusal";
    } catch (const MailInlineImageRefused& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("메일 본문 그림이 아닙니다"));
    }
}

// ---- the view ---------------------------------------------------------------------------------

namespace {

// Plays both picture sources and records what is asked of them, in order. The loaders hold a
// pointer to this object, so it must outlive the view; the tests declare it first for that reason.
// Bytes are looked up when a loader runs, not when the settings are made.
struct Fetches {
    QStringList own, remote;
    std::map<QString, QByteArray> bytes;
    HtmlBodySettings settings(const QString& html, bool withRemote = true) {
        HtmlBodySettings s;
        s.html = html;
        // The address is taken by value, so it lives in the coroutine's own frame and does not
        // depend on the caller's string.
        s.ownImages = [this](QString src) -> QCoro::Task<QByteArray> {
            own << src;
            auto it = bytes.find(src);
            // An address without bytes acts like a server that cannot be reached; its message is
            // the one expected in the error placeholder.
            if (it == bytes.end()) throw ApiError::network();
            co_return it->second;
        };
        // Without this the settings carry no way to fetch outside pictures, which is a case of its
        // own in the view.
        if (withRemote)
            s.remoteImages = HtmlImageLoader([this](QString address) -> QCoro::Task<QByteArray> {
                remote << address;
                auto it = bytes.find(address);
                // Deliberately not an ApiError: the view must show its own general sentence for
                // outside pictures, whatever the loader throws.
                if (it == bytes.end()) throw std::runtime_error("unreachable");
                co_return it->second;
            });
        return s;
    }
};

// Runs the loop until the body is shown, and not a turn further.
void untilShown(HtmlBodyView& view) {
    // If the body is already shown, the callback may never come, and the loop would run until the
    // timer ends it.
    if (!view.ready()) {
        QEventLoop loop;
        view.onShown = [&] { loop.quit(); };
        // Keeps a body that never appears from hanging the run. The loop is the timer's context
        // object, so a timer still pending when the loop is destroyed does not fire into it.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        // The callback refers to the local loop and must be gone before that loop is.
        view.onShown = nullptr;
    }
    // ASSERT leaves only this helper, not the test that called it, so the calling test continues
    // after a failure.
    ASSERT_TRUE(view.ready());
}

// Lets the pictures' loads and decodes run.
void settle() {
    // Many short turns instead of one long one, 100 ms in all, because a load, its decode and the
    // update that follows are queued one after another. It waits for no condition.
    for (int i = 0; i < 20; ++i) test::pump(std::chrono::milliseconds(5));
}

// "none" means there is no such picture, while a lone ":" means the element exists but has neither
// key nor text.
QString keyOf(const HtmlBodyView& view, int n) {
    const HtmlImageElement* e = view.image(n);
    return e ? e->key() + QLatin1Char(':') + e->text() : QStringLiteral("none");
}

}  // namespace

TEST(HtmlBodyView, PicturesByKindWithTheirPlaceholders) {
    Fetches f;
    const QByteArray picture = png(300, 200);
    f.bytes[QStringLiteral("/api/mail/attachments/inbox/42/1.2")] = picture;
    f.bytes[QStringLiteral("/svg")] = QByteArray("<svg/>");
    f.bytes[QStringLiteral("https://x.example/p.png")] = picture;
    // Pictures are numbered 0 to 7 in this order. The second has a newline inside its base64,
    // which the strict decoder rejects. A src holding only a blank counts as missing, so data-src
    // is used. The alt " 로고 " is trimmed, and one made of blanks gives way to the standard label.
    const QString html = QStringLiteral(
        "<img src=\"data:image/png;base64,%1\">"
        "<img src=\"data:image/png;base64,%2\">"
        "<img src=\"/api/mail/attachments/inbox/42/1.2\" width=120>"
        "<img src=\"/svg\">"
        "<img src=\"/missing\">"
        "<img src=\" \" data-src=\"https://x.example/p.png\" alt=\" 로고 \">"
        "<img data-src=\"https://x.example/gone.png\" alt=\"  \">"
        "<img>")
                             .arg(QString::fromLatin1(picture.toBase64()),
                                  QString::fromLatin1(picture.toBase64()).insert(8, QLatin1Char('\n')));
    HtmlBodyView view(f.settings(html));
    view.resize(720, 400);
    untilShown(view);
    // Nothing is asked before the next loop turn.
    EXPECT_TRUE(f.own.isEmpty());
    settle();
    EXPECT_EQ(keyOf(view, 0), QStringLiteral("html-img-0:"));
    EXPECT_EQ(keyOf(view, 1), QStringLiteral("html-img-error-1:그림을 표시할 수 없습니다"));
    EXPECT_EQ(keyOf(view, 2), QStringLiteral("html-img-2:"));
    EXPECT_EQ(keyOf(view, 3), QStringLiteral("html-img-refused-3:표시할 수 없는 그림 형식입니다"));
    // Bytes that arrived but are no picture give "refused"; a load that failed gives "error". The
    // two keys must stay apart.
    EXPECT_EQ(keyOf(view, 4), QStringLiteral("html-img-error-4:서버에 연결할 수 없습니다"));
    EXPECT_EQ(keyOf(view, 5), QStringLiteral("html-img-blocked-5:로고"));
    EXPECT_EQ(keyOf(view, 6), QStringLiteral("html-img-blocked-6:외부 이미지"));
    EXPECT_EQ(keyOf(view, 7), QStringLiteral(":"));
    // No outside address may be contacted before the reader asks for it, since the request alone
    // tells the sender that the mail was opened.
    EXPECT_TRUE(f.remote.isEmpty());
    EXPECT_EQ(view.image(2)->width(), std::optional<double>(120));

    // "이미지 보기": the banner goes and the outside pictures load.
    auto* band = view.findChild<QWidget*>(QStringLiteral("html-remote-images"));
    // The same pointer is used again after setSettings below, so the view has to hide and show one
    // banner and not build a new one.
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->isHidden());
    view.findChild<QAbstractButton*>(QStringLiteral("html-show-images"))->click();
    EXPECT_TRUE(band->isHidden());
    settle();
    EXPECT_EQ(keyOf(view, 5), QStringLiteral("html-img-5:"));
    EXPECT_EQ(keyOf(view, 6), QStringLiteral("html-img-unavailable-6:외부 이미지를 불러올 수 없습니다"));
    // Each outside picture is asked for once, in document order, including the one that fails.
    EXPECT_EQ(f.remote, (QStringList{QStringLiteral("https://x.example/p.png"), QStringLiteral("https://x.example/gone.png")}));
    // The server pictures were not asked again by the new choice.
    EXPECT_EQ(f.own.count(QStringLiteral("/api/mail/attachments/inbox/42/1.2")), 1);

    // A new html hides outside pictures again.
    view.setSettings(f.settings(QStringLiteral("<img data-src=\"https://x.example/p.png\">")));
    untilShown(view);
    EXPECT_FALSE(band->isHidden());
    EXPECT_EQ(keyOf(view, 0), QStringLiteral("html-img-blocked-0:외부 이미지"));
}

TEST(HtmlBodyView, WithoutARemoteFetcherOutsidePicturesAreUnavailable) {
    Fetches f;
    HtmlBodyView view(f.settings(QStringLiteral("<img data-src=\"https://x.example/p.png\">"), false));
    untilShown(view);
    // The reader's consent alone is not enough: with no fetcher the placeholder changes from
    // blocked to unavailable and does not stay waiting.
    view.showRemoteImages();
    settle();
    EXPECT_EQ(keyOf(view, 0), QStringLiteral("html-img-unavailable-0:외부 이미지를 불러올 수 없습니다"));
}

TEST(HtmlBodyView, ATreeForAReplacedHtmlIsDropped) {
    Fetches f;
    // 20,000 paragraphs keep the first body busy long enough for the second one to arrive while it
    // is still being worked on.
    HtmlBodyView view(f.settings(repeat(QStringLiteral("<p>첫 본문</p>"), 20000)));
    view.setSettings(f.settings(QStringLiteral("<p>둘째</p>")));
    untilShown(view);
    // Gives the first body's late result time to arrive; without this wait, a wrong replacement
    // could happen after the checks and go unnoticed.
    settle();
    EXPECT_EQ(view.text(), QStringLiteral("둘째"));
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("둘째"));
}

TEST(HtmlBodyView, LinksOpenByTheirSchemesAndAMailtoKeepsFourFields) {
    std::vector<QUrl> opened;
    bool answer = true;
    std::vector<QString> snacks;
    // The presenter is shared by the whole program and this one refers to a local list, so the old
    // one is kept and put back at the end.
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& m) { snacks.push_back(m); });
    Fetches f;
    HtmlBodySettings s = f.settings(QStringLiteral(
        "<a href=\"HTTPS://example.com/a\">1</a><a href=\"/relative\">2</a><a href=\"javascript:alert(1)\">3</a>"
        "<a href=\"mailto:a@example.com?subject=hi&attach=/etc/passwd&bcc=x@example.com&body=b&cc=c@example.com\">4</a>"
        "<a href=\"tel:+82-2-1234\">5</a><a>6</a>"));
    // The return value says whether the desktop took the link; the flag lets the test switch to a
    // refusal halfway through.
    s.openLink = [&](const QUrl& url) {
        opened.push_back(url);
        return answer;
    };
    // The view is a child of the window, which deletes it. The window is declared after everything
    // the callbacks refer to and so is destroyed before it.
    QWidget window;
    auto* view = new HtmlBodyView(std::move(s), &window);
    untilShown(*view);
    // Six anchors but five links: the last has no href and gets no number.
    ASSERT_EQ(view->linkCount(), 5);
    view->activateLink(0);
    view->activateLink(1);
    view->activateLink(2);
    // Three activations, one opening. The upper-case HTTPS is accepted because schemes ignore
    // case; the relative and the javascript address never reach the callback, and they raise no
    // message either.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].host(), QStringLiteral("example.com"));
    view->activateLink(3);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[1].path(), QStringLiteral("a@example.com"));
    // The address is rebuilt from known fields, so an attachment path or a hidden recipient that
    // the sender put into the link does not reach the mail program.
    const QUrlQuery query(opened[1]);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject")), QStringLiteral("hi"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body")), QStringLiteral("b"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc")), QStringLiteral("c@example.com"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("attach")));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("bcc")));
    EXPECT_TRUE(snacks.empty());
    answer = false;  // the desktop refuses (as it does for tel)
    view->activateLink(4);
    EXPECT_EQ(snacks, (std::vector<QString>{QStringLiteral("링크를 열 수 없습니다")}));
    setSnackPresenter(old);
}

TEST(HtmlBodyView, OneSelectableDocumentWithInlineObjects) {
    Fetches f;
    HtmlBodyView view(f.settings(QStringLiteral("<p>가 <a href=\"https://e\">링크</a></p><table><tr><td>칸</td></tr></table><img src=\"/x\">")));
    view.resize(390, 300);
    untilShown(view);
    const QString text = view.document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("가 링크"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("칸")));
    // Objects such as pictures stand in the text as U+FFFC, one character each, which keeps them
    // part of the same selectable document.
    EXPECT_TRUE(text.contains(QChar::ObjectReplacementCharacter));
    EXPECT_GT(view.heightForWidth(390), 0);
}

namespace {

// Until the newest layout has arrived.
void untilLaidOut(HtmlBodyView& view) {
    // Stops as soon as nothing is pending and gives up after 400 turns of 5 ms, two seconds in
    // all.
    for (int i = 0; i < 400 && view.layoutPending(); ++i) test::pump(std::chrono::milliseconds(5));
    ASSERT_FALSE(view.layoutPending());
}

// Only newlines separate, and blank lines are ignored. Cells divided by a mere blank or tab would
// stay on one line and fail the comparison, while extra empty lines do no harm.
QStringList linesOf(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

}  // namespace

TEST(HtmlBodyView, TableCellsWrittenTogetherStaySeparate) {
    Fetches f;
    const QString table = QStringLiteral("<table><tr><td>가</td><td>나</td><td>다</td></tr><tr><th>라</th><td><b>마</b></td></tr></table>");
    const QStringList cells{QStringLiteral("가"), QStringLiteral("나"), QStringLiteral("다"), QStringLiteral("라"), QStringLiteral("마")};
    // At the top, inside two quotes, and inside tables deeper than the view draws boxes.
    const QStringList bodies{table, QStringLiteral("<blockquote><blockquote>%1</blockquote></blockquote>").arg(table),
                             QStringLiteral("<table><tr><td><table><tr><td>%1</td></tr></table></td></tr></table>").arg(table)};
    for (const QString& html : bodies) {
        HtmlBodyView view(f.settings(html));
        view.resize(600, 300);
        untilShown(view);
        EXPECT_EQ(linesOf(view.document()->toPlainText()), cells) << html.toStdString();
        view.selectAll();
        // QTextCursor puts U+2029 between blocks, so this holds only if the view hands out real
        // newlines when text is copied.
        EXPECT_EQ(linesOf(view.selectedText()), cells) << html.toStdString();
        // Compared without trimming: exactly one newline between cells, also from one row to the
        // next.
        EXPECT_EQ(view.text(), cells.join(QLatin1Char('\n'))) << html.toStdString();
    }
}

TEST(HtmlBodyView, ANewWidthIsLaidOutOffTheLoopWhileTheOldLayoutStaysShown) {
    Fetches f;
    HtmlBodyView view(f.settings(repeat(QStringLiteral("<p>한 문단의 글이 줄을 넘겨 길게 이어집니다. 다음 문장도 이어집니다.</p>"), 300)));
    view.resize(720, 400);
    view.show();
    untilShown(view);
    untilLaidOut(view);
    ASSERT_EQ(view.layoutWidth(), 720);
    EXPECT_EQ(view.document()->textWidth(), 720);
    const double wide = view.document()->size().height();
    view.selectAll();
    const QString selected = view.selectedText();
    // Kept to tell by identity whether the shown document has been exchanged.
    QTextDocument* shown = view.document();
    // Two widths in a row: the loop lays nothing out, and the newest width wins.
    view.resize(500, 400);
    view.resize(390, 400);
    // No event loop turn lies between the resizes and these checks, so anything already changed
    // here would have been laid out inside resize itself.
    EXPECT_EQ(view.document(), shown);
    EXPECT_EQ(view.layoutWidth(), 720);
    EXPECT_TRUE(view.layoutPending());
    untilLaidOut(view);
    // 500 was asked for first; its result must not be shown in place of, or after, the one for
    // 390.
    EXPECT_EQ(view.layoutWidth(), 390);
    EXPECT_EQ(view.document()->textWidth(), 390);
    // The same text in a narrower column needs more lines, which shows that the layout was really
    // redone.
    EXPECT_GT(view.document()->size().height(), wide);
    // The height is rounded up, since rounding down would clip the last line by a fraction of a
    // pixel.
    EXPECT_EQ(view.heightForWidth(390), int(std::ceil(view.document()->size().height())));
    // The same text laid out again keeps its selection.
    EXPECT_EQ(view.selectedText(), selected);
}

TEST(HtmlBodyView, AnArrivingPictureTakesItsSizeInTheNextLayout) {
    Fetches f;
    f.bytes[QStringLiteral("/api/mail/attachments/inbox/42/1.2")] = png(300, 400);
    f.bytes[QStringLiteral("/api/mail/attachments/inbox/42/1.3")] = png(200, 100);
    HtmlBodyView view(f.settings(QStringLiteral("<p>위</p><img src=\"/api/mail/attachments/inbox/42/1.2\">"
                                                "<img src=\"/api/mail/attachments/inbox/42/1.3\"><p>아래</p>")));
    view.resize(720, 400);
    untilShown(view);
    // Shown with the spinners' room.
    const double waiting = view.document()->size().height();
    EXPECT_LT(waiting, 200);
    settle();
    untilLaidOut(view);
    EXPECT_EQ(keyOf(view, 0), QStringLiteral("html-img-0:"));
    EXPECT_EQ(keyOf(view, 1), QStringLiteral("html-img-1:"));
    // Only the taller picture, 300 x 400, is counted, so at least 352 more is required. At a width
    // of 720 both pictures fit on one line, so the second need not add any height.
    EXPECT_GE(view.document()->size().height(), waiting + 400 - 48);
}

TEST(HtmlBodyView, AVeryLongParagraphContinuesInBlocksOfBoundedLength) {
    Fetches f;
    // With spaces, and without any (pairs of surrogates are never split).
    const QString words = repeat(QStringLiteral("가나다 라마 "), 2000);
    const QString smiles = repeat(QString::fromUtf8("😀"), 5000);
    for (const QString& text : {words, smiles}) {
        HtmlBodyView view(f.settings(QStringLiteral("<p><b>") + text + QStringLiteral("</b></p>")));
        view.resize(600, 300);
        untilShown(view);
        QTextDocument* doc = view.document();
        EXPECT_GT(doc->blockCount(), 2);
        // The blocks are joined with nothing between them, so a blank lost at a break would glue
        // two words together and show up in the comparison.
        QString joined;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // QTextBlock::length() counts the block's separator, which is not part of the text.
            EXPECT_LE(b.length() - 1, 4000);
            EXPECT_FALSE(b.text().isEmpty());
            // A block ending in a high surrogate would have its other half at the start of the
            // next one, and neither half could be drawn.
            EXPECT_FALSE(b.text().back().isHighSurrogate());
            joined += b.text();
        }
        // Nothing lost or doubled (compared whole, printed short).
        EXPECT_TRUE(joined.simplified() == text.simplified()) << joined.size() << " of " << text.size();
    }
}
