#pragma once

// Bounds a body before the HTML parser sees it. The parser's time grows with the square of the
// nesting and of the attributes of one tag, so one linear pass over the UTF-8 text drops the tags
// nested deeper than kMaxHtmlNesting (their text stays; the content of an element the body view
// never shows goes with it), keeps the first kMaxHtmlAttributes attributes of each tag, and cuts
// a body longer than kMaxHtmlBytes before its last "<" with a closing notice. It follows tags,
// comments, raw-text and void elements and the implied ends of p, li, td, th and tr; the parser
// still repairs everything else. No widgets and no coroutines (the fuzz target builds it).

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace kesto {

inline constexpr int kMaxHtmlNesting = 512;
inline constexpr int kMaxHtmlAttributes = 256;
inline constexpr qsizetype kMaxHtmlBytes = 4 * 1024 * 1024;
// Ends a body cut at kMaxHtmlBytes.
QString htmlCutNotice();

struct HtmlPrescan {
    QByteArray html;  // UTF-8, what the parser is given
    bool cut = false;
    std::size_t droppedTags = 0;
    std::size_t droppedAttributes = 0;
};
HtmlPrescan prescanHtml(const QByteArray& utf8);

}  // namespace kesto
