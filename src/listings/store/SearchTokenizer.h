#pragma once
#include <QString>

struct sqlite3;

// The full-text tokenizer of programme search, registered on a connection as "orvinta": every
// letter or digit (full-width forms and case folded, spaces and punctuation left out) is a token,
// and so is every pair of neighbours at the same place. A query of one character looks up the
// character; a longer one is the phrase of its pairs, so any substring of a title is found,
// one and two Chinese characters included, from an index read in order.
bool registerSearchTokenizer(sqlite3 *db);

// Goes up whenever the folding changes: an index made with another folding is made again.
constexpr int SearchFoldVersion = 2;

// A text as the tokenizer sees it, letters only, folded; for the plain scan while the index is rebuilt.
QString searchFolded(const QString &text);

// The full-text query for a search: the phrase of the query's folded letters (so that nothing of
// the query, a quote or a NUL, reaches the query syntax); empty when there is nothing to look for.
QString searchPhrase(const QString &query);
