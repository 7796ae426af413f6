// The numbered schema steps. The pending steps run with their version rows in one transaction (SQLite DDL
// is transactional), so a step that fails or is killed part-way leaves nothing behind and runs whole next
// time: a backfill is never lost to an ALTER that committed without it.
#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "infra/db/db.h"
#include "infra/db/kept_copies.h"
#include "infra/db/log_target.h"
#include "infra/db/transaction.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"

namespace zantel_lib::infra::db {

namespace {

constexpr std::string_view kCreateMigrations = R"(CREATE TABLE IF NOT EXISTS migrations (
    id INTEGER PRIMARY KEY,
    version INTEGER NOT NULL UNIQUE,
    description TEXT NOT NULL,
    applied_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kCreateAppMetadata = R"(CREATE TABLE IF NOT EXISTS app_metadata (
    key TEXT PRIMARY KEY,
    value TEXT
))";

constexpr std::string_view kCreateInstitutions = R"(CREATE TABLE IF NOT EXISTS institutions (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    institution_type TEXT NOT NULL,
    icon TEXT,
    sort_order INTEGER DEFAULT 0,
    is_visible BOOLEAN DEFAULT 1
))";

constexpr std::string_view kCreateAssetCategories = R"(CREATE TABLE IF NOT EXISTS asset_categories (
    id TEXT PRIMARY KEY,
    institution_id TEXT NOT NULL,
    name TEXT NOT NULL,
    sort_order INTEGER DEFAULT 0,
    FOREIGN KEY(institution_id) REFERENCES institutions(id) ON DELETE CASCADE
))";

constexpr std::string_view kCreateAssets = R"(CREATE TABLE IF NOT EXISTS assets (
    id TEXT PRIMARY KEY,
    category_id TEXT NOT NULL,
    name TEXT NOT NULL,
    currency TEXT NOT NULL DEFAULT 'CNY',
    unit TEXT,
    current_balance REAL DEFAULT 0.0,
    current_price REAL,
    current_value REAL,
    status TEXT DEFAULT 'active',
    tags TEXT DEFAULT '[]',
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY(category_id) REFERENCES asset_categories(id) ON DELETE CASCADE
))";

constexpr std::string_view kCreateSnapshots = R"(CREATE TABLE IF NOT EXISTS snapshots (
    id TEXT PRIMARY KEY,
    timestamp DATETIME NOT NULL,
    note TEXT
))";

constexpr std::string_view kCreateSnapshotRecords = R"(CREATE TABLE IF NOT EXISTS snapshot_records (
    snapshot_id TEXT NOT NULL,
    asset_id TEXT NOT NULL,
    original_amount TEXT NOT NULL, -- Decimal as string
    currency_code TEXT NOT NULL, -- ISO code: CNY, USD
    exchange_rate TEXT NOT NULL, -- Decimal as string (Rate to Base Currency)
    base_amount TEXT NOT NULL, -- Decimal as string (original * rate)
    PRIMARY KEY (snapshot_id, asset_id),
    FOREIGN KEY(snapshot_id) REFERENCES snapshots(id) ON DELETE CASCADE,
    FOREIGN KEY(asset_id) REFERENCES assets(id) ON DELETE CASCADE
))";

constexpr std::string_view kCreateExchangeRates = R"(CREATE TABLE IF NOT EXISTS exchange_rates (
    currency_code TEXT NOT NULL,
    date DATE NOT NULL,
    rate TEXT NOT NULL, -- Decimal as string
    PRIMARY KEY (currency_code, date)
))";

constexpr std::string_view kCreateAssetSnapshots = R"(CREATE TABLE IF NOT EXISTS asset_snapshots (
    id TEXT PRIMARY KEY,
    asset_id TEXT NOT NULL,
    snapshot_date DATE NOT NULL,
    amount TEXT NOT NULL, -- Decimal as string (original currency)
    currency TEXT NOT NULL, -- ISO code
    exchange_rate TEXT NOT NULL, -- Decimal as string (rate to CNY)
    note TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(asset_id, snapshot_date),
    FOREIGN KEY(asset_id) REFERENCES assets(id) ON DELETE CASCADE
))";

