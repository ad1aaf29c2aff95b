#pragma once
#include "listings/store/GuideMerge.h"
#include "listings/store/HigherCover.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"

#include <QByteArray>
#include <QSet>
#include <QStringEncoder>

#include <optional>

// One source's guide replaced in the store as one transaction: readers see the old one until
// commit() and keep it when the import is abandoned. The source's channels join the guide's by
// `rules` (GuideMerge), and the commit settles what each touched guide channel shows; the other
// sources' rows stay as they are. `offset` seconds are added to the file's times. Programmes that
// ended more than a week before `now` are left out. The commit does not copy the log into the database: call
// ListingsStore::checkpoint() after it, off the user-interface thread.
class StoreImport
{
public:
    StoreImport(ListingsStore &store, const QString &source, qint64 now, const ChannelNameRules *rules = nullptr,
                qint64 offset = 0);
    ~StoreImport(); // rolls back unless committed
    StoreImport(const StoreImport &) = delete;
    StoreImport &operator=(const StoreImport &) = delete;

    bool ok() const { return m_ok; }
    void add(const XmltvChannel &channel);
    void add(const XmltvProgramme &programme);
    // Programmes left out as long past.
    int dropped() const { return m_dropped; }
    // When the last of the file's programmes ends, those left out included.
    qint64 lastEnd() const { return m_lastEnd; }
    bool commit(const ListingsStore::Source &record);

private:
    ListingsStore &m_store;
    qint64 m_sourceId = 0;
    qint64 m_oldest;
    qint64 m_offset;
    bool m_ok = false;
    int m_dropped = 0;
    qint64 m_lastEnd = 0;
    qint64 m_rows = 0;
    bool m_missingStops = false;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
    std::optional<GuideMerge> m_merge;
    QSet<QString> m_touched;
    QString m_lastChannel;
    QString m_lastGuideChannel;
    // Rows are marked shown or hidden as they go in, against what higher sources show; a guide
    // channel whose programmes come in more than one run, or without stops, is settled at commit.
    qint64 m_rank = 0;
    HigherCover m_cover;
    bool m_coverExact = false;
    QSet<QString> m_begun;
    QSet<QString> m_inexact;
    std::optional<ListingsStore::UnmappedForWriting> m_unmapped;
    std::optional<StoreTransaction> m_transaction;
    std::optional<SqlStatement> m_programme;
};
