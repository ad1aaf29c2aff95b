// Fuzz target: a title and a query (the first byte says where the input parts). The index and
// the plain scan must agree: the phrase search finds the title exactly when the folded query is
// part of the folded title, and SQL's fold is the program's.
#include "listings/store/SearchTokenizer.h"
#include "listings/store/SqlStatement.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {
sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK || !registerSearchTokenizer(opened)
            || sqlite3_exec(opened, "CREATE VIRTUAL TABLE t USING fts5(title, tokenize='orvinta')", nullptr, nullptr,
                            nullptr) != SQLITE_OK)
            std::abort();
        return opened;
    }();
    return db;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = 1 + data[0] % size;
    const auto *text = reinterpret_cast<const char *>(data);
    const QString title = QString::fromUtf8(text + 1, qsizetype(split - 1));
    const QString query = QString::fromUtf8(text + split, qsizetype(size - split));

    sqlite3_exec(database(), "DELETE FROM t", nullptr, nullptr, nullptr);
    SqlStatement insert(database(), "INSERT INTO t(rowid, title) VALUES(1, ?1)");
    insert.bindAt(1, title);
    if (!insert.execute())
        std::abort();

    // As the store asks.
    SqlStatement match(database(), "SELECT count(*) FROM t WHERE t MATCH ?1");
    const QString phrase = searchPhrase(query);
    match.bindAt(1, phrase);
    const bool indexed = !phrase.isEmpty() && match.nextRow() && match.integerAt(0) == 1;

    SqlStatement scan(database(), "SELECT orvinta_fold(?1), instr(orvinta_fold(?1), ?2) > 0");
    const QString folded = searchFolded(query);
    scan.bindAt(1, title);
    scan.bindAt(2, folded);
    if (!scan.nextRow() || scan.textAt(0) != searchFolded(title))
        std::abort();
    if (indexed != (!folded.isEmpty() && scan.integerAt(1) == 1))
        std::abort();
    return 0;
}