constexpr std::string_view kCreateTransactions = R"(CREATE TABLE IF NOT EXISTS transactions (
    id TEXT PRIMARY KEY,
    date DATE NOT NULL,
    transaction_type TEXT NOT NULL,
    description TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kCreateTransactionEntries = R"(CREATE TABLE IF NOT EXISTS transaction_entries (
    transaction_id TEXT NOT NULL,
    asset_id TEXT NOT NULL,
    delta_amount TEXT NOT NULL, -- Decimal as string
    currency TEXT NOT NULL,
    direction TEXT NOT NULL, -- 'source' or 'destination'
    PRIMARY KEY (transaction_id, asset_id),
    FOREIGN KEY(transaction_id) REFERENCES transactions(id) ON DELETE CASCADE,
    FOREIGN KEY(asset_id) REFERENCES assets(id) ON DELETE CASCADE
))";

constexpr std::string_view kCreateLifeEvents = R"(CREATE TABLE IF NOT EXISTS life_events (
    id TEXT PRIMARY KEY,
    event_date DATE NOT NULL,
    title TEXT NOT NULL,
    description TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kAssetsColumns = "PRAGMA table_info(assets)";
constexpr std::string_view kAssetSnapshotsColumns = "PRAGMA table_info(asset_snapshots)";

constexpr std::string_view kAddColumn = " ADD COLUMN ";

// An ALTER that runs when `column` is missing, and the backfill (may be empty) that follows only that ALTER.
struct ColumnAddition {
  std::string_view column;
  std::string_view alter;
  std::string_view backfill;
};

Result<void> run_all(Connection& connection, std::initializer_list<std::string_view> statements) {
  for (std::string_view sql : statements) {
    if (auto done = connection.execute(sql); !done) return fwd(done);
  }
  return {};
}

// Reads the table's column names once, then adds each missing column with its backfill.
Result<void> add_missing_columns(Connection& connection, std::string_view table_info,
                                 std::span<const ColumnAddition> additions) {
  auto names = connection.query_rows(table_info, {}, [](const Row& row) { return row.get_text(1); });
  if (!names) return fwd(names);
  for (const ColumnAddition& addition : additions) {
    if (std::ranges::find(*names, addition.column) != names->end()) continue;
    if (auto done = connection.execute(addition.alter); !done) return fwd(done);
    if (addition.backfill.empty()) continue;
    if (auto done = connection.execute(addition.backfill); !done) return fwd(done);
  }
  return {};
}

Result<void> step_initial_metadata(Connection& c) {
  return run_all(c, {kCreateAppMetadata});
}

Result<void> step_hierarchy(Connection& c) {
  return run_all(c, {kCreateInstitutions, kCreateAssetCategories, kCreateAssets});
}

constexpr ColumnAddition kAssetTagColumns[] = {
    {"nature", "ALTER TABLE assets ADD COLUMN nature TEXT DEFAULT 'asset'", ""},
    {"liquidity", "ALTER TABLE assets ADD COLUMN liquidity TEXT DEFAULT 'fluid'", ""},
    {"risk", "ALTER TABLE assets ADD COLUMN risk TEXT DEFAULT 'low'", ""}};

constexpr ColumnAddition kQuantityModelAssetColumns[] = {
    {"current_quantity", "ALTER TABLE assets ADD COLUMN current_quantity REAL DEFAULT 0.0",
     "UPDATE assets SET current_quantity = current_balance WHERE current_quantity = 0.0 AND "
     "current_balance != 0.0"},
    {"current_unit_price", "ALTER TABLE assets ADD COLUMN current_unit_price REAL DEFAULT 1.0", ""},
    {"current_market_value", "ALTER TABLE assets ADD COLUMN current_market_value REAL DEFAULT 0.0",
     "UPDATE assets SET current_market_value = COALESCE(current_value, current_balance, 0.0) "
     "WHERE current_market_value = 0.0"},
    {"attributes", "ALTER TABLE assets ADD COLUMN attributes TEXT", ""}};

constexpr ColumnAddition kQuantityModelSnapshotColumns[] = {
    {"quantity", "ALTER TABLE asset_snapshots ADD COLUMN quantity TEXT NOT NULL DEFAULT '1'",
     "UPDATE asset_snapshots SET quantity = amount WHERE quantity = '1' AND amount != '1'"},
    {"unit_price", "ALTER TABLE asset_snapshots ADD COLUMN unit_price TEXT NOT NULL DEFAULT '1'", ""}};

