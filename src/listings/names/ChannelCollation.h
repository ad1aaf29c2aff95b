#pragma once

struct sqlite3;

// The channel order (ChannelOrder) as the SQLite collation "orvinta_channel" of a connection,
// for the names alone (no alias table: give it a stored channel key to sort channels as the
// rules join them) and for channel numbers:
//   ORDER BY NULLIF(number, '') IS NULL, number COLLATE orvinta_channel, name COLLATE orvinta_channel
// Each connection has its own collator, so connections may live on different threads.
bool registerChannelCollation(sqlite3 *db);
