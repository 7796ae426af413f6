// The backup import as a plain libsqlite3 program writes it, the baseline of import_data and of
// kronbel's bulk import: the document read in place and each record bound as it is read, in one
// transaction that first deletes every record and ends with each asset's position recomputed from its
// valuations. Nothing of the product.
#pragma once

#include <string_view>

#include "plain_sqlite.h"

namespace plain {

// Replaces every record of the database with the document's.
void import_backup(Db& db, std::string_view document);

}  // namespace plain
