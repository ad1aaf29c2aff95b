#pragma once
#include <sqlite3.h>

// What became of a user's edit that changes the guide: done; kept in the user's file, the guide
// to follow it once the import that holds the guide's file ends (the same edit again then); or
// not possible.
enum class GuideEdit { Done, Later, Failed };

// A write transaction on one of the store's two files, rolled back when it ends uncommitted. It
// takes that file's write lock at its start (waiting as the connection's busy handler allows) and
// no other's: an import holds the guide's file alone, so the user's own writes, which take only
// theirs, never wait behind it. A transaction that writes to both takes the other's lock at its
// first write there.
class StoreTransaction
{
public:
    enum class File { Guide, User };
    // The connections' busy handler: how long a write waits for a file's lock.
    static constexpr int DefaultWaitMs = 5000;
    // How long a user's edit of the guide waits before it is left for the import's end.
    static constexpr int BriefWaitMs = 100;

    // waitMs: how long to wait for the file's lock, when not as long as the busy handler allows (a
    // user's edit of the guide waits briefly: an import may hold it for minutes).
    StoreTransaction(sqlite3 *db, File file, int waitMs = -1);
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
