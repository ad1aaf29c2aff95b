/*
 * Owns one prepared statement. The statement stays null when there is no connection or the SQL
 * does not prepare, and the destructor finalizes it. nextRow steps through a query's rows and
 * reset readies it to run again. execute runs a write as one step and resets at once, so the same
 * statement can be bound and run again.
 */
#include "listings/store/SqlStatement.h"

SqlStatement::SqlStatement(sqlite3 *db, const char *sql)
{
    if (!db || sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        m_statement = nullptr;
}

SqlStatement::~SqlStatement()
{
    // Finalizing a null statement is a harmless no-op in SQLite.
    sqlite3_finalize(m_statement);
}

void SqlStatement::bindAt(int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Transient because bytes is freed when this returns.
    sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SqlStatement::bindAt(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void SqlStatement::bindAt(int index, std::optional<qint64> value)
{
    if (value)
        sqlite3_bind_int64(m_statement, index, *value);
    else
        sqlite3_bind_null(m_statement, index);
}

void SqlStatement::bindUtf8InPlace(int index, const char *bytes, qsizetype size)
{
    // With SQLITE_STATIC the caller must keep the bytes alive and unchanged until this parameter
    // is bound again or the statement is finalized.
    sqlite3_bind_text(m_statement, index, bytes, int(size), SQLITE_STATIC);
}

bool SqlStatement::nextRow()
{
    m_lastStep = sqlite3_step(m_statement);
    return m_lastStep == SQLITE_ROW;
}

bool SqlStatement::execute()
{
    if (!m_statement)
        return false;
    m_lastStep = sqlite3_step(m_statement);
    // Reset keeps the bindings, so a caller can bind only the parameters that change.
    sqlite3_reset(m_statement);
    return m_lastStep == SQLITE_DONE;
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
}

int SqlStatement::changes() const
{
    // Counts the connection's last INSERT, UPDATE or DELETE, not this statement's alone, so read
    // it right after execute.
    return m_statement ? sqlite3_changes(sqlite3_db_handle(m_statement)) : 0;
}

QString SqlStatement::textAt(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The text is fetched before its length, the order SQLite requires; a NULL column gives an
    // empty string.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

qint64 SqlStatement::integerAt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::optional<qint64> SqlStatement::optionalIntegerAt(int column) const
{
    return isNullAt(column) ? std::nullopt : std::optional(integerAt(column));
}

bool SqlStatement::isNullAt(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
