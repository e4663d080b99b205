// The mail body's parse step: elements in document order and on demand, lazy images, the image
// source kinds and the reload rule, and the view state's choice across bodies.

#include <gtest/gtest.h>

#include <QStringList>

#include "mail/html/html_prescan.h"
#include "mail/html/mail_html.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// Writes each element as its tag, with # and its id when it has one. The default of -1 never
// counts down and walks to the end, 0 returns an empty list without a step, and a positive number
// stops after that many elements.
QStringList tagsInOrder(const QString& html, int atMost = -1) {
    // Owns the nodes that the walk hands out, so it has to stay alive until the loop ends. The
    // list holds copies of the text only.
    ParsedHtmlFragment parsed(html);
    HtmlElementsInOrder walk = htmlElementsInOrder(parsed.root());
    QStringList out;
    while (atMost != 0) {
        const HtmlNode* n = walk.next();
        if (!n) break;
        const QString id = htmlAttribute(n, "id").value_or(QString());
        out << (id.isEmpty() ? htmlTagName(n) : htmlTagName(n) + QLatin1Char('#') + id);
        if (atMost > 0) --atMost;
    }
    return out;
}

}  // namespace

// The ids run from a to i in document order, so a misplaced element shows at once. The text and
// the comment in the body must not appear in the list, while the unknown x-card tag counts as an
// element like the others.
TEST(MailHtml, ElementsComeInDocumentOrderEachBeforeItsDescendants) {
    const QString html = QStringLiteral(
        "<div id=a>text<p id=b><b id=c>x</b><!-- note --><i id=d></i></p><span id=e></span></div>"
        "<table id=f><tr id=g><td id=h>1</td></tr></table>tail<x-card id=i></x-card>");
    // The parser puts the fragment's nodes into an html element, and a table gets its tbody.
    EXPECT_EQ(tagsInOrder(html), (QStringList{QStringLiteral("html"), QStringLiteral("div#a"), QStringLiteral("p#b"),
                                              QStringLiteral("b#c"), QStringLiteral("i#d"), QStringLiteral("span#e"),
                                              QStringLiteral("table#f"), QStringLiteral("tbody"), QStringLiteral("tr#g"),
                                              QStringLiteral("td#h"), QStringLiteral("x-card#i")}));
    // An empty body may still give the html element that the parser adds, but nothing more.
    EXPECT_TRUE(tagsInOrder(QString()).size() <= 1);
}

// The visited count tells whether work was done ahead of time: a walk that collected the elements
// first would return the same tags but look at thousands of nodes.
TEST(MailHtml, TheWalkRunsOnlyAsFarAsItIsAsked) {
    QString html = QStringLiteral("<p id=first>a</p>");
    for (int i = 0; i < 5000; ++i) html += QStringLiteral("<div><span>x</span></div>");
    ParsedHtmlFragment parsed(html);
    HtmlElementsInOrder walk = htmlElementsInOrder(parsed.root());
    // An ASSERT, because the following lines make no sense if even the root is missing.
    ASSERT_TRUE(walk.next());                          // html
    EXPECT_EQ(htmlTagName(walk.next()), QStringLiteral("p"));
    EXPECT_EQ(walk.visited(), 2u);                     // nothing past the first paragraph was looked at
    // Starts at 2 for the html element and the paragraph already taken; 5000 rounds of a div and a
    // span add the other 10000.
    std::size_t elements = 2;
    while (walk.next()) ++elements;
    EXPECT_EQ(elements, 2u + 2u * 5000u);
}

// One call per level would use up the stack at such depth, both in the walk and when the tree is
// freed at the end of the test.
TEST(MailHtml, ADeeplyNestedBodyIsWalkedAndFreedWithoutRecursion) {
    // As deep as the pre-scan lets a body be (the image one level further still).
    const int depth = kMaxHtmlNesting - 1;
    QString html;
    html.reserve(depth * 5 + 40);
    // The divs are never closed; the parser closes them at the end of the input, so each one nests
    // inside the one before.
    for (int i = 0; i < depth; ++i) html += QStringLiteral("<div>");
    html += QStringLiteral("<img src=\" \" data-src=\"https://x.example/a.png\">");
    MailHtmlViewState state(html);
    EXPECT_TRUE(state.hasLazyImages());
    std::size_t elements = 0;
    HtmlElementsInOrder walk(state.parsed().root());
    while (walk.next()) ++elements;
    EXPECT_EQ(elements, std::size_t(depth) + 2);  // html, the divs, the image
}