constexpr ColumnAddition kPositionColumns[] = {
    {"adjusted_cost_basis", "ALTER TABLE assets ADD COLUMN adjusted_cost_basis REAL DEFAULT 0.0", ""},
    {"last_snapshot_value", "ALTER TABLE assets ADD COLUMN last_snapshot_value REAL", ""},
    {"last_snapshot_time", "ALTER TABLE assets ADD COLUMN last_snapshot_time TEXT", ""}};

constexpr ColumnAddition kLatestSnapshotColumns[] = {
    {"latest_snapshot_time", "ALTER TABLE assets ADD COLUMN latest_snapshot_time TEXT", ""}};

constexpr ColumnAddition kRealizedPnlColumns[] = {
    {"realized_pnl", "ALTER TABLE assets ADD COLUMN realized_pnl REAL DEFAULT 0.0", ""},
    {"cumulative_invested", "ALTER TABLE assets ADD COLUMN cumulative_invested REAL DEFAULT 0.0", ""},
    {"cumulative_withdrawn", "ALTER TABLE assets ADD COLUMN cumulative_withdrawn REAL DEFAULT 0.0", ""}};

Result<void> step_asset_tags(Connection& c) {
  return add_missing_columns(c, kAssetsColumns, kAssetTagColumns);
}

Result<void> step_multi_currency(Connection& c) {
  return run_all(c, {kCreateSnapshots, kCreateSnapshotRecords, kCreateExchangeRates});
}

Result<void> step_asset_snapshots(Connection& c) {
  return run_all(c, {kCreateAssetSnapshots});
}

Result<void> step_quantity_model(Connection& c) {
  auto assets = add_missing_columns(c, kAssetsColumns, kQuantityModelAssetColumns);
  if (!assets) return assets;
  return add_missing_columns(c, kAssetSnapshotsColumns, kQuantityModelSnapshotColumns);
}

Result<void> step_transactions(Connection& c) {
  return run_all(c, {kCreateTransactions, kCreateTransactionEntries});
}

Result<void> step_position_fields(Connection& c) {
  return add_missing_columns(c, kAssetsColumns, kPositionColumns);
}

Result<void> step_life_events(Connection& c) {
  return run_all(c, {kCreateLifeEvents});
}

Result<void> step_base_currency_slot(Connection& c) {
  return run_all(c, {"INSERT OR IGNORE INTO app_metadata (key, value) VALUES ('base_currency', NULL)"});
}

Result<void> step_latest_snapshot_time(Connection& c) {
  auto added = add_missing_columns(c, kAssetsColumns, kLatestSnapshotColumns);
  if (!added) return added;
  return run_all(c, {"UPDATE assets SET latest_snapshot_time = "
                     "(SELECT MAX(snapshot_date) FROM asset_snapshots WHERE asset_id = assets.id) "
                     "WHERE latest_snapshot_time IS NULL"});
}

Result<void> step_realized_pnl(Connection& c) {
  auto added = add_missing_columns(c, kAssetsColumns, kRealizedPnlColumns);
  if (!added) return added;
  return run_all(
      c, {"UPDATE assets SET status = 'archived' WHERE current_quantity <= 0.00001 AND status = 'active'"});
}

// The tables the first data model left under names this schema uses again, with this schema's statement
// for each, and `accounts`, which has no successor; in the order they are dropped.
struct FirstModelTable {
  std::string_view name;
  std::string_view successor;  // empty when there is none
};
constexpr FirstModelTable kFirstModelTables[] = {{"snapshot_records", kCreateSnapshotRecords},
                                                 {"snapshots", kCreateSnapshots},
                                                 {"assets", kCreateAssets},
                                                 {"accounts", {}}};

Result<std::vector<std::string>> column_names(Connection& c, std::string_view table) {
  return c.query_rows("SELECT name FROM pragma_table_info(?1)", {table},
                      [](const Row& row) { return row.get_text(0); });
}

