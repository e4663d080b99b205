/*
 * Turns a mail body into a Gumbo tree and answers questions about it: its elements in order, its
 * readable text, and whether images are held back in data-src. A body passes through prescanHtml,
 * is kept as UTF-8 bytes and is parsed into memory that the fragment owns, so node pointers last
 * only as long as their ParsedHtmlFragment. The element walk and the text extraction each keep
 * their own stack in place of recursion. MailHtmlViewState ties this together: a changed body
 * replaces the tree, recomputes the lazy-image flag and turns the show-images choice off.
 */
#include "mail/html/mail_html.h"

#include <gumbo.h>

#include "mail/html/html_prescan.h"

#include <cstdlib>
#include <vector>
#include <unordered_set>

namespace kesto {

// Every block the parser takes comes from here and what it still holds at the end is freed in
// one loop: the parser's own tree destruction recurses once per level of nesting.
struct ParsedHtmlFragment::Arena {
    // Exactly the blocks still live: deallocate erases an address before freeing it, so the
    // destructor cannot free it a second time.
    std::unordered_set<void*> blocks;
    ~Arena() {
        for (void* p : blocks) std::free(p);
    }
    static void* allocate(void* self, size_t size) {
        // malloc(0) may return null, so an empty request takes one byte; null then means only that
        // memory ran out, and the process ends.
        void* p = std::malloc(size ? size : 1);
        if (!p) std::abort();
        static_cast<Arena*>(self)->blocks.insert(p);
        return p;
    }
    static void deallocate(void* self, void* p) {
        if (!p) return;
        static_cast<Arena*>(self)->blocks.erase(p);
        std::free(p);
    }
};

ParsedHtmlFragment::ParsedHtmlFragment(const QString& html) : ParsedHtmlFragment(html.toUtf8()) {}

// The bounded bytes move into utf8_ before the parse because nodes refer to that buffer; parsing a
// local array would leave them dangling. The arena sits behind a pointer, and its address, given
// as userdata, comes back as self in allocate and deallocate.
ParsedHtmlFragment::ParsedHtmlFragment(const QByteArray& utf8) : arena_(std::make_unique<Arena>()) {
    HtmlPrescan bounded = prescanHtml(utf8);
    utf8_ = std::move(bounded.html);
    cut_ = bounded.cut;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::allocate;
    options.deallocator = &Arena::deallocate;
    options.userdata = arena_.get();
    options.max_errors = 0;  // the errors are not read; a broken body must not grow a list of them
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    output_ = gumbo_parse_with_options(&options, utf8_.constData(), size_t(utf8_.size()));
}

ParsedHtmlFragment::~ParsedHtmlFragment() = default;  // the arena frees the tree

const HtmlNode* ParsedHtmlFragment::root() const { return output_ ? output_->root : nullptr; }

namespace {

// Gumbo keeps a template's data in the same v.element member as an ordinary element's, so both may
// be read through it.
bool isElement(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }

// Null for text, comments and other leaf nodes, whose union holds no child list; callers test for
// it before looping.
const GumboVector* childrenOf(const GumboNode* n) {
    if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
    if (isElement(n)) return &n->v.element.children;
    return nullptr;
}

}  // namespace

HtmlElementsInOrder::HtmlElementsInOrder(const HtmlNode* node) {
    if (node) stack_.push_back(node);
}

// Each call resumes from the saved stack. Children go on last to first so that the first comes off
// next: for a div holding p and img, the order is div, p, what p contains, then img.
const HtmlNode* HtmlElementsInOrder::next() {
    while (!stack_.empty()) {
        const GumboNode* n = stack_.back();
        stack_.pop_back();
        ++visited_;
        if (const GumboVector* children = childrenOf(n))
            for (unsigned i = children->length; i > 0; --i) stack_.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
        if (isElement(n)) return n;
    }
    return nullptr;
}

HtmlElementsInOrder htmlElementsInOrder(const HtmlNode* node) { return HtmlElementsInOrder(node); }

namespace {

// A table's cells end as blocks do, as each is its own block in the view: cells written without
// space between them must not run together.
bool isBlockTag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_LI: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
    case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_CAPTION: case GUMBO_TAG_TABLE: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE:
    case GUMBO_TAG_HR: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER:
        return true;
    default:
        return false;
    }
}

bool isHiddenTag(GumboTag tag) {
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_TEMPLATE ||
           tag == GUMBO_TAG_TITLE;
}

}  // namespace

