#pragma once
#include "listings/reading/ListingsCounts.h"
#include "listings/reading/XmltvReader.h"
#include "listings/store/ListingsStore.h"

#include <QString>

#include <functional>

class ChannelNameRules;
class QIODevice;

// One source's file read into the store: the new guide replaces the source's old one in one
// transaction, or, when the file is broken, nothing changes.
// Reading and inserting run on two threads side by side; `progress` hears from the writing one.
struct ListingsImportOutcome : ListingsCounts
{
    bool ok = false;
    QString error;
};

// The file's channels join the guide's by `rules` (the rules without an alias table when none); its times move by the
// source's offset.
ListingsImportOutcome importListings(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source,
                                     qint64 now, const std::function<bool(qint64 bytes, int programmes)> &progress = {},
                                     const ChannelNameRules *rules = nullptr);

// The same for any reader of XMLTV's records (a guide asked per channel and day): `read` hands
// its channels and programmes to the sink, on a thread of its own, and says what it read; the
// import is importListings' own, so such a source merges as any other does.
using ListingsRecordReader = std::function<XmltvReader::Result(const XmltvReader::Sink &sink)>;
ListingsImportOutcome importRecords(const ListingsRecordReader &read, ListingsStore &store,
                                    const ListingsStore::Source &source, qint64 now,
                                    const std::function<bool(qint64 bytes, int programmes)> &progress = {},
                                    const ChannelNameRules *rules = nullptr);
