#pragma once
// A store at `path` holding one guide file's text, imported as a source named "test" is; null when
// it cannot be opened or the import fails.
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"

#include <QBuffer>

#include <memory>

inline std::unique_ptr<ListingsStore> storeOf(const QString &path, const QByteArray &guide, qint64 now)
{
    auto store = std::make_unique<ListingsStore>(path);
    if (!store->open())
        return nullptr;
    QBuffer file;
    file.setData(guide);
    file.open(QIODevice::ReadOnly);
    ListingsStore::Source source;
    source.address = QStringLiteral("test");
    return importListings(file, *store, source, now).ok ? std::move(store) : nullptr;
}
