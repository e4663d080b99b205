/*
 * Copies an HTML body into a new buffer in one pass from left to right, bounding its length, its
 * nesting depth and the attributes of a tag. The entry function picks where to cut, then the
 * scanner hands each "<" to a reader that moves i_ past what it has read. Start tags push onto a
 * stack of open elements and end tags pop it, so the depth follows what a parser would have open.
 * Tags beyond the depth bound are left out while their text stays, unless the element's content is
 * one that is never shown. A scanner serves one run, since its output is moved out at the end.
 */
#include "mail/html/html_prescan.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kesto {

QString htmlCutNotice() { return QStringLiteral("본문이 길어 앞부분만 보여 드립니다"); }

namespace {

// Implied ends look this far down the open elements at most, so a hostile body keeps each step
// constant.
constexpr std::size_t kImpliedEndReach = 64;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// These have no content and no end tag, so they are written but never pushed onto the stack;
// pushed, they would count as depth that nothing closes.
bool isVoid(std::string_view n) {
    return oneOf(n, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                     "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image"});
}
// A "<" inside these is text, not markup, until the element's own end tag, so startTag passes
// their content to rawText.
bool isRawText(std::string_view n) {
    return oneOf(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}
// The body view shows nothing of these; a dropped one takes its content along.
bool isHiddenContent(std::string_view n) {
    return oneOf(n, {"script", "style", "template", "noscript", "title", "head", "textarea"});
}
// A start tag of one of these ends an open "p" that has no end tag of its own.
bool closesParagraph(std::string_view n) {
    return oneOf(n, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                     "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                     "hgroup", "hr", "li", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul",
                     "dd", "dt"});
}

class Prescanner {
public:
    // Only the pointer is kept, so the bytes must outlive the scanner.
    explicit Prescanner(const char* data, std::size_t size) : s_(data), n_(size) { out_.reserve(qsizetype(size)); }

    HtmlPrescan run(bool cut) {
        while (i_ < n_) {
            if (s_[i_] != '<') {
                const char* next = static_cast<const char*>(std::memchr(s_ + i_, '<', n_ - i_));
                const std::size_t end = next ? std::size_t(next - s_) : n_;
                copyOut(i_, end);
                i_ = end;
                continue;
            }
            if (startsWith("<!--")) {
                comment();
            } else if (i_ + 1 < n_ && (s_[i_ + 1] == '!' || s_[i_ + 1] == '?')) {
                // A doctype or processing instruction is copied as it stands up to its first ">",
                // or to the end of the input without one.
                skipTo('>', i_ + 2);
            } else if (i_ + 2 < n_ && s_[i_ + 1] == '/' && isAsciiLetter(s_[i_ + 2])) {
                endTag();
            } else if (i_ + 1 < n_ && isAsciiLetter(s_[i_ + 1])) {
                startTag();
            } else {
                // A "<" that opens nothing, as in "a < b", is plain text. Stepping over this one
                // character keeps the loop moving.
                copyOut(i_, i_ + 1);
                ++i_;
            }
        }
        HtmlPrescan result;
        if (cut) {
            closeHiddenForNotice();
            // Written straight to out_ and not through copyOut, so the notice appears even when
            // the cut fell inside a muted element.
            out_ += "<p>";
            out_ += htmlCutNotice().toUtf8();
            out_ += "</p>";
        }
        result.html = std::move(out_);
        result.cut = cut;
        result.droppedTags = droppedTags_;
        result.droppedAttributes = droppedAttributes_;
        return result;
    }

private:
    // One open element: its id from intern, and whether its start tag was within the depth bound.
    // Dropped elements are pushed too, so that their end tags find their match and are dropped
    // with them.
    struct Open {
        int name;
        bool kept;
    };

