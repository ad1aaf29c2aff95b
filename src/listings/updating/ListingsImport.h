#pragma once
#include "listings/store/ListingsStore.h"

#include <QString>

#include <functional>

class QIODevice;

// One source's file read into the store: the new guide replaces the source's old one in one
// transaction, or, when the file is broken, nothing changes.
struct ListingsImportOutcome
{
    bool ok = false;
    QString error;
    int channels = 0;
    int programmes = 0;
    int skipped = 0;
};

ListingsImportOutcome importListings(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source, qint64 now,
                                  const std::function<bool(qint64 bytes, int programmes)> &progress = {});