// White space is only noted in pendingSpace and written as one space before the next visible
// character, so "a", a newline and two spaces, then "b" gives "a b", even across inline elements.
// At the start of the text or of a line it is dropped.
QString htmlPlainText(const HtmlNode* root) {
    QString out;
    bool pendingSpace = false;
    // Ends a line only if there is one to end, so nested or adjacent blocks give a single newline:
    // a div holding a p, followed by another p, has one between the two texts.
    auto lineBreak = [&] {
        pendingSpace = false;
        while (out.endsWith(QLatin1Char(' '))) out.chop(1);
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
    };
    // nullptr marks the end of a block element.
    std::vector<const GumboNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (!n) {
            lineBreak();
            continue;
        }
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) {
            for (const QChar c : QString::fromUtf8(n->v.text.text)) {
                if (c.isSpace()) {
                    pendingSpace = true;
                    continue;
                }
                if (pendingSpace && !out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char(' ');
                pendingSpace = false;
                out += c;
            }
            continue;
        }
        if (n->type == GUMBO_NODE_WHITESPACE) {
            pendingSpace = true;
            continue;
        }
        if (isElement(n)) {
            const GumboTag tag = n->v.element.tag;
            // Skipped before its children are stacked, which drops the whole subtree.
            if (isHiddenTag(tag)) continue;
            if (tag == GUMBO_TAG_BR) {
                // Added without the check in lineBreak, so two br in a row leave an empty line.
                out += QLatin1Char('\n');
                pendingSpace = false;
                continue;
            }
            if (isBlockTag(tag)) {
                lineBreak();
                // Lies under the children pushed below, so it comes off after the last of them and
                // ends the block's line.
                stack.push_back(nullptr);
            }
        }
        if (const GumboVector* children = childrenOf(n))
            for (unsigned i = children->length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
    }
    while (out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

QString htmlTagName(const HtmlNode* node) {
    if (!node || !isElement(node)) return {};
    const GumboElement& e = node->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    // An unknown tag keeps its original text: "<x-tag ...>" → "x-tag".
    GumboStringPiece piece = e.original_tag;
    // Narrows the local copy of the piece to the name; the node's own original_tag stays as it
    // was.
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

// An attribute written without a value gives an empty string, not none, so callers can tell it
// from a missing one.
std::optional<QString> htmlAttribute(const HtmlNode* node, const char* name) {
    if (!node || !isElement(node)) return std::nullopt;
    const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
    if (!a) return std::nullopt;
    return QString::fromUtf8(a->value);
}

// Must agree with mailImageSourceKind: with absent attributes passed as empty strings, an img
// accepted here is of kind remote there.
bool isRemoteImageElement(const HtmlNode* n) {
    if (!n || !isElement(n) || n->v.element.tag != GUMBO_TAG_IMG) return false;
    const std::optional<QString> src = htmlAttribute(n, "src");
    const std::optional<QString> dataSrc = htmlAttribute(n, "data-src");
    return (!src || src->trimmed().isEmpty()) && dataSrc && !dataSrc->isEmpty();
}

bool hasLazyImages(const HtmlNode* root) {
    HtmlElementsInOrder walk(root);
    while (const HtmlNode* n = walk.next())
        if (isRemoteImageElement(n)) return true;
    return false;
}

// A src that is not blank wins over data-src: a src of one space with data-src "x" gives remote,
// while src "a.png" with the same data-src gives kesto.
MailImageSourceKind mailImageSourceKind(const QString& src, const QString& dataSrc) {
    const QString s = src.trimmed();
    if (s.startsWith(QLatin1String("data:"))) return MailImageSourceKind::data;
    if (!s.isEmpty()) return MailImageSourceKind::kesto;
    if (!dataSrc.isEmpty()) return MailImageSourceKind::remote;
    return MailImageSourceKind::none;
}

bool mailImageNeedsReload(const MailImageSource& previous, const MailImageSource& next) {
    if (previous.src != next.src || previous.dataSrc != next.dataSrc) return true;
    // Both addresses are equal by now, so the two settings share one kind and testing next is
    // enough.
    return next.kind() == MailImageSourceKind::remote && previous.showImages != next.showImages;
}

MailHtmlViewState::MailHtmlViewState(QString body) : body_(std::move(body)) { parse(); }

void MailHtmlViewState::setBody(const QString& body) {
    // The same text given again keeps the tree, and so the node pointers into it, as well as the
    // reader's choice.
    if (body == body_) return;
    body_ = body;
    showImages_ = false;
    parse();
}

// The flag is read from the new tree, so the parse comes first. Nodes taken from the previous tree
// are invalid once it is replaced.
void MailHtmlViewState::parse() {
    parsed_ = std::make_unique<ParsedHtmlFragment>(body_);
    hasLazyImages_ = kesto::hasLazyImages(parsed_->root());
}

}  // namespace kesto