// An image is lazy when its src is missing or blank and its data-src is not empty. The two are
// judged differently: blanks count as nothing in src, but a single space in data-src is enough.
// One such image anywhere in the body makes the whole body lazy.
TEST(MailHtml, LazyImagesHaveABlankSrcAndADataSrc) {
    struct Case {
        const char* html;
        bool lazy;
    };
    const Case cases[] = {
        {"<img src=\"cid:1\" data-src=\"https://x/a.png\">", false},    // a src that is not blank
        {"<img src=\"  \"><img>", false},                              // blank src, no data-src
        {"<img src=\"\" data-src=\"\">", false},                      // an empty data-src
        {"<p>no images</p>", false},
        {"<img src=\" \t\" data-src=\" \">", true},                  // blanks only, one space in data-src
        {"<img data-src=\"https://x/a.png\">", true},                 // src absent
        {"<div><p><img src=\"a.png\"></p><span><img data-src=\"b\"></span></div>", true},
        {"<IMG SRC=\"\" DATA-SRC=\"b\">", true},
        {"<p data-src=\"b\">not an image</p>", false},
    };
    for (const Case& c : cases) {
        const ParsedHtmlFragment parsed(QString::fromUtf8(c.html));
        EXPECT_EQ(hasLazyImages(parsed.root()), c.lazy) << c.html;
    }
}

// The src decides first, and data-src is looked at only when src is blank. So the second case is
// kesto in spite of its outside address, and a data source is recognised behind a leading blank.
TEST(MailHtml, SourceKinds) {
    struct Case {
        QString src, dataSrc;
        MailImageSourceKind kind;
    };
    // The third src holds an ideographic space, which counts as blank too, so the image falls
    // through to its data-src. In the fourth, a data-src of one space still makes it remote; only
    // an empty one gives none.
    const Case cases[] = {
        {QStringLiteral(" data:image/png;base64,AA"), QString(), MailImageSourceKind::data},
        {QStringLiteral("/api/files/f1"), QStringLiteral("https://x/a.png"), MailImageSourceKind::kesto},
        {QStringLiteral("\u3000 "), QStringLiteral("https://x/a.png"), MailImageSourceKind::remote},
        {QString(), QStringLiteral(" "), MailImageSourceKind::remote},
        {QStringLiteral("  "), QString(), MailImageSourceKind::none},
    };
    for (const Case& c : cases) EXPECT_EQ(int(mailImageSourceKind(c.src, c.dataSrc)), int(c.kind)) << c.src.toStdString() << "|" << c.dataSrc.toStdString();
}

