// Every stored valuation as the JSON array of its records, written into a writer as the rows are read
// (the ledger's list and the backup document's), so a history of a million is never held as records and
// its text is not regrown on the way. Runs on the caller's thread and connection.
#pragma once

#include "infra/db/sqlite.h"
#include "platform/json/writer.h"

namespace zantel_lib::service {

// Room for the whole list is made first, from the row count; a row that does not read ends the list with
// its error.
platform::Result<void> write_every_valuation(infra::db::Connection& connection,
                                             platform::json::Writer& writer);

}  // namespace zantel_lib::service