// Whether a table of the file with these columns has every column this schema's statement gives it: then
// it is this schema's table (in a file whose migration records were lost), not the first model's.
Result<bool> is_this_schemas(const FirstModelTable& table, const std::vector<std::string>& columns) {
  if (table.successor.empty()) return false;
  auto scratch = open_connection(":memory:");
  if (!scratch) return fwd(scratch);
  if (auto made = scratch->execute(table.successor); !made) return fwd(made);
  auto wanted = column_names(*scratch, table.name);
  if (!wanted) return fwd(wanted);
  return std::ranges::all_of(
      *wanted, [&](const std::string& name) { return std::ranges::find(columns, name) != columns.end(); });
}

// Before the first drop of a table that holds rows: a kept copy of the file as it was
// (infra/db/kept_copies.h). A copy that cannot be made stops the clean-up, so nothing is dropped.
Result<void> keep_copy_before_dropping(Connection& c, std::string_view table, bool& kept) {
  if (kept) return {};
  auto holds_rows = c.query_one(fmt::format("SELECT EXISTS (SELECT 1 FROM {})", table), {},
                                [](const Row& row) { return row.get_bool(0); });
  if (!holds_rows) return fwd(holds_rows);
  const auto file = c.file();
  if (!*holds_rows || !file) return {};
  auto copy = keep_copy(*file, "before-schema-cleanup", platform::time::now_utc());
  if (!copy)
    return std::unexpected(std::move(copy.error()).context("cannot keep a copy before the clean-up"));
  kept = true;
  if (*copy)
    platform::log::warn(kLogTarget, "DB Init: {} holds rows of the first data model: kept a copy at {}",
                        table, (*copy)->string());
  return {};
}

// Drops what the first data model left; a table of this schema's shape stays with its rows.
Result<void> drop_first_model_tables(Connection& c) {
  bool kept = false;
  for (const FirstModelTable& table : kFirstModelTables) {
    auto columns = column_names(c, table.name);
    if (!columns) return fwd(columns);
    if (columns->empty()) continue;  // no such table
    auto current = is_this_schemas(table, *columns);
    if (!current) return fwd(current);
    if (*current) {
      platform::log::warn(kLogTarget, "DB Init: kept {}: it has this version's columns", table.name);
      continue;
    }
    if (auto copied = keep_copy_before_dropping(c, table.name, kept); !copied) return copied;
    if (auto dropped = c.execute(fmt::format("DROP TABLE {}", table.name)); !dropped) return fwd(dropped);
  }
  return {};
}

Result<bool> holds_no_other_table(Connection& c) {
  auto others =
      c.query_one("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name != 'migrations'", {},
                  [](const Row& row) { return row.get_int64(0); });
  if (!others) return fwd(others);
  return *others == 0;
}

// `create` with the columns of `lists` after its last column, where ALTER ... ADD COLUMN puts them.
std::string with_columns(std::string_view create,
                         std::initializer_list<std::span<const ColumnAddition>> lists) {
  std::string sql(create);
  std::size_t at = std::min({sql.find(",\n    UNIQUE("), sql.find(",\n    FOREIGN KEY("), sql.rfind("\n)")});
  for (const auto& list : lists) {
    for (const ColumnAddition& addition : list) {
      const std::string_view alter = addition.alter;
      const std::string definition =
          ",\n    " + std::string(alter.substr(alter.find(kAddColumn) + kAddColumn.size()));
      sql.insert(at, definition);
      at += definition.size();
    }
  }
  return sql;
}

// What every step together leaves in a file that had no tables: the same tables, columns and rows, without
// the seventeen ALTERs, each of which has SQLite read the whole schema again.
Result<void> build_current_schema(Connection& c) {
  const std::string assets =
      with_columns(kCreateAssets, {kAssetTagColumns, kQuantityModelAssetColumns, kPositionColumns,
                                   kLatestSnapshotColumns, kRealizedPnlColumns});
  const std::string snapshots = with_columns(kCreateAssetSnapshots, {kQuantityModelSnapshotColumns});
  auto tables = run_all(c, {kCreateAppMetadata, kCreateInstitutions, kCreateAssetCategories, assets,
                            kCreateSnapshots, kCreateSnapshotRecords, kCreateExchangeRates, snapshots,
                            kCreateTransactions, kCreateTransactionEntries, kCreateLifeEvents});
  if (!tables) return tables;
  return step_base_currency_slot(c);
}

struct Step {
  int version;
  std::string_view description;
  Result<void> (*apply)(Connection&);
};

