/*
 * Opens a write transaction with a plain BEGIN, then takes one file's write lock with an UPDATE
 * that matches no row, waiting waitMs when given and then restoring DefaultWaitMs. commit() and
 * rollback() both clear m_open first, so the destructor's rollback does nothing after either.
 */
#include "listings/store/StoreTransaction.h"

StoreTransaction::StoreTransaction(sqlite3 *db, File file, int waitMs) : m_db(db)
{
    // BEGIN IMMEDIATE would lock every attached file; a write that changes nothing locks one.
    const char *lock = file == File::Guide ? "UPDATE main.meta SET value = value WHERE 0"
                                           : "UPDATE user.user_meta SET value = value WHERE 0";
    if (!m_db || sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    if (waitMs >= 0)
        sqlite3_busy_timeout(m_db, waitMs);
    const int locked = sqlite3_exec(m_db, lock, nullptr, nullptr, nullptr);
    if (waitMs >= 0)
        sqlite3_busy_timeout(m_db, DefaultWaitMs);
    if (locked != SQLITE_OK) {
        // The low byte is the primary result code, so extended busy or locked codes also count as
        // busy.
        m_busy = (locked & 0xff) == SQLITE_BUSY || (locked & 0xff) == SQLITE_LOCKED;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    m_open = true;
}

StoreTransaction::~StoreTransaction()
{
    rollback();
}

bool StoreTransaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void StoreTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // SQLite may already have ended the transaction after some errors; ROLLBACK is sent only while
    // one is still open.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
