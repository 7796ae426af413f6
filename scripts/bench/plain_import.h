// The backup import as a plain libsqlite3 program writes it, the baseline of import_data and of
// kronbel's bulk import: the document read in place and each record bound as it is read, in one
// transaction that first deletes every record and ends with each asset's position recomputed from its
// valuations. Nothing of the product.
#pragma once

#include <string_view>
#include <vector>

#include "plain_sqlite.h"

namespace plain {

// Replaces every record of the database with the document's.
void import_backup(Db& db, std::string_view document);

// What an import stores: each list of the document, its insert, and the members bound to the insert's
// parameters in order. A member named "sort_order" is bound as an integer, "liquidity" as the text the
// product stores for it (import_liquidity).
struct ImportedList {
  std::string_view key;
  const char* insert;
  std::vector<std::string_view> members;
};
const std::vector<ImportedList>& imported_lists();
// The statements that empty the tables first, children before parents.
const std::vector<const char*>& import_deletes();
inline constexpr const char* kImportBaseCurrency =
    "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)";
// The texts the product stores for a liquidity ("fixed" for low, and the older "fluid" read as very high).
std::string_view import_liquidity(std::string_view text);

}  // namespace plain
