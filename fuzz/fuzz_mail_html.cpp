// The mail body's steps: any bytes are bounded and parse, the walk gives every element once and
// only elements, in the same number as a walk in another order finds, and the lazy-image test
// agrees with a plain look at every image; the plain text has its white space collapsed; the
// render tree is made with its counters in order; the bytes read as a data URI and as a picture
// header either pass or are refused, never anything else.

#include <deque>
#include <gumbo.h>
#include <unordered_set>

#include "fuzz_support.h"
#include "mail/html/html_image.h"
#include "mail/html/html_prescan.h"
#include "mail/html/html_render_tree.h"
#include "mail/html/mail_html.h"

using namespace kesto;

namespace {

const GumboVector* childrenOf(const GumboNode* n) {
    if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
    if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) return &n->v.element.children;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParsedHtmlFragment parsed(html);

    std::unordered_set<const HtmlNode*> seen;
    HtmlElementsInOrder walk = htmlElementsInOrder(parsed.root());
    while (const HtmlNode* n = walk.next()) {
        fuzz::require(n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE, "only elements");
        fuzz::require(seen.insert(n).second, "each element once");
        fuzz::require(!htmlTagName(n).isEmpty(), "every element has a tag name");
    }

    // Breadth first: the same elements, and the images looked at one by one.
    std::size_t elements = 0;
    bool lazy = false;
    std::deque<const GumboNode*> queue;
    if (parsed.root()) queue.push_back(parsed.root());
    while (!queue.empty()) {
        const GumboNode* n = queue.front();
        queue.pop_front();
        if (const GumboVector* children = childrenOf(n)) {
            ++elements;
            for (unsigned i = 0; i < children->length; ++i) queue.push_back(static_cast<const GumboNode*>(children->data[i]));
        }
        if ((n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) && n->v.element.tag == GUMBO_TAG_IMG) {
            const std::optional<QString> src = htmlAttribute(n, "src"), dataSrc = htmlAttribute(n, "data-src");
            if ((!src || src->trimmed().isEmpty()) && dataSrc && !dataSrc->isEmpty()) lazy = true;
        }
    }
    fuzz::require(elements == seen.size(), "the walk finds every element");
    fuzz::require(hasLazyImages(parsed.root()) == lazy, "lazy images agree");

    // The text a reader sees: no run of blanks, no blank at either end.
    const QString text = htmlPlainText(parsed.root());
    fuzz::require(!text.contains(QStringLiteral("  ")), "white space collapsed");
    fuzz::require(!text.startsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n')),
                  "no blank at the end");

    MailHtmlViewState state(html);
    fuzz::require(state.hasLazyImages() == lazy, "the view state parses the same");

    const HtmlPrescan bounded = prescanHtml(html.toUtf8());
    fuzz::require(bounded.html.size() <= html.toUtf8().size() + htmlCutNotice().toUtf8().size() + 64 || bounded.cut,
                  "the pre-scan adds nothing but the notice");
    const HtmlRenderTree tree = buildHtmlRenderTree(parsed);
    fuzz::require(tree.images >= 0 && tree.links >= 0, "counters");
    fuzz::require(tree.hasRemoteImages == lazy, "the tree's banner agrees");
    fuzz::require(htmlBodyText(html) == text, "the body text is the reader's text");

    const QString source = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QByteArray decoded = decodeDataUri(source);
        const qsizetype comma = source.indexOf(QLatin1Char(','));
        const qsizetype encoded = comma < 0 ? source.size() : source.size() - comma - 1;
        fuzz::require(decoded.size() <= encoded / 4 * 3 && decoded.size() + 2 >= encoded / 4 * 3, "three bytes a group");
    } catch (const std::invalid_argument&) {
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        fuzz::require(checkImageHeader(bytes) == bytes, "a passing header gives the bytes unchanged");
    } catch (const ImageRefused&) {
    }
    return 0;
}
