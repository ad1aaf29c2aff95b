/*
 * Implements the FTS5 tokenizer used by programme search and an SQL function named orvinta_fold.
 * Both pass text through the same decode and fold steps, so the index and the plain scan see the
 * same letters. registerSearchTokenizer gets the FTS5 API from the connection and registers the
 * function and the tokenizer. For a document, the tokenizer emits each pair of neighbouring
 * letters and, at the same position, each single letter. A query longer than one letter emits only
 * its pairs.
 */
#include "listings/store/SearchTokenizer.h"

#include <QChar>
#include <QList>

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace {

struct Letter
{
    char32_t code;
    // End is exclusive; FTS5 receives these offsets with each token.
    int start; // byte offsets in the original text
    int end;
};

// One code point from UTF-8; a broken byte counts as itself.
char32_t decode(const unsigned char *text, int size, int &i)
{
    const unsigned char c = text[i];
    // The length comes from the lead byte: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives
    // 4. For example, é is C3 A9: C3 >> 5 is 6, so the code is (0x03 << 6) | 0x29 = 0xE9.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text takes its lead byte alone, so decoding never reads
    // past size.
    if (i + length > size)
        length = 1;
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1f) : length == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (text[i + k] & 0x3f);
    i += length;
    return code;
}

// Folded for matching, or 0 for what is left out. Format characters (zero-width spaces and
// joiners, the byte order mark, the soft hyphen, direction marks) are invisible and go too.
char32_t fold(char32_t c)
{
    // For example, full-width Ａ (0xFF21) minus 0xFEE0 is 0x41, which the next step lowers to a.
    if (c >= 0xff01 && c <= 0xff5e)
        c -= 0xfee0; // full-width forms
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            return c + 32;
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : 0;
    }
    // Drops the general punctuation block, CJK symbols and punctuation, the rest of the half- and
    // full-width forms, the no-break space and the middle dot.
    if ((c >= 0x2000 && c <= 0x206f) || (c >= 0x3000 && c <= 0x303f) || (c >= 0xff00 && c <= 0xffef)
        || c == 0xa0 || c == 0xb7)
        return 0;
    // Guards the call to QChar::category, since a four-byte sequence can decode above the last
    // valid code point.
    if (c <= QChar::LastValidCodePoint && QChar::category(c) == QChar::Other_Format)
        return 0;
    return c;
}

int encode(char32_t c, char *out)
{
    if (c < 0x80) { out[0] = char(c); return 1; }
    if (c < 0x800) { out[0] = char(0xc0 | (c >> 6)); out[1] = char(0x80 | (c & 0x3f)); return 2; }
    if (c < 0x10000) {
        out[0] = char(0xe0 | (c >> 12)); out[1] = char(0x80 | ((c >> 6) & 0x3f)); out[2] = char(0x80 | (c & 0x3f));
        return 3;
    }
    out[0] = char(0xf0 | (c >> 18)); out[1] = char(0x80 | ((c >> 12) & 0x3f));
    out[2] = char(0x80 | ((c >> 6) & 0x3f)); out[3] = char(0x80 | (c & 0x3f));
    return 4;
}

// The folded letters of UTF-8 text, decoded exactly as the tokenizer decodes it, so that the
// plain scan and the index agree on every byte.
QByteArray foldedUtf8(const char *text, int size)
{
    QByteArray folded;
    folded.reserve(size);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    char buffer[4];
    for (int i = 0; i < size;)
        if (const char32_t f = fold(decode(bytes, size, i)))
            folded.append(buffer, encode(f, buffer));
    return folded;
}

// For example, "Ab c" folds to a, b, c. The document tokens are "ab" and "a" at position 0, "bc"
// and "b" at 1, and "c" at 2. The query "abc" gives "ab" and "bc", which match at consecutive
// positions.
int tokenize(Fts5Tokenizer *, void *context, int flags, const char *text, int size,
             int (*token)(void *, int, const char *, int, int, int))
{
    std::vector<Letter> letters;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (int i = 0; i < size;) {
        const int start = i;
        const char32_t folded = fold(decode(bytes, size, i));
        if (folded)
            letters.push_back({folded, start, i});
    }
    // Two encoded letters of up to four bytes each.
    char buffer[8];
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    const size_t n = letters.size();
    for (size_t i = 0; i < n; ++i) {
        const bool pair = i + 1 < n;
        if (pair) {
            int length = encode(letters[i].code, buffer);
            length += encode(letters[i + 1].code, buffer + length);
            if (int rc = token(context, 0, buffer, length, letters[i].start, letters[i + 1].end); rc != SQLITE_OK)
                return rc;
        }
        // A longer query is its pairs alone; the document has each letter too, at the same place.
        if (query && n > 1)
            continue;
        const int length = encode(letters[i].code, buffer);
        if (int rc = token(context, pair ? FTS5_TOKEN_COLOCATED : 0, buffer, length, letters[i].start, letters[i].end);
            rc != SQLITE_OK)
            return rc;
    }
    // Empty or all-punctuation text yields no tokens.
    return SQLITE_OK;
}

// The tokenizer keeps no state: every instance is the address of one static object, which destroy
// leaves alone.
int create(void *, const char **, int, Fts5Tokenizer **out)
{
    static int instance;
    *out = reinterpret_cast<Fts5Tokenizer *>(&instance);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer *) {}

// A NULL argument has 0 bytes, so it folds to an empty text.
void foldFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const QByteArray folded = foldedUtf8(text, sqlite3_value_bytes(arguments[0]));
    // Transient because folded is freed when the function returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

QString searchFolded(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return QString::fromUtf8(foldedUtf8(utf8.constData(), int(utf8.size())));
}

QString searchPhrase(const QString &query)
{
    const QString folded = searchFolded(query);
    // The folded text holds no double quote, since fold drops every ASCII character except letters
    // and digits.
    return folded.isEmpty() ? QString() : u'"' + folded + u'"';
}

bool registerSearchTokenizer(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    // Binding a pointer of type fts5_api_ptr to SELECT fts5(?1) is how FTS5 hands out its API; on
    // a build without FTS5 this fails and registration returns false.
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!api || api->iVersion < 2)
        return false;
    // Marked deterministic, so SQLite may use the function in indexes and constant expressions.
    if (sqlite3_create_function(db, "orvinta_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                                nullptr, nullptr) != SQLITE_OK)
        return false;
    static fts5_tokenizer tokenizer{create, destroy, tokenize};
    return api->xCreateTokenizer(api, "orvinta", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}