    bool startsWith(const char* text) const {
        const std::size_t len = std::strlen(text);
        return n_ - i_ >= len && std::memcmp(s_ + i_, text, len) == 0;
    }
    bool suppressed() const { return suppressAt_ >= 0; }
    // While muted this writes nothing, but callers still advance i_, so the hidden content is read
    // and skipped.
    void copyOut(std::size_t from, std::size_t to) {
        if (!suppressed() && to > from) out_.append(s_ + from, qsizetype(to - from));
    }
    void comment() {
        std::size_t from = i_;
        std::size_t at = i_ + 4;
        std::size_t end = n_;
        // "<!-->" and "<!--->" end at once, as the parser reads them.
        if (at < n_ && s_[at] == '>') end = at + 1;
        else if (at + 1 < n_ && s_[at] == '-' && s_[at + 1] == '>') end = at + 2;
        else {
            std::string_view rest(s_ + at, n_ - at);
            const std::size_t close = rest.find("-->");
            end = close == std::string_view::npos ? n_ : at + close + 3;
        }
        copyOut(from, end);
        i_ = end;
    }
    void skipTo(char c, std::size_t at) {
        const char* hit = at < n_ ? static_cast<const char*>(std::memchr(s_ + at, c, n_ - at)) : nullptr;
        const std::size_t end = hit ? std::size_t(hit - s_) + 1 : n_;
        copyOut(i_, end);
        i_ = end;
    }

    // The new id is the size of openCount_ before it grows, so ids run 0, 1, 2 and index both
    // openCount_ and idNames_. The map copies the name as its key before the name is moved away.
    int intern(std::string name) {
        auto [it, added] = names_.try_emplace(name, int(openCount_.size()));
        if (added) {
            openCount_.push_back(0);
            idNames_.push_back(std::move(name));
        }
        return it->second;
    }
    // The pointer lasts only until intern adds a new name, which may move the vector's strings.
    const std::string* nameOf(int id) const { return &idNames_[std::size_t(id)]; }