// The numbering has gaps (no 9, 12, 13, 15); only the highest recorded version counts.
constexpr Step kSteps[] = {
    {1, "Initial metadata table", step_initial_metadata},
    {2, "Create 3-level account hierarchy", step_hierarchy},
    {3, "Add multi-dimensional tags to assets", step_asset_tags},
    {4, "Add multi-currency snapshots and exchange rates", step_multi_currency},
    {5, "Create unified asset_snapshots table", step_asset_snapshots},
    {6, "Asset metadata refactoring: quantity × unit_price model", step_quantity_model},
    {7, "Smart Reconciliation: Transactions and Entries", step_transactions},
    {8, "Add Real-time Position Analysis fields to assets", step_position_fields},
    {10, "Create life_events table", step_life_events},
    {11, "Reserve base_currency slot in app_metadata", step_base_currency_slot},
    {14, "Add latest_snapshot_time to assets for dashboard tracking", step_latest_snapshot_time},
    {16, "Add realized_pnl fields and auto-archive 0-quantity assets", step_realized_pnl},
};

// Runs `body` and commits it as one transaction; on failure nothing of it stays.
template <class Body>
Result<void> in_transaction(Connection& connection, Body&& body) {
  auto scope = Transaction::begin(connection);
  if (!scope) return fwd(scope);
  if (auto done = body(); !done) return done;
  return scope->commit();
}

}  // namespace

int latest_schema_version() {
  return std::ranges::max(kSteps, {}, &Step::version).version;
}

Result<int> schema_version(Connection& connection) {
  auto has_table =
      connection.query_optional("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migrations'",
                                {}, [](const Row& row) { return row.get_int64(0); });
  if (!has_table) return fwd(has_table);
  if (!*has_table) return 0;
  return connection.query_one("SELECT COALESCE(MAX(version), 0) FROM migrations", {},
                              [](const Row& row) { return row.get_int32(0); });
}

Result<void> refuse_newer_schema(int version) {
  // Its steps are unknown here: any write could break what the newer version relies on.
  if (version <= latest_schema_version()) return {};
  return platform::fail(
      fmt::format("This database {} (its schema is version {}, this version knows {}); it "
                  "is left as it is",
                  kFromNewerVersion, version, latest_schema_version()));
}

Result<void> run_migrations(Connection& connection) {
  if (auto on = connection.execute("PRAGMA foreign_keys = ON"); !on) return fwd(on);
  // A current file, as at nearly every start, needs nothing written: its version is read without the
  // write lock, so that the start waits for no other writer.
  auto current = schema_version(connection);
  if (!current) return fwd(current);
  if (*current == latest_schema_version()) {
    platform::log::info(kLogTarget, "DB Init: Current version: {}", *current);
    return {};
  }
  // The version table and every pending step in one transaction with their version rows: a new file
  // costs one commit (its disk syncs) instead of one per step, and a step that fails or is killed
  // part-way still leaves nothing behind, so the steps run whole next time.
  return in_transaction(connection, [&]() -> Result<void> {
    auto version = schema_version(connection);
    if (!version) return fwd(version);
    if (auto known = refuse_newer_schema(*version); !known) return known;
    if (auto made = connection.execute(kCreateMigrations); !made) return fwd(made);
    platform::log::info(kLogTarget, "DB Init: Current version: {}", *version);
    if (*version <= 1) {
      // Below version 2 these names belong to the first data model, unless the tables have this
      // schema's shape; the steps below create their successors.
      platform::log::warn(kLogTarget, "DB Init: Cleaning up old schema tables...");
      if (auto dropped = drop_first_model_tables(connection); !dropped) return dropped;
    }
    bool at_once = false;
    if (*version == 0) {
      auto empty = holds_no_other_table(connection);
      if (!empty) return fwd(empty);
      at_once = *empty;
    }
    if (at_once) {
      if (auto built = build_current_schema(connection); !built) return built;
    }
    for (const Step& step : kSteps) {
      if (*version >= step.version) continue;
      if (!at_once) {
        if (auto done = step.apply(connection); !done) return done;
      }
      auto recorded =
          connection.execute("INSERT OR IGNORE INTO migrations (version, description) VALUES (?1, ?2)",
                             {step.version, step.description});
      if (!recorded) return fwd(recorded);
    }
    return {};
  });
}

}  // namespace zantel_lib::infra::db
