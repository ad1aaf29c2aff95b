#include "listings/names/ChannelCollation.h"

#include "listings/names/ChannelOrder.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

namespace {

// A sort makes many comparisons of few names: each name's key is made once.
struct Collation
{
    static constexpr qsizetype MaxKeys = 20000;

    explicit Collation(bool forNumbers) : numbers(forNumbers) {}

    const ChannelOrder::Key &keyOf(const void *utf8, int size)
    {
        const QByteArray bytes = QByteArray::fromRawData(static_cast<const char *>(utf8), size);
        if (const auto found = keys.constFind(bytes); found != keys.cend())
            return *found;
        if (keys.size() >= MaxKeys)
            keys.clear();
        const QString text = QString::fromUtf8(bytes);
        const ChannelOrder::Key key = order.key(numbers ? ChannelOrder::Channel{text, {}} : ChannelOrder::Channel{{}, text});
        return *keys.insert(QByteArray(bytes.constData(), bytes.size()), key);
    }

    const bool numbers;
    ChannelOrder order;
    QHash<QByteArray, ChannelOrder::Key> keys;
};

int compare(void *state, int sizeA, const void *a, int sizeB, const void *b)
{
    auto *collation = static_cast<Collation *>(state);
    // Copied: a second look-up may clear the table the first one points into.
    const ChannelOrder::Key keyA = collation->keyOf(a, sizeA);
    return keyA.compare(collation->keyOf(b, sizeB));
}

void destroy(void *state)
{
    delete static_cast<Collation *>(state);
}

} // namespace

bool registerChannelCollation(sqlite3 *db)
{
    for (const bool numbers : {false, true}) {
        auto *collation = new Collation(numbers);
        const char *name = numbers ? "orvinta_channel_number" : "orvinta_channel";
        if (sqlite3_create_collation_v2(db, name, SQLITE_UTF8, collation, compare, destroy) != SQLITE_OK) {
            delete collation; // a failed registration leaves its state to the caller
            return false;
        }
    }
    return true;
}
