#pragma once
#include <sqlite3.h>

// A write transaction on one of the store's two files, rolled back when it ends uncommitted. It
// takes that file's write lock at its start (waiting as the connection's busy handler allows) and
// no other's: an import holds the guide's file alone, so the user's own writes, which take only
// theirs, never wait behind it. A transaction that writes to both takes the other's lock at its
// first write there.
class StoreTransaction
{
public:
    enum class File { Guide, User };

    StoreTransaction(sqlite3 *db, File file);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    // Whether it began.
    explicit operator bool() const { return m_open; }
    bool commit();
    void rollback();
    // It could not begin because another connection held the file.
    bool wasBusy() const { return m_busy; }

private:
    sqlite3 *m_db;
    bool m_open = false;
    bool m_busy = false;
};
