/*
 * Wraps one prepared SQLite statement and finalises it on destruction. Copying is deleted, so each
 * object owns its handle. Text is bound and read as UTF-8.
 */
#pragma once
#include <QString>

#include <sqlite3.h>

// A prepared SQLite statement that finalises itself, with Qt strings in and out (UTF-8).
class SqlStatement
{
public:
    explicit SqlStatement(sqlite3_stmt *statement) : m_statement(statement) {}
    SqlStatement(sqlite3 *db, const char *sql)
    {
        // A null database or a failed prepare leaves the statement null, and operator bool is then
        // false.
        if (!db || sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    // sqlite3_finalize on a null statement is a no-op, so a failed prepare still destructs safely.
    ~SqlStatement() { sqlite3_finalize(m_statement); }
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt *get() const { return m_statement; }

    void bind(int index, const QString &text) { bindText(m_statement, index, text); }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    // Returns false for both SQLITE_DONE and an error, so the caller cannot tell the two apart.
    bool step() { return sqlite3_step(m_statement) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() { return m_statement && sqlite3_step(m_statement) == SQLITE_DONE; }
    QString text(int column) const { return textOf(m_statement, column); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

    static void bindText(sqlite3_stmt *statement, int index, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes is destroyed
        // when this returns.
        sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    static QString textOf(sqlite3_stmt *statement, int column)
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        // The length is read after sqlite3_column_text, so it is the UTF-8 byte count.
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};
