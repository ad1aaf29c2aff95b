/*
 * Builds the group links line: a TV entry and each TV group, then, when any group is radio, a
 * radio entry and the radio groups. The current selection is shown as strong text with
 * aria-current instead of a link.
 */
#include "listings/pages/GroupLinks.h"

#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"

using namespace pagepart;

QString groupLinks(const ListingsStore &store, const ChannelSelection &current,
                   const std::function<QUrl(const ChannelSelection &)> &address)
{
    // No stream table, or one with no groups, gives an empty string.
    const QList<StreamGroups::Group> groups = store.streams() ? store.streams()->groups().groups() : QList<StreamGroups::Group>();
    if (groups.isEmpty())
        return {};
    auto item = [&](const ChannelSelection &selection, const QString &text) {
        // A selection counts as current only when both group and radio equal the current ones.
        const bool here = selection.group == current.group && selection.radio == current.radio;
        return here ? QStringLiteral("<strong aria-current=\"page\">%1</strong>").arg(esc(text)) : link(address(selection), text);
    };
    QString tv = item({}, QStringLiteral("电视"));
    QString radio;
    for (const StreamGroups::Group &group : groups)
        (group.radio ? radio : tv) += u' ' + item({group.name, false}, group.name);
    if (!radio.isEmpty())
        radio = QStringLiteral(" · ") + item({{}, true}, QStringLiteral("广播")) + radio;
    return QStringLiteral("<p class=\"groups\">分组：%1%2</p>").arg(tv, radio);
}
