/*
 * Splits text into tokens of one and two characters for an FTS5 index and registers that tokenizer
 * on an SQLite connection. registerSearchGrams() gets the FTS5 interface through fts5Of() and
 * hands it the create, destroy and tokenize callbacks, which SQLite then calls itself. Indexed
 * text is walked one character at a time with decode(), while a query is passed on whole, so a
 * query of three characters equals no stored token. isSearchGramText() tells beforehand whether a
 * text fits.
 */
#include "store/search_grams.h"

#include <QList>
#include <sqlite3.h>

#include <string>

namespace kesto {

namespace {

bool isGramSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One code point of UTF-8 from p (before end): its value and its length; invalid bytes count one.
char32_t decode(const unsigned char* p, const unsigned char* end, int& length) {
    // The high bits of the lead byte give the length, and each further byte adds six bits: C3 A9
    // starts as 3, then 3 << 6 | 0x29 gives E9. A sequence cut off by end is taken as a single
    // byte, so the caller never steps past the text.
    const unsigned char b = *p;
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (end - p < n) n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3F);
    length = n;
    return c;
}

// Only A to Z change and the byte count stays the same, so the bytes of multi-byte characters pass
// through as they are.
void appendFolded(std::string& out, const char* bytes, int length) {
    for (int i = 0; i < length; ++i) {
        const char ch = bytes[i];
        out.push_back(ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch);
    }
}

// Tokenizing needs no state; the empty object only gives FTS5 a handle to pass back and destroy.
struct Tokenizer {};

int create(void*, const char**, int, Fts5Tokenizer** out) {
    *out = reinterpret_cast<Fts5Tokenizer*>(new Tokenizer);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer* t) { delete reinterpret_cast<Tokenizer*>(t); }

// Offsets given to the callback are bytes in the original text. The body "Ab c" yields a (0 to 1),
// b (1 to 2), ab (0 to 2) and c (3 to 4); no pair spans the space because whitespace resets
// previousStart. A result other than SQLITE_OK from the callback ends the walk and is returned.
int tokenize(Fts5Tokenizer*, void* context, int flags, const char* text, int length,
             int (*token)(void*, int, const char*, int, int, int)) {
    std::string folded;
    if (flags & FTS5_TOKENIZE_QUERY) {
        appendFolded(folded, text, length);
        return folded.empty() ? SQLITE_OK : token(context, 0, folded.data(), int(folded.size()), 0, length);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    int previousStart = -1, previousLength = 0;
    while (p < end) {
        int n = 0;
        const char32_t c = decode(p, end, n);
        const int start = int(reinterpret_cast<const char*>(p) - text);
        if (isGramSpace(c)) {
            previousStart = -1;
        } else {
            folded.clear();
            appendFolded(folded, text + start, n);
            if (const int rc = token(context, 0, folded.data(), int(folded.size()), start, start + n); rc != SQLITE_OK) return rc;
            if (previousStart >= 0) {
                folded.clear();
                appendFolded(folded, text + previousStart, previousLength + n);
                if (const int rc = token(context, 0, folded.data(), int(folded.size()), previousStart, start + n); rc != SQLITE_OK)
                    return rc;
            }
            previousStart = start;
            previousLength = n;
        }
        p += n;
    }
    return SQLITE_OK;
}

fts5_api* fts5Of(sqlite3* connection) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        // FTS5 writes its interface pointer into api when the statement is stepped, and it accepts
        // the bound pointer only under exactly this type name.
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no branch of its own;
    // api is then still null.
    sqlite3_finalize(statement);
    return api;
}

}  // namespace

void registerSearchGrams(sqlite3* connection) {
    // Without it (no FTS5, or a file that cannot be read yet) the index's statements fail with
    // the library's own error, which says more than anything said here.
    if (fts5_api* api = fts5Of(connection)) {
        static fts5_tokenizer grams{create, destroy, tokenize};
        api->xCreateTokenizer(api, kSearchGramsTokenizer, nullptr, &grams, nullptr);
    }
}

bool isSearchGramText(const QString& text) {
    // Counted in code points, not UTF-16 units, so a character stored as a surrogate pair counts
    // as one, as it does in tokenize().
    const QList<uint> points = text.toUcs4();
    if (points.isEmpty() || points.size() > 2) return false;
    for (const uint c : points)
        if (isGramSpace(char32_t(c))) return false;
    return true;
}

}  // namespace kesto
