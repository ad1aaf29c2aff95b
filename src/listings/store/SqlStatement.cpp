#include "listings/store/SqlStatement.h"

SqlStatement::SqlStatement(sqlite3_stmt *statement) : m_statement(statement) {}

SqlStatement::SqlStatement(sqlite3 *db, const char *sql)
{
    if (!db || sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        m_statement = nullptr;
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::bindAt(int index, const QString &text)
{
    bindText(m_statement, index, text);
}

void SqlStatement::bindAt(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

bool SqlStatement::nextRow()
{
    return sqlite3_step(m_statement) == SQLITE_ROW;
}

bool SqlStatement::execute()
{
    return m_statement && sqlite3_step(m_statement) == SQLITE_DONE;
}

QString SqlStatement::textAt(int column) const
{
    return textOf(m_statement, column);
}

qint64 SqlStatement::integerAt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqlStatement::isNullAt(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void SqlStatement::bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

QString SqlStatement::textOf(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}
