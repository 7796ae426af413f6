// The valuation list and the backup document as a plain libsqlite3 program writes them, the baselines of
// the ledger and the export: each stored text written once into one buffer sized from the row count,
// as a JSON string escaped in place. Nothing of the product; a test checks each text against zantel's.
#pragma once

#include <string>

#include "plain_sqlite.h"

namespace plain {

// Every valuation as the JSON array of its records, in the table's order.
std::string ledger(Db& db);

// The backup document: the hierarchy and the life events as stored, every valuation as in the ledger.
std::string backup(Db& db, std::string_view version, std::string_view timestamp);

}  // namespace plain
