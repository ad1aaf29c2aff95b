#pragma once

struct sqlite3;

// The channel order (ChannelOrder) as two SQLite collations of a connection: "orvinta_channel"
// for names (without the alias table: order by a stored channel key to sort channels as the
// rules join them) and "orvinta_channel_number" for channel numbers (where 10.5 is not 105):
//   ORDER BY NULLIF(number, '') IS NULL, number COLLATE orvinta_channel_number,
//            name COLLATE orvinta_channel
// Each connection has its own collator, so connections may live on different threads.
bool registerChannelCollation(sqlite3 *db);
