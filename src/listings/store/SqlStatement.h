#pragma once
#include <QString>

#include <optional>

#include <sqlite3.h>

// A prepared SQLite statement that finalises itself, with Qt strings in and out (UTF-8): the
// store runs every statement with values through it, a query row by row and a write at once.
class SqlStatement
{
public:
    // An invalid statement (false) when the SQL does not compile or there is no connection.
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    explicit operator bool() const { return m_statement != nullptr; }

    void bindAt(int index, const QString &text);
    void bindAt(int index, qint64 value);
    // None binds NULL.
    void bindAt(int index, std::optional<qint64> value);
    // UTF-8 bytes that SQLite reads where they are: they must outlive the next run. Saves a copy
    // per value where a statement runs for every row of a big import.
    void bindUtf8InPlace(int index, const char *bytes, qsizetype size);

    // The next row of a query; false at the end or on an error.
    bool nextRow();
    // Runs a statement that returns no rows, and readies it for the next binding and run.
    bool execute();
    // The rows ran out, rather than a step failing.
    bool reachedEnd() const { return m_lastStep == SQLITE_DONE; }
    // Back to the first row, for a query run again with new values.
    void reset();
    // The last step failed because another connection held the file.
    bool wasBusy() const { return m_lastStep == SQLITE_BUSY || m_lastStep == SQLITE_LOCKED; }
    // Rows changed by the last execute().
    int changes() const;

    QString textAt(int column) const;
    qint64 integerAt(int column) const;
    std::optional<qint64> optionalIntegerAt(int column) const;
    bool isNullAt(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_lastStep = SQLITE_OK;
};
