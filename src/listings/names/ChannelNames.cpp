/*
 * Returns the rule key alone; the alias table is not consulted.
 */
#include "listings/names/ChannelNames.h"

#include "listings/names/NameFolding.h"

QString channelKey(const QString &name)
{
    return channelNameKey(name);
}
