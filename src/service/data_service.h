// The whole-database operations on the user's records: the backup document built from a database file
// (export), a document put in place of the records (import) and the records deleted (clear). Each call
// works on the calling thread's kept connection to the path it is given (infra/db/connection_lease.h),
// which is closed rather than kept after a failure of the engine. Runs on the caller's thread; other
// connections are kept apart by the engine's locking.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::model {
struct BackupData;
}

namespace zantel_lib::service::data_service {

// The base currency the export writes when none is stored.
std::string_view default_base_currency();

// Every institution, category, asset, dated valuation and life event with the base currency, read in one
// read transaction so the document is one consistent state of the file. Assets carry their stored
// columns only (the base-currency values are 0).
platform::Result<model::BackupData> build_backup(const std::filesystem::path& db_path);
// The same document as its JSON text, each valuation written as it is read and never held as a record.
platform::Result<std::string> write_backup(const std::filesystem::path& db_path);

// Parses the whole text first (nothing is opened when it does not read), then replaces the records in
// one transaction: all of the document's records, or the database exactly as before. Each asset's
// position is then recomputed from its valuations, its status kept as the document says; a
// recomputation that fails is logged and leaves that asset as the document wrote it.
platform::Result<void> restore_backup(const std::filesystem::path& db_path, std::string_view json);

// Deletes the records the backup document carries (and the older whole-portfolio snapshots) and unsets
// the base currency, in one transaction. Stored exchange rates, adjustment transactions and the
// migration records stay.
platform::Result<void> clear_all_data(const std::filesystem::path& db_path);

// The stored base currency on a connection of its own; none when the row is missing or NULL.
platform::Result<std::optional<std::string>> read_base_currency(const std::filesystem::path& db_path);
// Stores the base currency, NULL for none, on the caller's connection (inside its transaction).
platform::Result<void> write_base_currency(infra::db::Connection& connection,
                                           const std::optional<std::string>& currency);

}  // namespace zantel_lib::service::data_service
