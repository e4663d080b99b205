#pragma once

// The parse step of a mail's HTML body: the body parsed as a fragment, a walk over its elements
// in document order that runs only as far as it is asked (an explicit stack, so a deeply nested
// body cannot overflow the call stack), the test for images that wait for their address in
// data-src, and when a body image has to load again. No widgets and no coroutines: the fuzz
// target builds this file alone.

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace kesto {

using HtmlNode = GumboInternalNode;

// A body parsed as an HTML fragment in a div element. The tree lives as long as this object.
class ParsedHtmlFragment {
public:
    // The body bounded first (html_prescan.h), then parsed in the context of a div.
    explicit ParsedHtmlFragment(const QString& html);
    explicit ParsedHtmlFragment(const QByteArray& utf8);
    ~ParsedHtmlFragment();
    ParsedHtmlFragment(const ParsedHtmlFragment&) = delete;
    ParsedHtmlFragment& operator=(const ParsedHtmlFragment&) = delete;

    // The fragment's root; its children are the body's top-level nodes.
    const HtmlNode* root() const;
    // Whether the body was cut at its length bound (it then ends with the cut notice).
    bool cut() const { return cut_; }

private:
    struct Arena;
    QByteArray utf8_;  // the parser's nodes point into it
    std::unique_ptr<Arena> arena_;
    GumboInternalOutput* output_ = nullptr;
    bool cut_ = false;
};

// The elements at or below a node in document order: each element before its descendants,
// siblings first to last; text and comments are walked, not given. Each step runs on demand.
class HtmlElementsInOrder {
public:
    explicit HtmlElementsInOrder(const HtmlNode* node);
    // The next element, or null when the walk is over.
    const HtmlNode* next();
    // Nodes taken off the stack so far (elements and others).
    std::size_t visited() const { return visited_; }

private:
    std::vector<const HtmlNode*> stack_;
    std::size_t visited_ = 0;
};
HtmlElementsInOrder htmlElementsInOrder(const HtmlNode* node);

// The element's lower-case tag name ("img"); empty for a node that is not an element.
QString htmlTagName(const HtmlNode* node);
// The attribute's value, none when the element has no such attribute.
std::optional<QString> htmlAttribute(const HtmlNode* node, const char* name);

// The text a reader sees: text nodes in document order with white space collapsed, a line break
// for br and around block elements, nothing of script, style, head or template. An explicit
// stack, like the walk above.
QString htmlPlainText(const HtmlNode* root);

// Whether any img element has a src that is absent or blank and a data-src that is present and
// not empty (one space counts). Stops at the first one.
bool hasLazyImages(const HtmlNode* root);
// Whether the element is such an img.
bool isRemoteImageElement(const HtmlNode* element);

enum class MailImageSourceKind { none, data, kesto, remote };
MailImageSourceKind mailImageSourceKind(const QString& src, const QString& dataSrc);

// What a body image's load depends on.
struct MailImageSource {
    QString src;      // empty when absent
    QString dataSrc;  // empty when absent
    bool showImages = false;
    MailImageSourceKind kind() const { return mailImageSourceKind(src, dataSrc); }
};
// Whether an image given new settings drops its pending load and loads again: any change of
// src or data-src, or for a remote image a change of the show-images choice.
bool mailImageNeedsReload(const MailImageSource& previous, const MailImageSource& next);

// The state of a mail's HTML view: the parsed body, its lazy images and the reader's
// "이미지 보기" choice, which a new body turns off again.
class MailHtmlViewState {
public:
    explicit MailHtmlViewState(QString body);
    // The view given a body: parsed again, and the choice reset, only when the text differs.
    void setBody(const QString& body);
    void setShowImages(bool show) { showImages_ = show; }

    const QString& body() const { return body_; }
    const ParsedHtmlFragment& parsed() const { return *parsed_; }
    bool hasLazyImages() const { return hasLazyImages_; }
    bool showImages() const { return showImages_; }
    // The bar "외부 이미지를 표시하지 않았습니다" with its "이미지 보기" button.
    bool remoteImagesBarShown() const { return hasLazyImages_ && !showImages_; }

private:
    void parse();
    QString body_;
    std::unique_ptr<ParsedHtmlFragment> parsed_;
    bool hasLazyImages_ = false;
    bool showImages_ = false;
};

}  // namespace kesto
