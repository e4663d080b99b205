/*
 * Turns a mail body into a Gumbo tree and answers questions about the pictures in it.
 * ParsedHtmlFragment keeps the UTF-8 text, the tree and the arena its blocks come from, so nodes
 * stay valid only as long as that object does. HtmlElementsInOrder walks the tree with an explicit
 * stack, which keeps deeply nested mail from exhausting the call stack. MailHtmlViewState parses
 * again on a changed body and caches whether it has lazy images.
 */
#include "mail/mail_html.h"

#include <gumbo.h>

#include <cstdlib>
#include <unordered_set>

namespace kesto {

// Every block the parser takes comes from here and what it still holds at the end is freed in
// one loop: the parser's own tree destruction recurses once per level of nesting.
struct ParsedHtmlFragment::Arena {
    std::unordered_set<void*> blocks;
    ~Arena() {
        for (void* p : blocks) std::free(p);
    }
    static void* allocate(void* self, size_t size) {
        // malloc(0) may return null, which the next line would take for exhausted memory, so at
        // least one byte is requested.
        void* p = std::malloc(size ? size : 1);
        if (!p) std::abort();
        static_cast<Arena*>(self)->blocks.insert(p);
        return p;
    }
    static void deallocate(void* self, void* p) {
        if (!p) return;
        // Forgotten before it is freed, so the destructor's loop cannot free the same block twice.
        static_cast<Arena*>(self)->blocks.erase(p);
        std::free(p);
    }
};

// The tree's original-text pieces point into utf8_ instead of copying it, so the buffer has to
// live as long as the tree.
ParsedHtmlFragment::ParsedHtmlFragment(const QString& html) : utf8_(html.toUtf8()), arena_(std::make_unique<Arena>()) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::allocate;
    options.deallocator = &Arena::deallocate;
    options.userdata = arena_.get();
    options.max_errors = 0;  // the errors are not read; a broken body must not grow a list of them
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    output_ = gumbo_parse_with_options(&options, utf8_.constData(), size_t(utf8_.size()));
}

ParsedHtmlFragment::~ParsedHtmlFragment() = default;  // the arena frees the tree

const HtmlNode* ParsedHtmlFragment::root() const { return output_ ? output_->root : nullptr; }

namespace {

// Gumbo stores a template node in the same v.element member as an ordinary element.
bool isElement(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }

const GumboVector* childrenOf(const GumboNode* n) {
    if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
    if (isElement(n)) return &n->v.element.children;
    return nullptr;
}

}  // namespace

HtmlElementsInOrder::HtmlElementsInOrder(const HtmlNode* node) {
    if (node) stack_.push_back(node);
}

const HtmlNode* HtmlElementsInOrder::next() {
    while (!stack_.empty()) {
        const GumboNode* n = stack_.back();
        stack_.pop_back();
        ++visited_;
        // Pushed last to first, so the first child is popped next: for a p holding b and i, the
        // stack gets i, then b, and the walk yields p, b, i.
        if (const GumboVector* children = childrenOf(n))
            for (unsigned i = children->length; i > 0; --i) stack_.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
        // Text and comment nodes count as visited but are not returned.
        if (isElement(n)) return n;
    }
    return nullptr;
}

HtmlElementsInOrder htmlElementsInOrder(const HtmlNode* node) { return HtmlElementsInOrder(node); }

QString htmlTagName(const HtmlNode* node) {
    if (!node || !isElement(node)) return {};
    const GumboElement& e = node->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    // An unknown tag keeps its original text: "<x-tag ...>" → "x-tag".
    GumboStringPiece piece = e.original_tag;
    // Narrows the local piece to the name alone; the node's own original_tag is left as it was.
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

// None means the attribute is absent; an attribute without a value gives an empty string.
std::optional<QString> htmlAttribute(const HtmlNode* node, const char* name) {
    if (!node || !isElement(node)) return std::nullopt;
    const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
    if (!a) return std::nullopt;
    return QString::fromUtf8(a->value);
}

bool hasLazyImages(const HtmlNode* root) {
    HtmlElementsInOrder walk(root);
    while (const HtmlNode* n = walk.next()) {
        // Reading v.element needs no type check, as next() returns elements only.
        if (n->v.element.tag != GUMBO_TAG_IMG) continue;
        const std::optional<QString> src = htmlAttribute(n, "src");
        const std::optional<QString> dataSrc = htmlAttribute(n, "data-src");
        // A blank src counts as missing: src="  " with a filled data-src is a lazy image.
        if ((!src || src->trimmed().isEmpty()) && dataSrc && !dataSrc->isEmpty()) return true;
    }
    return false;
}

MailImageSourceKind mailImageSourceKind(const QString& src, const QString& dataSrc) {
    const QString s = src.trimmed();
    if (s.startsWith(QLatin1String("data:"))) return MailImageSourceKind::data;
    if (!s.isEmpty()) return MailImageSourceKind::kesto;
    if (!dataSrc.isEmpty()) return MailImageSourceKind::remote;
    return MailImageSourceKind::none;
}

// The showImages switch matters only to remote pictures; toggling it leaves data and kesto ones
// loaded.
bool mailImageNeedsReload(const MailImageSource& previous, const MailImageSource& next) {
    if (previous.src != next.src || previous.dataSrc != next.dataSrc) return true;
    return next.kind() == MailImageSourceKind::remote && previous.showImages != next.showImages;
}

MailHtmlViewState::MailHtmlViewState(QString body) : body_(std::move(body)) { parse(); }

void MailHtmlViewState::setBody(const QString& body) {
    // An equal body keeps both the tree and the reader's choice to show images; a different one
    // resets that choice.
    if (body == body_) return;
    body_ = body;
    showImages_ = false;
    parse();
}

void MailHtmlViewState::parse() {
    // Replaces the old tree, so node pointers taken from it earlier become invalid.
    parsed_ = std::make_unique<ParsedHtmlFragment>(body_);
    hasLazyImages_ = kesto::hasLazyImages(parsed_->root());
}

}  // namespace kesto