// Either address changing reloads the image, whatever its kind. The choice, the third value of a
// source, matters only to remote images: from false to true it reloads the one with just a
// data-src, but leaves kesto, data and empty images alone.
TEST(MailHtml, AnImageLoadsAgainOnANewAddressOrARemoteImagesNewChoice) {
    const QString kesto = QStringLiteral("/api/files/f1"), remote = QStringLiteral("https://x/a.png");
    struct Case {
        const char* name;
        MailImageSource before, after;
        bool reload;
    };
    // In the last case the image still takes its src, yet it loads again, because the addresses
    // are compared as they stand and not by which of them is used.
    const Case cases[] = {
        {"kesto image, choice changed", {kesto, {}, false}, {kesto, {}, true}, false},
        {"data image, choice changed", {QStringLiteral("data:,x"), {}, false}, {QStringLiteral("data:,x"), {}, true}, false},
        {"no source, choice changed", {{}, {}, false}, {{}, {}, true}, false},
        {"remote image, choice changed", {{}, remote, false}, {{}, remote, true}, true},
        {"remote image, nothing changed", {{}, remote, true}, {{}, remote, true}, false},
        {"src changed", {kesto, {}, false}, {QStringLiteral("/api/files/f2"), {}, false}, true},
        {"data-src changed", {{}, remote, false}, {{}, QStringLiteral("https://x/b.png"), false}, true},
        {"data-src added beside a src", {kesto, {}, false}, {kesto, remote, false}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(mailImageNeedsReload(c.before, c.after), c.reload) << c.name;
}

// The choice belongs to one body: a reader who allowed the pictures of one mail has not allowed
// those of the next.
TEST(MailHtml, TheSameBodyKeepsTheChoiceANewOneTurnsItOff) {
    const QString lazy = QStringLiteral("<img data-src=\"https://x/a.png\">");
    MailHtmlViewState state(lazy);
    EXPECT_TRUE(state.hasLazyImages());
    EXPECT_TRUE(state.remoteImagesBarShown());
    state.setShowImages(true);
    EXPECT_FALSE(state.remoteImagesBarShown());
    // Only the address is kept, to see that an equal body leaves the parsed tree in place. It is
    // not to be followed once a different body is set.
    const ParsedHtmlFragment* parsed = &state.parsed();
    state.setBody(QString(lazy));  // equal text
    EXPECT_TRUE(state.showImages());
    EXPECT_EQ(&state.parsed(), parsed);

    // Still has the same lazy image, so the bar comes back only because the choice was turned off.
    state.setBody(lazy + QStringLiteral("<p>again</p>"));
    EXPECT_FALSE(state.showImages());
    EXPECT_TRUE(state.remoteImagesBarShown());
    // The choice is off here as well, but without a lazy image there is nothing to ask, so the bar
    // stays hidden.
    state.setBody(QStringLiteral("<img src=\"/api/files/f1\">"));
    EXPECT_FALSE(state.hasLazyImages());
    EXPECT_FALSE(state.remoteImagesBarShown());
}

// Covers what becomes a line break and what disappears. Blocks and table cells each start a new
// line, runs of blanks and line breaks in the source shrink to one space, and nothing is left over
// at the end of the text.
TEST(MailHtml, PlainTextIsWhatAReaderSees) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Neighbouring paragraphs are parted by one break, not two, while each br counts by itself:
    // two in a row leave an empty line. Entities come out as their characters, and style and
    // script content is dropped along with the tags.
    const Case cases[] = {
        {"<p>결재   <b>요청</b>\n드립니다</p>", "결재 요청 드립니다"},
        {"<p>첫째</p><p>둘째</p>", "첫째\n둘째"},
        {"한 줄<br>두 줄<br/><br>네 줄", "한 줄\n두 줄\n\n네 줄"},
        {"<ul><li>하나</li><li>둘</li></ul>끝", "하나\n둘\n끝"},
        {"<style>p{color:red}</style><script>alert(1)</script><p>보임</p>", "보임"},
        {"&lt;tag&gt; &amp; &quot;따옴표&quot;", "<tag> & \"따옴표\""},
        {"<img src=\"/api/intranet-files/a\"><table><tr><td>칸1</td><td>칸2</td></tr></table>", "칸1\n칸2"},
        {"<table><caption>표</caption><tr><th>이름</th><th>값</th></tr><tr><td>가</td><td><b>1</b></td></tr></table>뒤",
         "표\n이름\n값\n가\n1\n뒤"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        const ParsedHtmlFragment parsed(QString::fromUtf8(c.html));
        EXPECT_EQ(htmlPlainText(parsed.root()), QString::fromUtf8(c.text)) << c.html;
    }
    // Deep nesting walks without recursion.
    QString deep;
    // The fragment is parsed directly, so the depth here is chosen by the test alone. The 10000
    // open blocks have no text before the last one and must not leave any line breaks in the
    // result.
    for (int i = 0; i < 10000; ++i) deep += QStringLiteral("<div>");
    deep += QStringLiteral("바닥");
    const ParsedHtmlFragment parsed(deep);
    EXPECT_EQ(htmlPlainText(parsed.root()), QStringLiteral("바닥"));
}
