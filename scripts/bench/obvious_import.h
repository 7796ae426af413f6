// The backup import as first written, the variant plain_import.h is checked against: the document parsed
// into a nlohmann::json tree, then each record's members bound as copies of their texts, in one
// transaction with each asset's position recomputed. It stores what plain::import_backup stores.
#pragma once

#include <string>

#include "plain_sqlite.h"

namespace plain {

void obvious_import(Db& db, const std::string& document);

}  // namespace plain
