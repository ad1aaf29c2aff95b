#pragma once
#include <QString>

#include <sqlite3.h>

// A prepared SQLite statement that finalises itself, with Qt strings in and out (UTF-8).
class SqlStatement
{
public:
    explicit SqlStatement(sqlite3_stmt *statement);
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt *handle() const { return m_statement; }

    void bindAt(int index, const QString &text);
    void bindAt(int index, qint64 value);
    bool nextRow();
    // Runs a statement that returns no rows.
    bool execute();
    QString textAt(int column) const;
    qint64 integerAt(int column) const;
    bool isNullAt(int column) const;

    static void bindText(sqlite3_stmt *statement, int index, const QString &text);
    static QString textOf(sqlite3_stmt *statement, int column);

private:
    sqlite3_stmt *m_statement = nullptr;
};
