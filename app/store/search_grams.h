#pragma once

// The full-text tokenizer "kesto_grams" of the index that picks search candidates for texts of
// one or two characters (the trigram index cannot): a body gives every character and every pair
// of neighbouring characters, ASCII letters in lower case as LIKE compares them, whitespace left
// out; a query is one token, its whole folded text.

#include <QString>

struct sqlite3;

namespace kesto {

inline constexpr char kSearchGramsTokenizer[] = "kesto_grams";

// Registers the tokenizer on the connection.
void registerSearchGrams(sqlite3* connection);
// The texts the grams index can lead: one or two code points, no whitespace of the tokenizer's.
bool isSearchGramText(const QString& text);

}  // namespace kesto
