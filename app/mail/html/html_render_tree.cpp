/*
 * Turns a parsed HTML body into a tree of blocks and inline pieces by walking the Gumbo nodes
 * recursively. renderChildren drives the walk: it gathers neighbouring inline pieces into a run,
 * turns the run into a paragraph when a block element or the end comes, and hands block elements
 * to renderBlock, whose handlers call renderChildren again for their content. The style goes down
 * by value, so an element changes it for its own subtree only. One Renderer serves one build,
 * because the image and link numbers and the nesting depth are members shared by the whole walk.
 * Beyond the depth limit an element is reduced to its plain text, which is collected without
 * recursion.
 */
#include "mail/html/html_render_tree.h"

#include <gumbo.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <QRegularExpression>

#include "core/search_space.h"

namespace kesto {

namespace {

// Bounds the recursion, and with it the call stack. An element met while depth_ is 64 is
// flattened: of 70 nested divs, the first 64 become stacks and the 65th becomes one paragraph
// holding the text of the rest.
constexpr int kDepthLimit = 64;

// Gumbo gives template nodes a type of their own but keeps their data in v.element like any
// element, so both may be read through that union member.
bool isElement(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }
// These are the node types whose data is in v.text. Comments use the same member but are left out,
// so that they never reach the output.
bool isText(const GumboNode* n) {
    return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}
// Null means the node can have no children (text, comment). The type must be checked first, as v
// is a union and the wrong member would be read as garbage.
const GumboVector* childrenOf(const GumboNode* n) {
    if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
    if (isElement(n)) return &n->v.element.children;
    return nullptr;
}
const GumboNode* childAt(const GumboVector* v, unsigned i) { return static_cast<const GumboNode*>(v->data[i]); }

// Elements whose whole subtree yields nothing. The test comes before the depth check in
// renderInline and renderBlock, so they stay hidden at the limit too.
bool isDroppedName(const QString& n) {
    static const QStringList names{"script", "style", "template", "noscript", "title", "head", "textarea"};
    return names.contains(n);
}
// Names that end the current inline run in renderChildren. An element not listed here, known or
// unknown, is rendered as inline.
bool isBlockName(const QString& n) {
    static const QStringList names{"p",  "div",   "h1",    "h2",    "h3",    "h4", "h5", "h6",      "blockquote",
                                   "pre", "hr",   "ul",    "ol",    "li",    "dl", "dt", "dd",      "table",
                                   "thead", "tbody", "tfoot", "tr", "th", "td", "caption", "colgroup", "col"};
    return names.contains(n);
}

// A missing attribute and an empty one both come back as an empty string, so an a with href="" is
// treated like an a without href.
QString attr(const GumboNode* n, const char* name) {
    return htmlAttribute(n, name).value_or(QString());
}

// True for an empty text as well. The text is compared by whole code points, so a surrogate pair
// counts as one character.
bool blankText(const QString& text) {
    for (char32_t c : text.toStdU32String())
        if (!isSearchSpace(c)) return false;
    return true;
}

// A decimal number as the width attribute gives it ("120", "120.5"); a unit or percent sign, none.
std::optional<double> plainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(?:\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// An integer as the start attribute gives it; outside int, none.
std::optional<int> plainInteger(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // The sign is optional, so "-2" and "+3" pass. The pattern sets no length limit, so a value
    // such as "3000000000" passes it and is then refused by toInt, through ok.
    if (!integer.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

class Renderer {
public:
    HtmlRenderTree tree;

    // Text and inline elements collect in run until a block element closes it. For
    // "a<b>b</b><div>c</div>d" the result is a paragraph with the pieces a and b, a stack for the
    // div, and a paragraph with d.
    std::vector<HtmlBlock> renderChildren(const GumboNode* parent, const HtmlStyle& style, bool preserve) {
        std::vector<HtmlBlock> blocks;
        std::vector<HtmlInline> run;
        const GumboVector* children = childrenOf(parent);
        if (!children) return blocks;
        for (unsigned i = 0; i < children->length; ++i) {
            const GumboNode* n = childAt(children, i);
            if (isElement(n) && isBlockName(htmlTagName(n))) {
                // The run must be flushed before the block is rendered and pushed, or text
                // standing before the block would come out after it.
                flush(run, blocks, style);
                if (std::optional<HtmlBlock> b = renderBlock(n, style)) blocks.push_back(std::move(*b));
            } else {
                // A dropped element such as script takes this path and gives no pieces, so it does
                // not split the paragraph around it.
                std::vector<HtmlInline> pieces = renderInline(n, style, preserve);
                for (HtmlInline& p : pieces) run.push_back(std::move(p));
            }
        }
        // Inline content after the last block element has nothing else to close it.
        flush(run, blocks, style);
        return blocks;
    }

private:
    int depth_ = 0;

    // Images and links count as visible even without any text. Only a text piece can be blank.
    static bool shows(const HtmlInline& p) {
        if (p.kind != HtmlInline::Kind::text) return true;
        return !blankText(p.text);
    }
    // Leaves run empty in every case, ready for the next pieces. A run of white space alone, such
    // as the line breaks between two divs, makes no paragraph.
    static void flush(std::vector<HtmlInline>& run, std::vector<HtmlBlock>& blocks, const HtmlStyle& style) {
        if (run.empty()) return;
        std::vector<HtmlInline> pieces = std::move(run);
        run.clear();
        bool any = false;
        for (const HtmlInline& p : pieces) any = any || shows(p);
        if (!any) return;
        HtmlBlock b;
        b.kind = HtmlBlock::Kind::paragraph;
        b.style = style;
        // Blank pieces stay in a paragraph that shows something: in "<b>a</b> <i>b</i>" the middle
        // piece is the space between the words.
        b.pieces = std::move(pieces);
        blocks.push_back(std::move(b));
    }

    static HtmlInline textPiece(QString text, const HtmlStyle& style) {
        HtmlInline p;
        p.text = std::move(text);
        p.style = style;
        return p;
    }

    // Every child goes through renderInline, block elements included. A p inside a span therefore
    // adds only its inline content to the surrounding run and makes no block of its own.
    void childrenInline(const GumboNode* n, const HtmlStyle& style, bool preserve, std::vector<HtmlInline>& out) {
        const GumboVector* children = childrenOf(n);
        if (!children) return;
        for (unsigned i = 0; i < children->length; ++i) {
            std::vector<HtmlInline> pieces = renderInline(childAt(children, i), style, preserve);
            for (HtmlInline& p : pieces) out.push_back(std::move(p));
        }
    }

    // Gives the pieces of one node: none for comments, dropped elements and empty text, one for a
    // text node, and any number for an element. It counts one depth level around inlineElement.
    std::vector<HtmlInline> renderInline(const GumboNode* n, const HtmlStyle& style, bool preserve) {
        std::vector<HtmlInline> out;
        if (isText(n)) {
            QString text = QString::fromUtf8(n->v.text.text);
            // A text node becomes a single space at least if it holds only white space. It is not
            // trimmed, because that space may separate two words in neighbouring elements.
            if (!preserve) text = collapseHtmlSpace(text);
            if (!text.isEmpty()) out.push_back(textPiece(std::move(text), style));
            return out;
        }
        if (!isElement(n)) return out;
        const QString name = htmlTagName(n);
        if (isDroppedName(name)) return out;
        // The text keeps the style inherited so far, but links, images and emphasis inside this
        // element are gone, and its images and links take no number.
        if (depth_ >= kDepthLimit) {
            QString text = htmlPlainTextOf(n);
            if (!text.isEmpty()) out.push_back(textPiece(std::move(text), style));
            return out;
        }
        ++depth_;
        inlineElement(n, name, style, preserve, out);
        --depth_;
        return out;
    }

    // Starts from a copy of the inherited style, so nested elements add up: b inside i gives text
    // that is both bold and italic. Names without a rule here pass the style on unchanged.
    void inlineElement(const GumboNode* n, const QString& name, const HtmlStyle& style, bool preserve,
                       std::vector<HtmlInline>& out) {
        HtmlStyle s = style;
        if (name == QLatin1String("br")) {
            out.push_back(textPiece(QStringLiteral("\n"), style));
            return;
        }
        if (name == QLatin1String("b") || name == QLatin1String("strong")) {
            s.weight = 700;
        } else if (name == QLatin1String("i") || name == QLatin1String("em")) {
            s.italic = true;
        } else if (name == QLatin1String("u") || name == QLatin1String("ins")) {
            s.underline = true;
            // Underline and line-through replace each other, so the innermost element decides: in
            // "<u><s>x</s></u>" the x is only struck through.
            s.lineThrough = false;
        } else if (name == QLatin1String("s") || name == QLatin1String("strike") || name == QLatin1String("del")) {
            s.underline = false;
            s.lineThrough = true;
        } else if (name == QLatin1String("small") || name == QLatin1String("sub") || name == QLatin1String("sup")) {
            // Relative to the inherited size, so it compounds: 14 becomes 11.2, and a small inside
            // that small 8.96. Inside an h1 of 24 it gives 19.2.
            s.size = 0.8 * style.size.value_or(14);
        } else if (name == QLatin1String("mark")) {
            s.background = HtmlFillRole::highlight;
            s.underline = true;
            s.decorationColor = HtmlLineRole::highlight;
            s.decorationThickness = 2;
        } else if (name == QLatin1String("code")) {
            s.monospace = true;
        } else if (name == QLatin1String("a")) {
            renderLink(n, style, out);
            return;
        } else if (name == QLatin1String("img")) {
            HtmlInline p;
            p.kind = HtmlInline::Kind::image;
            p.style = style;
            // Numbers start at 0 and follow the order of the walk. An image without any source
            // takes a number too.
            p.index = tree.images++;
            p.src = attr(n, "src");
            p.dataSrc = attr(n, "data-src");
            p.alt = attr(n, "alt");
            p.width = plainNumber(attr(n, "width"));
            out.push_back(std::move(p));
            return;
        }
        childrenInline(n, s, preserve, out);
    }

    // The children are rendered first, with the link style already applied, and then wrapped in
    // one link piece that owns them.
    void renderLink(const GumboNode* n, const HtmlStyle& style, std::vector<HtmlInline>& out) {
        const QString href = attr(n, "href");
        HtmlStyle s = style;
        s.color = HtmlColorRole::accent;
        s.underline = true;
        s.lineThrough = false;
        s.decorationColor = HtmlLineRole::accent;
        std::vector<HtmlInline> pieces;
        childrenInline(n, s, false, pieces);
        // Without a target no link piece is made and no number is used. The children join the
        // surrounding pieces and keep the accent colour and underline.
        if (href.isEmpty()) {
            for (HtmlInline& p : pieces) out.push_back(std::move(p));
            return;
        }
        HtmlInline link;
        link.kind = HtmlInline::Kind::link;
        link.style = s;
        link.index = tree.links++;
        link.href = href;
        link.pieces = std::move(pieces);
        out.push_back(std::move(link));
    }

    // Shared by most block rules, which then adjust the result: they set margins or an indent, or
    // change the kind to quote or pre while keeping the children.
    static HtmlBlock stackOf(std::vector<HtmlBlock> children, const HtmlStyle& style) {
        HtmlBlock b;
        b.kind = HtmlBlock::Kind::stack;
        b.style = style;
        b.children = std::move(children);
        return b;
    }

    // Entry point for block elements, with the same order as renderInline: dropped names, then the
    // depth limit, then one counted level around blockElement. None means that the element leaves
    // no block.
    std::optional<HtmlBlock> renderBlock(const GumboNode* n, const HtmlStyle& style) {
        const QString name = htmlTagName(n);
        if (isDroppedName(name)) return std::nullopt;
        if (depth_ >= kDepthLimit) {
            HtmlBlock b;
            b.kind = HtmlBlock::Kind::paragraph;
            b.style = style;
            b.pieces.push_back(textPiece(htmlPlainTextOf(n), style));
            return b;
        }
        ++depth_;
        std::optional<HtmlBlock> b = blockElement(n, name, style);
        --depth_;
        return b;
    }

    // Call it through renderBlock, which counts the depth. The rules recurse through
    // renderChildren, so a block skipping that count would not be bounded by kDepthLimit.
    std::optional<HtmlBlock> blockElement(const GumboNode* n, const QString& name, const HtmlStyle& style) {
        if (name == QLatin1String("p")) {
            HtmlBlock b = stackOf(renderChildren(n, style, false), style);
            b.below = 8;
            return b;
        }
        // The digit range keeps hr out and also keeps the index into sizes between 0 and 5: h3
        // gives '3' - '1' = 2, which is 18.
        if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1') && name[1] <= QLatin1Char('6')) {
            static const double sizes[] = {24, 21, 18, 16, 15, 14};
            HtmlStyle s = style;
            s.size = sizes[name[1].unicode() - '1'];
            s.weight = 700;
            HtmlBlock b = stackOf(renderChildren(n, s, false), s);
            b.above = 6;
            b.below = 6;
            return b;
        }
        if (name == QLatin1String("blockquote")) {
            HtmlStyle s = style;
            s.color = HtmlColorRole::secondary;
            HtmlBlock b = stackOf(renderChildren(n, s, false), s);
            b.kind = HtmlBlock::Kind::quote;
            b.below = 8;
            return b;
        }
        if (name == QLatin1String("pre")) {
            HtmlStyle s = style;
            s.monospace = true;
            s.size = 13;
            // Passing true keeps the line breaks and repeated spaces of the text, which
            // renderInline would otherwise collapse.
            HtmlBlock b = stackOf(renderChildren(n, s, true), s);
            b.kind = HtmlBlock::Kind::pre;
            b.below = 8;
            return b;
        }
        if (name == QLatin1String("hr")) {
            HtmlBlock b;
            b.kind = HtmlBlock::Kind::rule;
            b.style = style;
            return b;
        }
        if (name == QLatin1String("ul") || name == QLatin1String("ol")) return renderList(n, style, name == QLatin1String("ol"));
        if (name == QLatin1String("dl")) {
            std::vector<HtmlBlock> rows;
            const GumboVector* children = childrenOf(n);
            for (unsigned i = 0; children && i < children->length; ++i) {
                const GumboNode* c = childAt(children, i);
                // Text standing directly in the dl, mostly the white space between its rows, is
                // skipped.
                if (!isElement(c)) continue;
                if (htmlTagName(c) == QLatin1String("dt")) {
                    HtmlStyle s = style;
                    s.weight = 700;
                    rows.push_back(stackOf(renderChildren(c, s, false), s));
                } else {
                    HtmlBlock b = stackOf(renderChildren(c, style, false), style);
                    b.indent = 20;
                    b.below = 4;
                    rows.push_back(std::move(b));
                }
            }
            return stackOf(std::move(rows), style);
        }
        if (name == QLatin1String("table")) return renderTable(n, style);
        if (name == QLatin1String("caption")) {
            HtmlStyle s = style;
            s.weight = 700;
            return stackOf(renderChildren(n, s, false), s);
        }
        // These describe columns and have no content to show.
        if (name == QLatin1String("colgroup") || name == QLatin1String("col")) return std::nullopt;
        // Covers div and table parts met outside renderTable: a plain stack without margins.
        return stackOf(renderChildren(n, style, false), style);
    }

    // Items are rendered here and not through renderBlock, so this method does its own depth check
    // for each li. A list and its item take two levels, so at most 32 lists nested directly in
    // each other keep their structure.
    HtmlBlock renderList(const GumboNode* n, const HtmlStyle& style, bool ordered) {
        // 64-bit, so that counting on from the largest start cannot overflow.
        long long counter = plainInteger(attr(n, "start")).value_or(1);
        HtmlBlock list;
        list.kind = HtmlBlock::Kind::list;
        list.style = style;
        list.below = 8;
        const GumboVector* children = childrenOf(n);
        for (unsigned i = 0; children && i < children->length; ++i) {
            const GumboNode* c = childAt(children, i);
            if (!isElement(c)) continue;
            if (htmlTagName(c) == QLatin1String("li")) {
                HtmlBlock item;
                item.kind = HtmlBlock::Kind::listItem;
                item.style = style;
                // The counter moves only for an li of an ordered list: start="3" gives "3.", "4."
                // and so on, and other children between the items use up no number.
                item.marker = ordered ? QString::number(counter++) + QLatin1Char('.') : QStringLiteral("•");
                if (depth_ >= kDepthLimit) {
                    HtmlBlock text;
                    text.kind = HtmlBlock::Kind::paragraph;
                    text.style = style;
                    text.pieces.push_back(textPiece(htmlPlainTextOf(c), style));
                    item.children.push_back(std::move(text));
                } else {
                    ++depth_;
                    item.children = renderChildren(c, style, false);
                    --depth_;
                }
                list.children.push_back(std::move(item));
            } else if (std::optional<HtmlBlock> b = renderBlockInList(c, style)) {
                list.children.push_back(std::move(*b));
            }
        }
        return list;
    }

    // A child of a list other than li: a block element by its rule, any other element as the
    // plain stack of its children (its own effect lost).
    std::optional<HtmlBlock> renderBlockInList(const GumboNode* c, const HtmlStyle& style) {
        const QString name = htmlTagName(c);
        // A list standing directly in a list, without an li around it, thus becomes a nested list
        // block with no marker.
        if (isBlockName(name)) return renderBlock(c, style);
        if (isDroppedName(name)) return std::nullopt;
        // At the limit renderBlock takes its flattening branch, so the fallback paragraph is built
        // in one place.
        if (depth_ >= kDepthLimit) return renderBlock(c, style);
        ++depth_;
        // renderChildren, unlike renderInline, keeps block elements inside this child, for example
        // a list wrapped in a span.
        HtmlBlock b = stackOf(renderChildren(c, style, false), style);
        --depth_;
        return b;
    }

    // Works in three steps: collect the rows, collect the cells of each row to find the column
    // count, then render. The count must be known first, since short rows are padded to it.
    std::optional<HtmlBlock> renderTable(const GumboNode* table, const HtmlStyle& style) {
        // Rows of the table and of its sections at any depth, in order, without recursion.
        std::vector<const GumboNode*> rows;
        // Each entry is a node and the index of its next child, so a section is finished before
        // its parent goes on and the rows keep document order. Only sections are entered, so rows
        // of a table inside a cell are left to that table's own renderTable call.
        std::vector<std::pair<const GumboNode*, unsigned>> walk{{table, 0}};
        while (!walk.empty()) {
            auto& [node, next] = walk.back();
            const GumboVector* children = childrenOf(node);
            if (!children || next >= children->length) {
                walk.pop_back();
                continue;
            }
            // The index must advance before emplace_back below: that call may move the vector's
            // storage, after which node and next no longer refer to valid entries.
            const GumboNode* c = childAt(children, next++);
            if (!isElement(c)) continue;
            const QString name = htmlTagName(c);
            if (name == QLatin1String("tr")) rows.push_back(c);
            else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot"))
                walk.emplace_back(c, 0);
        }
        int columns = 0;
        std::vector<std::vector<const GumboNode*>> cellNodes;
        for (const GumboNode* row : rows) {
            std::vector<const GumboNode*> cells;
            const GumboVector* children = childrenOf(row);
            for (unsigned i = 0; children && i < children->length; ++i) {
                const GumboNode* c = childAt(children, i);
                if (!isElement(c)) continue;
                const QString name = htmlTagName(c);
                if (name == QLatin1String("td") || name == QLatin1String("th")) cells.push_back(c);
            }
            // The widest row sets the count: rows of 2 and 3 cells give 3 columns, and the first
            // row gets one missing cell.
            columns = std::max(columns, int(cells.size()));
            cellNodes.push_back(std::move(cells));
        }
        HtmlBlock b;
        // Without a single td or th there is no grid to show, and the method returns before the
        // caption is looked at.
        if (columns == 0) {
            b.kind = HtmlBlock::Kind::empty;
            return b;
        }
        b.kind = HtmlBlock::Kind::table;
        b.style = style;
        b.columns = columns;
        b.below = 8;
        const GumboVector* children = childrenOf(table);
        // Only the first caption is used. It is rendered before the cells, so its images and links
        // get the lower numbers.
        for (unsigned i = 0; children && i < children->length; ++i) {
            const GumboNode* c = childAt(children, i);
            if (isElement(c) && htmlTagName(c) == QLatin1String("caption")) {
                std::vector<HtmlBlock> caption;
                if (std::optional<HtmlBlock> cap = renderBlock(c, style)) caption.push_back(std::move(*cap));
                b.caption = std::move(caption);
                break;
            }
        }
        for (const auto& row : cellNodes) {
            std::vector<std::optional<HtmlBlock>> cells;
            for (int k = 0; k < columns; ++k) {
                if (k >= int(row.size())) {
                    cells.emplace_back();
                    // A missing cell still needs its flag, because headerCells is flat: cell k of
                    // row r is at r * columns + k, so with 3 columns row 1, cell 2 is at 5.
                    b.headerCells.push_back(false);
                    continue;
                }
                const GumboNode* cell = row[std::size_t(k)];
                const bool header = htmlTagName(cell) == QLatin1String("th");
                HtmlStyle s = style;
                if (header) s.weight = 700;
                std::vector<HtmlBlock> content;
                // Cells bypass renderBlock and need their own check. Each nested table takes two
                // levels, one for the table and one for the cell, so tables placed directly in
                // cells keep their structure down to the 32nd.
                if (depth_ >= kDepthLimit) {
                    HtmlBlock text;
                    text.kind = HtmlBlock::Kind::paragraph;
                    text.style = s;
                    text.pieces.push_back(textPiece(htmlPlainTextOf(cell), s));
                    content.push_back(std::move(text));
                } else {
                    ++depth_;
                    content = renderChildren(cell, s, false);
                    --depth_;
                }
                cells.emplace_back(stackOf(std::move(content), s));
                b.headerCells.push_back(header);
            }
            b.cells.push_back(std::move(cells));
        }
        return b;
    }
};

}  // namespace

// inSpace remembers that the current run already gave its space. Leading and trailing runs also
// leave one: "  a \n b " becomes " a b ".
QString collapseHtmlSpace(const QString& text) {
    std::u32string out;
    bool inSpace = false;
    for (char32_t c : text.toStdU32String()) {
        if (isSearchSpace(c)) {
            if (!inSpace) out.push_back(U' ');
            inSpace = true;
        } else {
            out.push_back(c);
            inSpace = false;
        }
    }
    return QString::fromStdU32String(out);
}

// Uses its own stack instead of recursion, because it runs exactly where the nesting is too deep
// for the renderer. A null element gives an empty string.
QString htmlPlainTextOf(const HtmlNode* element) {
    QString out;
    std::vector<const GumboNode*> stack;
    if (element) stack.push_back(element);
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (isText(n)) {
            out += QString::fromUtf8(n->v.text.text);
            continue;
        }
        if (!isElement(n) || isDroppedName(htmlTagName(n))) continue;
        // Children are pushed last to first so that the first is popped first, which keeps the
        // text in document order. Counting from length down to 1 also avoids an unsigned wrap when
        // there are no children.
        if (const GumboVector* children = childrenOf(n))
            for (unsigned i = children->length; i > 0; --i) stack.push_back(childAt(children, i - 1));
    }
    // Collapsing the joined text, not each node, also merges white space that runs across element
    // borders. Nothing is put between blocks: "<p>a</p><p>b</p>" gives "ab".
    return collapseHtmlSpace(out);
}

// A fragment without a root gives a tree with no blocks. The Renderer is local, so numbering
// starts at 0 for each build and separate calls share no walk state.
HtmlRenderTree buildHtmlRenderTree(const ParsedHtmlFragment& parsed, const HtmlStyle& base) {
    Renderer r;
    if (const HtmlNode* root = parsed.root()) r.tree.blocks = r.renderChildren(root, base, false);
    r.tree.hasRemoteImages = hasLazyImages(parsed.root());
    r.tree.cut = parsed.cut();
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // tree would be copied.
    return std::move(r.tree);
}

// Parses the markup itself, so a caller needs no render tree. It does not use htmlPlainTextOf,
// which would run the text of separate blocks together.
QString htmlBodyText(const QString& html) {
    const ParsedHtmlFragment parsed(html);
    return htmlPlainText(parsed.root());
}

}  // namespace kesto
