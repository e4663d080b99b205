#pragma once

// A parsed body turned into the blocks and inline pieces the body view shows, by the renderer's
// tag rules: pure data (no widgets, no theme, no coroutines), made off the loop thread and
// filled into the view's document there. Colours are roles the view resolves with its theme.

#include <QString>
#include <optional>
#include <vector>

#include "mail/html/mail_html.h"

namespace kesto {

enum class HtmlColorRole { body, secondary, accent };
enum class HtmlFillRole { none, highlight, muted };
enum class HtmlLineRole { none, accent, highlight };

struct HtmlStyle {
    std::optional<double> size;  // none: 14 wherever a size is computed
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool lineThrough = false;
    HtmlLineRole decorationColor = HtmlLineRole::none;
    double decorationThickness = 0;  // 0: the font's own
    HtmlFillRole background = HtmlFillRole::none;
    HtmlColorRole color = HtmlColorRole::body;
    bool monospace = false;
    bool operator==(const HtmlStyle&) const = default;
};

struct HtmlInline {
    enum class Kind { text, image, link };
    Kind kind = Kind::text;
    HtmlStyle style;
    QString text;  // text
    int index = 0;  // image or link number
    // image
    QString src, dataSrc, alt;
    std::optional<double> width;
    // link: href and its pieces
    QString href;
    std::vector<HtmlInline> pieces;
};

struct HtmlBlock {
    enum class Kind { paragraph, stack, quote, pre, rule, list, listItem, table, empty };
    Kind kind = Kind::stack;
    HtmlStyle style;
    std::vector<HtmlInline> pieces;  // paragraph
    std::vector<HtmlBlock> children;  // stack, quote, pre, list rows, an item's content
    double above = 0, below = 0, indent = 0;
    QString marker;  // listItem: "3." or "•"
    // table
    int columns = 0;
    std::vector<std::vector<std::optional<HtmlBlock>>> cells;  // rows of `columns` cells (none: missing)
    std::vector<bool> headerCells;  // row-major, whether a present cell is a th
    std::optional<std::vector<HtmlBlock>> caption;
};

struct HtmlRenderTree {
    std::vector<HtmlBlock> blocks;
    int images = 0;
    int links = 0;
    bool hasRemoteImages = false;
    bool cut = false;
    QString plainText;  // the reader's text of the body (htmlPlainText)
};

// The view's default style is `base`; `showRemoteImages` is not part of the tree (the view's
// image elements take it).
HtmlRenderTree buildHtmlRenderTree(const ParsedHtmlFragment& parsed, const HtmlStyle& base = {});

// Text of the element and its descendants, nothing of the dropped set, white space runs as one
// space, not trimmed (the fallback of elements nested too deep).
QString htmlPlainTextOf(const HtmlNode* element);

// Every run of web white space as one space.
QString collapseHtmlSpace(const QString& text);

// The reply and forward quoting text of a body without a plain-text part: the reader's text of
// it (htmlPlainText: nothing of the dropped set, lines at br and block ends).
QString htmlBodyText(const QString& html);

}  // namespace kesto