    // Reads "name" from i_ (at its first letter), lower case.
    std::string tagName() {
        std::string name;
        while (i_ < n_ && !isTagSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>') name.push_back(lower(s_[i_++]));
        return name;
    }

    // Reads the attributes up to and including '>' (or the end); the first kMaxHtmlAttributes are
    // given as their source text in `kept`. True when the tag ends in "/>".
    bool attributes(std::string* kept, bool& closed) {
        int count = 0;
        bool selfClosing = false;
        closed = false;
        while (i_ < n_) {
            const char c = s_[i_];
            if (isTagSpace(c)) {
                ++i_;
                continue;
            }
            if (c == '>') {
                ++i_;
                closed = true;
                return selfClosing;
            }
            // Only a "/" directly before ">" marks the tag as self-closing; elsewhere it merely
            // separates attributes.
            if (c == '/') {
                ++i_;
                selfClosing = i_ < n_ && s_[i_] == '>';
                continue;
            }
            selfClosing = false;
            const std::size_t from = i_;
            // The name: a first '=' belongs to it, as the tokenizer reads it.
            ++i_;
            while (i_ < n_ && !isTagSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>' && s_[i_] != '=') ++i_;
            // Looks ahead over white space with j and moves i_ only when an "=" follows. So "width
            // = 5" is one attribute, while "a b" stays two.
            std::size_t j = i_;
            while (j < n_ && isTagSpace(s_[j])) ++j;
            if (j < n_ && s_[j] == '=') {
                i_ = j + 1;
                while (i_ < n_ && isTagSpace(s_[i_])) ++i_;
                // A quoted value may hold ">" without ending the tag. Without a closing quote it
                // runs to the end of the input, and the tag then counts as not closed.
                if (i_ < n_ && (s_[i_] == '"' || s_[i_] == '\'')) {
                    const char q = s_[i_];
                    const char* close = static_cast<const char*>(std::memchr(s_ + i_ + 1, q, n_ - i_ - 1));
                    i_ = close ? std::size_t(close - s_) + 1 : n_;
                } else {
                    while (i_ < n_ && !isTagSpace(s_[i_]) && s_[i_] != '>') ++i_;
                }
            }
            if (count < kMaxHtmlAttributes) {
                if (kept) {
                    kept->push_back(' ');
                    kept->append(s_ + from, i_ - from);
                }
            } else {
                ++droppedAttributes_;
            }
            ++count;
        }
        return selfClosing;
    }

    // Every removal goes through here, to keep openCount_ and keptDepth_ in step with the stack.
    // Muting ends when the element that began it goes: with suppressAt_ 5 and six open elements,
    // one pop leaves five and resets it to -1.
    void pop() {
        const Open top = stack_.back();
        stack_.pop_back();
        --openCount_[std::size_t(top.name)];
        if (top.kept) --keptDepth_;
        if (suppressAt_ >= 0 && std::size_t(suppressAt_) >= stack_.size()) suppressAt_ = -1;
    }
    // Pops down to and including the nearest open element named in `targets`, not looking past
    // one named in `stops` nor further than kImpliedEndReach.
    void closeNearest(std::initializer_list<std::string_view> targets, std::initializer_list<std::string_view> stops) {
        const std::size_t reach = std::min(stack_.size(), kImpliedEndReach);
        for (std::size_t k = 0; k < reach; ++k) {
            const std::string* name = nameOf(stack_[stack_.size() - 1 - k].name);
            if (!name) return;
            if (oneOf(*name, targets)) {
                for (std::size_t m = 0; m <= k; ++m) pop();
                return;
            }
            if (oneOf(*name, stops)) return;
        }
    }

    void startTag() {
        const std::size_t from = i_;
        ++i_;
        std::string name = tagName();
        std::string kept;
        bool closed = false;
        const bool selfClosing = attributes(&kept, closed);
        if (!closed) {  // cut off inside its tag: the parser drops it
            copyOut(from, n_);
            return;
        }
        // Implied ends come before the depth test below. A "ul" with 300 unclosed "li" so stays
        // two deep instead of growing to 301 and losing its later items.
        if (name == "li") closeNearest({"li"}, {"ul", "ol", "menu", "table", "td", "th"});
        else if (name == "td" || name == "th") closeNearest({"td", "th"}, {"tr", "table"});
        else if (name == "tr") closeNearest({"tr"}, {"table", "tbody", "thead", "tfoot"});
        if (closesParagraph(name)) closeNearest({"p"}, {"div", "li", "td", "th", "table", "ul", "ol", "blockquote", "button"});

        // Dropped elements do not raise keptDepth_, so at the bound every further start tag is
        // dropped, void ones included, until a kept element closes.
        const bool keep = keptDepth_ < kMaxHtmlNesting;
        if (keep) {
            if (!suppressed()) {
                out_.push_back('<');
                out_.append(name.data(), qsizetype(name.size()));
                out_.append(kept.data(), qsizetype(kept.size()));
                if (selfClosing) out_.push_back('/');
                out_.push_back('>');
            }
        } else {
            ++droppedTags_;
        }
        // A "/>" on any other element does not close it in HTML, so "<div/>" is pushed as open
        // like "<div>".
        if (isVoid(name)) return;
        const bool raw = isRawText(name);
        // Without its tag, the text of a dropped "style" or "script" would show up as body text,
        // so the content must go too.
        const bool hides = !keep && isHiddenContent(name);
        const int id = intern(name);
        stack_.push_back(Open{id, keep});
        ++openCount_[std::size_t(id)];
        if (keep) ++keptDepth_;
        // Only the outermost hidden element sets the mark; a nested one must not move it, or
        // muting would end too early.
        if (hides && !suppressed()) suppressAt_ = int(stack_.size() - 1);
        if (raw) rawText(name);
    }

    // The text of a raw-text element up to its end tag, which is handled as any end tag.
    void rawText(const std::string& name) {
        if (name == "plaintext") {
            copyOut(i_, n_);
            i_ = n_;
            return;
        }
        std::size_t at = i_;
        // The name must be followed by white space, "/", ">" or the end of the input, so
        // "</styles>" does not end a "style". The loop stops on the "<" itself, which leaves the
        // end tag for run to read.
        while (at < n_) {
            const char* lt = static_cast<const char*>(std::memchr(s_ + at, '<', n_ - at));
            if (!lt) {
                at = n_;
                break;
            }
            at = std::size_t(lt - s_);
            if (at + 2 + name.size() <= n_ && s_[at + 1] == '/') {
                bool same = true;
                for (std::size_t k = 0; k < name.size() && same; ++k) same = lower(s_[at + 2 + k]) == name[k];
                const std::size_t after = at + 2 + name.size();
                if (same && (after == n_ || isTagSpace(s_[after]) || s_[after] == '/' || s_[after] == '>')) break;
            }
            ++at;
        }
        copyOut(i_, at);
        i_ = at;
    }

    void endTag() {
        const std::size_t from = i_;
        i_ += 2;
        std::string name = tagName();
        bool closed = false;
        // Attributes of an end tag are read only to get past them; the tag is written again below
        // without them.
        attributes(nullptr, closed);
        const auto it = names_.find(name);
        // The count answers at once whether such an element is open. Without it, a stray end tag
        // would empty the whole stack in the loop below.
        if (it == names_.end() || openCount_[std::size_t(it->second)] == 0) {
            // Nothing open by that name: the parser decides ("</p>", "</br>"), within the bound.
            if (keptDepth_ < kMaxHtmlNesting) copyOut(from, i_);
            return;
        }
        const int id = it->second;
        bool kept = false;
        bool hidden = suppressed();
        // Unclosed elements above the match go with it: for "<b><i></b>" both are popped and only
        // "</b>" is written. Each pop undoes one push, so the total work stays linear.
        while (!stack_.empty()) {
            const Open top = stack_.back();
            // Read before pop, which may clear suppressAt_.
            hidden = suppressed() && std::size_t(suppressAt_) <= stack_.size() - 1;
            pop();
            if (top.name == id) {
                kept = top.kept;
                break;
            }
        }
        // An end tag is written only for a start tag that was kept, so a dropped element leaves no
        // stray end behind.
        if (kept && !hidden) out_.append("</").append(name.data(), qsizetype(name.size())).append(">");
    }

    // A cut body may end inside an element whose content is not shown: close it, so that the
    // notice shows.
    void closeHiddenForNotice() {
        // Finds the outermost such element, then closes from the innermost one down to it,
        // skipping those whose start tag was never written. When there is none, lowest stays at
        // the stack's size and nothing is written.
        std::size_t lowest = stack_.size();
        for (std::size_t k = 0; k < stack_.size(); ++k) {
            const std::string* name = nameOf(stack_[k].name);
            if (stack_[k].kept && name && (isHiddenContent(*name) || isRawText(*name))) {
                lowest = k;
                break;
            }
        }
        for (std::size_t k = stack_.size(); k > lowest; --k) {
            if (!stack_[k - 1].kept) continue;
            const std::string* name = nameOf(stack_[k - 1].name);
            if (name) out_.append("</").append(name->data(), qsizetype(name->size())).append(">");
        }
    }

    const char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    QByteArray out_;
    std::unordered_map<std::string, int> names_;
    std::vector<int> openCount_;
    std::vector<std::string> idNames_;
    std::vector<Open> stack_;
    int keptDepth_ = 0;
    // Index in stack_ of the dropped element whose content is being muted, or -1 when output is
    // on.
    int suppressAt_ = -1;
    std::size_t droppedTags_ = 0;
    std::size_t droppedAttributes_ = 0;
};

}  // namespace

HtmlPrescan prescanHtml(const QByteArray& utf8) {
    qsizetype size = utf8.size();
    bool cut = false;
    if (size > kMaxHtmlBytes) {
        cut = true;
        // Cutting before the last "<" within the limit avoids ending in half a tag. A "<" at
        // position 0 would leave an empty body, so that case takes the plain byte cut, as does a
        // text without any.
        const qsizetype lt = utf8.lastIndexOf('<', kMaxHtmlBytes - 1);
        if (lt > 0) {
            size = lt;
        } else {
            size = kMaxHtmlBytes;
            // Not inside a character: back to the start of one.
            while (size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80) --size;
        }
    }
    Prescanner scanner(utf8.constData(), std::size_t(size));
    return scanner.run(cut);
}

}  // namespace kesto
