/*
 * Runs init_db and run_migrations on real SQLite files and checks the schema, rows, migration
 * records and log lines they leave. The tests start from an empty file, from a script of an older
 * layout, or from a current file with something taken away. Results are compared as lines of text:
 * schema_of, contents_of and state_of turn a file into such lines, and fresh_schema gives the
 * layout an upgraded file must reach. StatementFault makes a chosen statement fail, so that an
 * upgrade can be interrupted at each point and then repeated on the same file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>

#include "infra/db/db.h"
#include "infra/test_db.h"
#include "platform/log/log_capture.h"

namespace zantel_lib::infra::db {
namespace {

using test::rows;
using test::scalar;
using test::TempDir;

// Each entry is a row of the migrations table as rows() gives it, version and description joined
// by a bar. The numbering has gaps (no 9, 12, 13 or 15), so the twelve entries end at version 16.
const std::vector<std::string> kAllSteps = {
    "1|Initial metadata table",
    "2|Create 3-level account hierarchy",
    "3|Add multi-dimensional tags to assets",
    "4|Add multi-currency snapshots and exchange rates",
    "5|Create unified asset_snapshots table",
    "6|Asset metadata refactoring: quantity × unit_price model",
    "7|Smart Reconciliation: Transactions and Entries",
    "8|Add Real-time Position Analysis fields to assets",
    "10|Create life_events table",
    "11|Reserve base_currency slot in app_metadata",
    "14|Add latest_snapshot_time to assets for dashboard tracking",
    "16|Add realized_pnl fields and auto-archive 0-quantity assets",
};

// The shape of every table: columns with declaration, foreign keys, and every other schema object.
std::vector<std::string> schema_of(Connection& c) {
  std::vector<std::string> shape;
  for (const auto& table : rows(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    // Tables are sorted by name but columns keep their order in the table, so two schemas are
    // equal only if their columns were added in the same order. The CREATE text is left out,
    // because a table changed by ALTER can have other text for the same columns.
    for (const auto& column :
         rows(c, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", {table})) {
      shape.push_back(table + " column " + column);
    }
    // table, from and to are SQL keywords and need the quotes, as does notnull above.
    for (const auto& key :
         rows(c, "SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list(?1)", {table})) {
      shape.push_back(table + " foreign key " + key);
    }
  }
  // The automatic indexes behind PRIMARY KEY and UNIQUE are listed here too, so a lost UNIQUE
  // constraint shows although the column lines do not mention it.
  for (const auto& other :
       rows(c, "SELECT type, name, tbl_name FROM sqlite_master WHERE type != 'table' ORDER BY name")) {
    shape.push_back(other);
  }
  return shape;
}

// Every row of every table, for comparing a file before and after a run.
std::vector<std::string> contents_of(Connection& c) {
  std::vector<std::string> all;
  for (const auto& table : rows(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    // A table name cannot be a bound parameter, so it is joined into the SQL. Sorting by the first
    // column keeps the dump from depending on where the rows are stored.
    for (const auto& row : rows(c, "SELECT * FROM " + table + " ORDER BY 1"))
      all.push_back(table + ": " + row);
  }
  return all;
}

Connection open_or_die(const std::filesystem::path& path) {
  auto connection = open_connection(path);
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
  EXPECT_TRUE(connection) << connection.error().message();
  return std::move(*connection);
}

// A current file with institution 'i1' and its category 'c1', then what `sql` adds or takes away.
void current_file_with(const std::filesystem::path& path, std::string_view sql) {
  // A failed ASSERT ends only this helper; the calling test goes on with whatever file there is.
  ASSERT_TRUE(init_db(path));
  auto c = open_or_die(path);
  ASSERT_TRUE(c.execute_batch(
      "INSERT INTO institutions (id, name, institution_type) VALUES ('i1', 'Bank', 'bank');"
      "INSERT INTO asset_categories (id, institution_id, name) VALUES ('c1', 'i1', 'Cash');"));
  ASSERT_TRUE(c.execute_batch(sql));
}

// Built by init_db at each call and not written out, so the upgrade tests follow a new step
// without an edit. The literal lists in ANewFileGetsTheWholeSchema are what pins the layout
// itself.
std::vector<std::string> fresh_schema() {
  TempDir dir;
  EXPECT_TRUE(init_db(dir / "fresh.db"));
  auto c = open_or_die(dir / "fresh.db");
  return schema_of(c);
}

// A file as step 5 left it, with rows of the model before quantity × unit price.
constexpr std::string_view kVersion5 = R"(
CREATE TABLE migrations (id INTEGER PRIMARY KEY, version INTEGER NOT NULL UNIQUE, description TEXT NOT NULL,
                         applied_at DATETIME DEFAULT CURRENT_TIMESTAMP);
INSERT INTO migrations (version, description) VALUES (1, 'Initial metadata table'),
  (2, 'Create 3-level account hierarchy'), (3, 'Add multi-dimensional tags to assets'),
  (4, 'Add multi-currency snapshots and exchange rates'), (5, 'Create unified asset_snapshots table');
CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE institutions (id TEXT PRIMARY KEY, name TEXT NOT NULL, institution_type TEXT NOT NULL, icon TEXT,
                           sort_order INTEGER DEFAULT 0, is_visible BOOLEAN DEFAULT 1);
CREATE TABLE asset_categories (id TEXT PRIMARY KEY, institution_id TEXT NOT NULL, name TEXT NOT NULL,
                               sort_order INTEGER DEFAULT 0,
                               FOREIGN KEY(institution_id) REFERENCES institutions(id) ON DELETE CASCADE);
CREATE TABLE assets (id TEXT PRIMARY KEY, category_id TEXT NOT NULL, name TEXT NOT NULL,
                     currency TEXT NOT NULL DEFAULT 'CNY', unit TEXT, current_balance REAL DEFAULT 0.0,
                     current_price REAL, current_value REAL, status TEXT DEFAULT 'active', tags TEXT DEFAULT '[]',
                     created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
                     FOREIGN KEY(category_id) REFERENCES asset_categories(id) ON DELETE CASCADE);
ALTER TABLE assets ADD COLUMN nature TEXT DEFAULT 'asset';
ALTER TABLE assets ADD COLUMN liquidity TEXT DEFAULT 'fluid';
ALTER TABLE assets ADD COLUMN risk TEXT DEFAULT 'low';
CREATE TABLE snapshots (id TEXT PRIMARY KEY, timestamp DATETIME NOT NULL, note TEXT);
CREATE TABLE snapshot_records (snapshot_id TEXT NOT NULL, asset_id TEXT NOT NULL, original_amount TEXT NOT NULL,
                               currency_code TEXT NOT NULL, exchange_rate TEXT NOT NULL, base_amount TEXT NOT NULL,
                               PRIMARY KEY (snapshot_id, asset_id),
                               FOREIGN KEY(snapshot_id) REFERENCES snapshots(id) ON DELETE CASCADE,
                               FOREIGN KEY(asset_id) REFERENCES assets(id) ON DELETE CASCADE);
CREATE TABLE exchange_rates (currency_code TEXT NOT NULL, date DATE NOT NULL, rate TEXT NOT NULL,
                             PRIMARY KEY (currency_code, date));
CREATE TABLE asset_snapshots (id TEXT PRIMARY KEY, asset_id TEXT NOT NULL, snapshot_date DATE NOT NULL,
                              amount TEXT NOT NULL, currency TEXT NOT NULL, exchange_rate TEXT NOT NULL, note TEXT,
                              created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
                              updated_at DATETIME DEFAULT CURRENT_TIMESTAMP, UNIQUE(asset_id, snapshot_date),
                              FOREIGN KEY(asset_id) REFERENCES assets(id) ON DELETE CASCADE);
INSERT INTO institutions (id, name, institution_type) VALUES ('i1', 'Bank', 'bank');
INSERT INTO asset_categories (id, institution_id, name) VALUES ('c1', 'i1', 'Cash');
INSERT INTO assets (id, category_id, name, current_balance, current_value, status) VALUES
  ('balance-only', 'c1', 'A', 250.0, NULL, 'active'),
  ('with-value', 'c1', 'B', 250.0, 300.0, 'active'),
  ('empty', 'c1', 'C', 0.0, NULL, 'active'),
  ('empty-hidden', 'c1', 'D', 0.0, NULL, 'hidden');
INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) VALUES
  ('s1', 'balance-only', '2024-01-31', '1200.50', 'CNY', '1'),
  ('s2', 'balance-only', '2024-03-31', '1', 'CNY', '1');
INSERT INTO exchange_rates VALUES ('USD', '2024-01-31', '7.1');
)";

TEST(Migrations, ANewFileGetsTheWholeSchema) {
  TempDir dir;
  platform::log::Capture capture;
  ASSERT_TRUE(init_db(dir / "zantel.db"));
  auto c = open_or_die(dir / "zantel.db");

  EXPECT_EQ(
      rows(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
      (std::vector<std::string>{"app_metadata", "asset_categories", "asset_snapshots", "assets",
                                "exchange_rates", "institutions", "life_events", "migrations",
                                "snapshot_records", "snapshots", "transaction_entries", "transactions"}));
  // Apart from the automatic indexes of PRIMARY KEY and UNIQUE, the schema has no index, view or
  // trigger; adding one means changing this list.
  EXPECT_EQ(
      rows(
          c,
          "SELECT type, name FROM sqlite_master WHERE type != 'table' AND name NOT LIKE 'sqlite_autoindex%'"),
      std::vector<std::string>{});
  EXPECT_EQ(rows(c, "SELECT version, description FROM migrations ORDER BY version"), kAllSteps);
  // The row exists from the start with a NULL value, so the key is reserved without a currency
  // being chosen.
  EXPECT_EQ(rows(c, "SELECT key, value FROM app_metadata"), std::vector<std::string>{"base_currency|NULL"});
  for (const auto* table :
       {"institutions", "asset_categories", "assets", "snapshots", "snapshot_records", "exchange_rates",
        "asset_snapshots", "transactions", "transaction_entries", "life_events"}) {
    EXPECT_EQ(scalar(c, std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  // The order is that of the steps. Everything up to risk is in a version 5 file already, and the
  // columns from current_quantity on come later, because ALTER TABLE can add a column only at the
  // end. A new column therefore belongs at the end of this list.
  EXPECT_EQ(
      rows(c,
           "SELECT name || ' ' || type || ' ' || IFNULL(dflt_value, '-') FROM pragma_table_info('assets')"),
      (std::vector<std::string>{"id TEXT -",
                                "category_id TEXT -",
                                "name TEXT -",
                                "currency TEXT 'CNY'",
                                "unit TEXT -",
                                "current_balance REAL 0.0",
                                "current_price REAL -",
                                "current_value REAL -",
                                "status TEXT 'active'",
                                "tags TEXT '[]'",
                                "created_at DATETIME CURRENT_TIMESTAMP",
                                "nature TEXT 'asset'",
                                "liquidity TEXT 'fluid'",
                                "risk TEXT 'low'",
                                "current_quantity REAL 0.0",
                                "current_unit_price REAL 1.0",
                                "current_market_value REAL 0.0",
                                "attributes TEXT -",
                                "adjusted_cost_basis REAL 0.0",
                                "last_snapshot_value REAL -",
                                "last_snapshot_time TEXT -",
                                "latest_snapshot_time TEXT -",
                                "realized_pnl REAL 0.0",
                                "cumulative_invested REAL 0.0",
                                "cumulative_withdrawn REAL 0.0"}));
  EXPECT_EQ(
      rows(c, "SELECT name FROM pragma_table_info('asset_snapshots')"),
      (std::vector<std::string>{"id", "asset_id", "snapshot_date", "amount", "currency", "exchange_rate",
                                "note", "created_at", "updated_at", "quantity", "unit_price"}));
  EXPECT_TRUE(capture.contains("DB Init: Current version: 0"));
  // A new file counts as version 0 and logs the clean-up as well, though it has no old tables to
  // drop.
  EXPECT_TRUE(capture.contains("DB Init: Cleaning up old schema tables..."));
}

TEST(Migrations, AFileWithoutTablesGetsAtOnceWhatEveryStepBuilds) {
  TempDir dir;
  ASSERT_TRUE(init_db(dir / "new.db"));
  auto at_once = open_or_die(dir / "new.db");
  // One schema change per table made: no ALTER, each of which has SQLite read the whole schema again.
  EXPECT_EQ(scalar(at_once, "PRAGMA schema_version"), "12");

  // A table of some other program keeps the steps one by one; without it the file is the same.
  const auto stepwise_path = dir / "stepwise.db";
  {
    auto c = open_or_die(stepwise_path);
    ASSERT_TRUE(c.execute("CREATE TABLE other_program (x)"));
  }
  ASSERT_TRUE(init_db(stepwise_path));
  auto stepwise = open_or_die(stepwise_path);
  ASSERT_TRUE(stepwise.execute("DROP TABLE other_program"));
  EXPECT_GT(std::stoi(scalar(stepwise, "PRAGMA schema_version")), 12);

  EXPECT_EQ(schema_of(at_once), schema_of(stepwise));
  // applied_at defaults to the time of the insert, which can differ between the two files, so it
  // is cleared in both before the rows are compared.
  for (auto* c : {&at_once, &stepwise}) ASSERT_TRUE(c->execute("UPDATE migrations SET applied_at = NULL"));
  EXPECT_EQ(contents_of(at_once), contents_of(stepwise));
}

TEST(Migrations, ACurrentFileIsLeftAsItIs) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  ASSERT_TRUE(init_db(path));
  auto c = open_or_die(path);
  // Unlike the NULL of a new file, so a repeated step that reset the value would show in the
  // comparison below.
  ASSERT_TRUE(c.execute("UPDATE app_metadata SET value = 'EUR' WHERE key = 'base_currency'"));
  ASSERT_TRUE(
      c.execute("INSERT INTO life_events (id, event_date, title) VALUES ('e1', '2024-01-01', 'Home')"));
  const auto before = contents_of(c);
  const auto shape = schema_of(c);

  // Nothing is written, so another connection's write lock holds nothing up.
  auto writer = open_or_die(path);
  // IMMEDIATE takes the write lock now; a plain BEGIN would take it only at the first write.
  ASSERT_TRUE(writer.execute("BEGIN IMMEDIATE"));
  // Without a wait, a write attempted on c fails as busy at once and makes run_migrations fail,
  // instead of holding the test up until a timeout.
  ASSERT_TRUE(c.set_busy_timeout(std::chrono::milliseconds(0)));

  platform::log::Capture capture;
  ASSERT_TRUE(run_migrations(c));
  ASSERT_TRUE(writer.execute("ROLLBACK"));
  EXPECT_EQ(contents_of(c), before);
  EXPECT_EQ(schema_of(c), shape);
  EXPECT_TRUE(capture.contains("DB Init: Current version: 16"));
  EXPECT_FALSE(capture.contains("Cleaning up"));
}

TEST(Migrations, AnUpgradeFromVersion5MovesTheDataToTheQuantityModel) {
  TempDir dir;
  const auto path = dir / "old.db";
  {
    // The block ends this connection's lifetime before init_db opens the same file.
    auto c = open_or_die(path);
    ASSERT_TRUE(c.execute_batch(kVersion5));
  }
  platform::log::Capture capture;
  ASSERT_TRUE(init_db(path));
  EXPECT_TRUE(capture.contains("DB Init: Current version: 5"));
  EXPECT_FALSE(capture.contains("Cleaning up"));

  auto c = open_or_die(path);
  EXPECT_EQ(schema_of(c), fresh_schema());
  EXPECT_EQ(rows(c, "SELECT version, description FROM migrations ORDER BY version"), kAllSteps);
  EXPECT_EQ(rows(c, "SELECT key, value FROM app_metadata"), std::vector<std::string>{"base_currency|NULL"});
  // balance-only has no current_value and gets 250, its balance at unit price 1, while with-value
  // keeps its own 300 although 250 × 1 is 250. Of the two snapshots of balance-only the later
  // date, 2024-03-31, becomes latest_snapshot_time. Both empty assets have quantity 0, but only
  // the active one is archived; hidden stays hidden.
  EXPECT_EQ(rows(c,
                 "SELECT id, current_quantity, current_unit_price, current_market_value, status, "
                 "IFNULL(latest_snapshot_time, 'NULL'), realized_pnl FROM assets ORDER BY id"),
            (std::vector<std::string>{
                "balance-only|250|1|250|active|2024-03-31|0",
                "empty|0|1|0|archived|NULL|0",  // no quantity: archived
                "empty-hidden|0|1|0|hidden|NULL|0",
                "with-value|250|1|300|active|NULL|0",
            }));
  // An old amount becomes the quantity at unit price 1. 1200.50 keeps its last zero, which it
  // would lose if the text went through a floating-point number.
  EXPECT_EQ(rows(c, "SELECT id, quantity, unit_price, amount FROM asset_snapshots ORDER BY id"),
            (std::vector<std::string>{"s1|1200.50|1|1200.50", "s2|1|1|1"}));
  EXPECT_EQ(rows(c, "SELECT * FROM exchange_rates"), std::vector<std::string>{"USD|2024-01-31|7.1"});
}

// Dropped only after a copy of the file as it was is kept beside it.
TEST(Migrations, AFileOfTheFirstModelLosesItsOldTables) {
  TempDir dir;
  const auto path = dir / "first.db";
  {
    auto c = open_or_die(path);
    // assets, snapshots and snapshot_records have the names of current tables but other columns.
    // CREATE TABLE IF NOT EXISTS would leave them in this shape, so they must be dropped before
    // the new ones can be made.
    ASSERT_TRUE(c.execute_batch(R"(
      CREATE TABLE migrations (id INTEGER PRIMARY KEY, version INTEGER NOT NULL UNIQUE, description TEXT NOT NULL,
                               applied_at DATETIME DEFAULT CURRENT_TIMESTAMP);
      INSERT INTO migrations (version, description) VALUES (1, 'Initial metadata table');
      CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT);
      INSERT INTO app_metadata VALUES ('theme', 'dark');
      CREATE TABLE accounts (id TEXT PRIMARY KEY, name TEXT);
      CREATE TABLE assets (id TEXT PRIMARY KEY, account_id TEXT REFERENCES accounts(id), balance REAL);
      CREATE TABLE snapshots (id TEXT PRIMARY KEY, taken_on TEXT);
      CREATE TABLE snapshot_records (snapshot_id TEXT REFERENCES snapshots(id), asset_id TEXT REFERENCES assets(id));
      INSERT INTO accounts VALUES ('acc', 'Old');
      INSERT INTO assets VALUES ('old-asset', 'acc', 5.0);
      INSERT INTO snapshots VALUES ('old-snap', '2020-01-01');
      INSERT INTO snapshot_records VALUES ('old-snap', 'old-asset');
    )"));
  }
  platform::log::Capture capture;
  ASSERT_TRUE(init_db(path));
  EXPECT_TRUE(capture.contains("DB Init: Cleaning up old schema tables..."));

  // The copy's name ends in the time of the run, which the test cannot know, so it is found by its
  // prefix.
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("first.db.before-schema-cleanup-"))
      copies.push_back(entry.path());
  // One copy serves the whole clean-up, although four of the old tables hold rows.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(capture.contains(
      "DB Init: snapshot_records holds rows of the first data model: kept a copy at " + copies[0].string()));
  {
    auto copy = open_read_only(copies[0]).value();
    // The joins give a row only if all four tables came over with their links: old-asset through
    // acc to accounts, and through snapshot_records to old-snap.
    EXPECT_EQ(rows(copy,
                   "SELECT a.id, s.taken_on FROM accounts JOIN assets a ON a.account_id = accounts.id "
                   "JOIN snapshot_records r ON r.asset_id = a.id JOIN snapshots s ON s.id = r.snapshot_id"),
              std::vector<std::string>{"old-asset|2020-01-01"});
  }

  auto c = open_or_die(path);
  // Equal to a new file's schema, so accounts is gone and the three reused names have their new
  // columns.
  EXPECT_EQ(schema_of(c), fresh_schema());
  for (const auto* table : {"assets", "snapshots", "snapshot_records"}) {
    EXPECT_EQ(scalar(c, std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  // theme is still there: the clean-up leaves app_metadata alone, and base_currency is added
  // beside the user's own keys.
  EXPECT_EQ(rows(c, "SELECT key, IFNULL(value, 'NULL') FROM app_metadata ORDER BY key"),
            (std::vector<std::string>{"base_currency|NULL", "theme|dark"}));
  // Version 1 was recorded before the run and the column is UNIQUE, so recording it a second time
  // with a plain INSERT would fail the upgrade.
  EXPECT_EQ(rows(c, "SELECT version FROM migrations WHERE version = 1"), std::vector<std::string>{"1"});
}

// A current file whose migration records were lost reads as version 0; its tables are this schema's, so
// the clean-up of the first model's tables keeps them and every row in them.
TEST(Migrations, AFileThatLostItsMigrationRecordsKeepsEveryRow) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  // k runs from 1 to 20, so a7 has quantity 7, latest_snapshot_time 2024-01-07 and one snapshot,
  // s7, of that same date. With quantities above zero and dates already filled in, the repeated
  // steps have nothing to archive or fill, and any difference after the run is a loss.
  current_file_with(path, R"(
      WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 20)
        INSERT INTO assets (id, category_id, name, current_quantity, latest_snapshot_time)
        SELECT 'a' || k, 'c1', 'Asset ' || k, k, '2024-01-' || printf('%02d', k) FROM n;
      WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 20)
        INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate)
        SELECT 's' || k, 'a' || k, '2024-01-' || printf('%02d', k), k, 'CNY', '1' FROM n;
      INSERT INTO snapshots (id, timestamp) VALUES ('p1', '2024-01-31T00:00:00+00:00');
      INSERT INTO snapshot_records VALUES ('p1', 'a1', '1', 'CNY', '1', '1');
      DELETE FROM migrations;
    )");
  auto c = open_or_die(path);
  const auto shape = schema_of(c);
  auto before = contents_of(c);

  platform::log::Capture capture;
  ASSERT_TRUE(run_migrations(c));
  EXPECT_TRUE(capture.contains("DB Init: Current version: 0"));
  for (const char* table : {"snapshot_records", "snapshots", "assets"})
    EXPECT_TRUE(capture.contains(std::string("DB Init: kept ") + table)) << table;
  // asset_snapshots refers to assets with ON DELETE CASCADE. With foreign keys enforced, dropping
  // assets deletes its rows first and would empty this table too, without an error.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM asset_snapshots"), "20");
  EXPECT_EQ(schema_of(c), shape);
  // The migration records were deleted and are written anew by the run, so they are the one table
  // that may differ.
  std::erase_if(before, [](const std::string& row) { return row.starts_with("migrations: "); });
  auto after = contents_of(c);
  std::erase_if(after, [](const std::string& row) { return row.starts_with("migrations: "); });
  EXPECT_EQ(after, before);
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM migrations"), "16");
}

TEST(Migrations, ColumnChecksSkipWhatExistsAndMatchCaseExactly) {
  struct Case {
    std::string nature_column;  // how a version-2 file already spells the column
    std::string outcome;        // "" for success, else the error
    // Highest version recorded after the run; 2 means that the failed upgrade recorded none of its
    // steps.
    std::string max_version;
  };
  // SQLite ignores case in column names. With Nature in the file, the check for nature finds
  // nothing, the ALTER is tried, and the engine refuses it as a duplicate.
  const Case cases[] = {
      {"nature", "", "16"},
      {"Nature", "duplicate column name: nature", "2"},  // the exact comparison does not see it
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir / "v2.db";
    {
      auto raw = open_or_die(path);
      ASSERT_TRUE(raw.execute_batch(R"(
        CREATE TABLE migrations (id INTEGER PRIMARY KEY, version INTEGER NOT NULL UNIQUE, description TEXT NOT NULL,
                                 applied_at DATETIME DEFAULT CURRENT_TIMESTAMP);
        INSERT INTO migrations (version, description) VALUES (1, 'Initial metadata table'),
                                                              (2, 'Create 3-level account hierarchy');
        CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT);
        CREATE TABLE institutions (id TEXT PRIMARY KEY, name TEXT NOT NULL, institution_type TEXT NOT NULL);
        CREATE TABLE asset_categories (id TEXT PRIMARY KEY, institution_id TEXT NOT NULL, name TEXT NOT NULL);
        CREATE TABLE assets (id TEXT PRIMARY KEY, category_id TEXT NOT NULL, name TEXT NOT NULL,
                             current_balance REAL DEFAULT 0.0, current_value REAL, status TEXT DEFAULT 'active');
      )"));
      // liquidity and risk are missing from the file, so in the first case step 3 has to skip one
      // column and still add the other two.
      ASSERT_TRUE(
          raw.execute_batch("ALTER TABLE assets ADD COLUMN " + c.nature_column + " TEXT DEFAULT 'asset';"));
    }
    auto done = init_db(path);
    // Success becomes an empty string, so one comparison covers both outcomes.
    EXPECT_EQ(done ? std::string() : done.error().message(), c.outcome) << c.nature_column;
    auto check = open_or_die(path);
    EXPECT_EQ(scalar(check, "SELECT MAX(version) FROM migrations"), c.max_version);
    if (c.outcome.empty()) {
      EXPECT_EQ(
          rows(check,
               "SELECT name FROM pragma_table_info('assets') WHERE name IN ('nature', 'liquidity', 'risk')"),
          (std::vector<std::string>{"nature", "liquidity", "risk"}));
    }
  }
}

TEST(Migrations, AStepThatFailsAfterAnAlterLeavesNothingAndRunsWholeNextTime) {
  TempDir dir;
  const auto path = dir / "old.db";
  {
    auto c = open_or_die(path);
    ASSERT_TRUE(c.execute_batch(kVersion5));
    // SQLite does not check the column named after UPDATE OF, so the trigger can be made before
    // current_quantity exists. It lies idle until step 6 has added the column and then refuses the
    // UPDATE that fills it, which puts the failure between the two halves of the step.
    ASSERT_TRUE(
        c.execute_batch("CREATE TRIGGER refuse BEFORE UPDATE OF current_quantity ON assets BEGIN SELECT "
                        "RAISE(ABORT, 'refused'); END;"));
  }
  auto failed = init_db(path);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "refused");
  {
    auto c = open_or_die(path);
    EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM migrations"), "5");
    // The ALTER had already succeeded when the UPDATE was refused, so a count of 0 shows that it
    // was rolled back. A column left behind would look like finished work to the next run's column
    // check.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_table_info('assets') WHERE name = 'current_quantity'"),
              "0");
    ASSERT_TRUE(c.execute("DROP TRIGGER refuse"));
  }
  ASSERT_TRUE(init_db(path));
  auto c = open_or_die(path);
  EXPECT_EQ(rows(c, "SELECT version, description FROM migrations ORDER BY version"), kAllSteps);
  // The quantity backfill ran with its ALTER, so the held asset is not archived by step 16.
  EXPECT_EQ(rows(c,
                 "SELECT id, current_quantity, current_market_value, status FROM assets WHERE id = "
                 "'with-value'"),
            std::vector<std::string>{"with-value|250|300|active"});
}

// Fails the first statement prepared after `statements_before` statements have started on any connection
// opened while it is installed (an authorizer that denies, counted by the statement trace).
class StatementFault {
 public:
  // The counters are static and shared, so each new fault starts them again and only one may exist
  // at a time.
  explicit StatementFault(int statements_before) {
    target_ = statements_before;
    started_ = 0;
    fired_ = false;
    // SQLite declares the parameter as a function without arguments but calls it with the three
    // that install takes, hence the cast. The registration holds for the whole process, which is
    // how the fault reaches the connection that init_db opens for itself.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
  }
  // Clears every automatic extension of the process, not just this one. A connection that is
  // already open keeps its hooks.
  ~StatementFault() { sqlite3_reset_auto_extension(); }
  StatementFault(const StatementFault&) = delete;
  StatementFault& operator=(const StatementFault&) = delete;

  static bool fired() { return fired_; }

 private:
  // SQLite calls this while it opens a connection, and a result other than SQLITE_OK would make
  // the opening itself fail.
  static int install(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &count, nullptr);
    sqlite3_set_authorizer(db, &authorize, nullptr);
    return SQLITE_OK;
  }
  // Runs when a statement starts to execute, not when it is prepared, so a statement refused by
  // authorize is not counted.
  static int count(unsigned, void*, void*, void*) {
    ++started_;
    return 0;
  }
  // SQLite asks while it prepares a statement, often several times for one. With target_ 0 the
  // very first question is denied; with 3, the first one asked after three statements have
  // started. Just one denial is given: once fired_ is set all else passes, so the ROLLBACK after
  // the failure can still run.
  static int authorize(void*, int, const char*, const char*, const char*, const char*) {
    if (fired_ || started_ < target_) return SQLITE_OK;
    fired_ = true;
    return SQLITE_DENY;
  }
  static inline int target_ = 0;
  static inline int started_ = 0;
  static inline bool fired_ = false;
};

// The whole state of a file apart from the times the engine stamps.
std::vector<std::string> state_of(const std::filesystem::path& path) {
  auto c = open_or_die(path);
  auto state = schema_of(c);
  for (const auto& table : rows(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    // Only version and description are read from migrations, because applied_at depends on when
    // the run took place.
    const std::string sql = table == "migrations" ? "SELECT version, description FROM migrations ORDER BY 1"
                                                  : "SELECT * FROM " + table + " ORDER BY 1";
    for (const auto& row : rows(c, sql)) state.push_back(table + ": " + row);
  }
  return state;
}

// Interrupts an upgrade at every statement in turn, then runs it again: each time the file must end as an
// uninterrupted upgrade leaves it, and the interrupted run must have stopped on a step boundary.
TEST(Migrations, AnUpgradeInterruptedAtAnyStatementEndsAsACleanOneWhenRunAgain) {
  struct Start {
    std::string_view name;
    std::string_view script;
  };
  // The two starts cover both ways of building the schema: all tables at once for a file without
  // any, and step by step from version 5.
  for (const Start& start : {Start{"a new file", ""}, Start{"a file at version 5", kVersion5}}) {
    SCOPED_TRACE(start.name);
    TempDir dir;
    const auto original = dir / "original.db";
    {
      // Needed even without a script, because opening creates the empty file that copy_file reads
      // below.
      auto c = open_or_die(original);
      if (!start.script.empty()) {
        ASSERT_TRUE(c.execute_batch(start.script));
      }
    }
    const auto clean = dir / "clean.db";
    // Every run starts from a copy of one original, so the created_at stamps of the script's rows
    // are the same in all the files compared.
    std::filesystem::copy_file(original, clean);
    ASSERT_TRUE(init_db(clean));
    const auto expected = state_of(clean);

    // The version each interrupted run left, by the statement that failed.
    std::vector<std::string> stopped_at;
    // n is the number of statements that may start before the denial. There is no upper limit to
    // maintain: the loop ends with the first run that finishes before its fault is reached, so
    // statements added to a step are covered too.
    for (int n = 0;; ++n) {
      SCOPED_TRACE(n);
      const auto path = dir / ("interrupted-" + std::to_string(n) + ".db");
      std::filesystem::copy_file(original, path);
      bool fired = false;
      bool failed = false;
      {
        // The block takes the fault away before the checks and the second init_db open their
        // connections, which then get no hooks.
        StatementFault fault(n);
        auto run = init_db(path);
        fired = StatementFault::fired();
        failed = !run;
        if (failed) {
          const std::string& message = run.error().message();
          // SQLite words a denial as not authorized or, for reading a column, as access to it
          // being prohibited. Another message would mean that the run failed for some other
          // reason.
          EXPECT_TRUE(message.starts_with("not authorized") || message.ends_with(" is prohibited"))
              << message;
        }
      }
      if (!fired) break;  // past the last statement
      // A denial the engine does not act on (CREATE TABLE IF NOT EXISTS of a table that is there) stops
      // nothing; the run then ends like a clean one.
      if (failed) {
        auto c = open_or_die(path);
        // A new file may be stopped before the migrations table exists, and a query on it would
        // then be an error, so this case counts as version 0. COALESCE does the same for a table
        // without rows, where MAX gives NULL.
        const bool has_table =
            scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'migrations'") == "1";
        stopped_at.push_back(has_table ? scalar(c, "SELECT COALESCE(MAX(version), 0) FROM migrations") : "0");
        // Stopped inside step 6: none of its columns stayed, so its backfill cannot be lost.
        if (stopped_at.back() == "5") {
          EXPECT_EQ(
              scalar(c, "SELECT COUNT(*) FROM pragma_table_info('assets') WHERE name = 'current_quantity'"),
              "0");
        }
      }
      // Also runs after a denial that stopped nothing; it is then a second run on a current file
      // and must change nothing.
      ASSERT_TRUE(init_db(path));
      EXPECT_EQ(state_of(path), expected);
    }
    // The pending steps are one transaction: wherever a run was interrupted, it left the version it
    // started from.
    std::ranges::sort(stopped_at);
    // unique drops only equal neighbours, hence the sort before it. It returns the leftover tail,
    // which erase removes, so a list of many zeros shrinks to a single 0.
    const auto [first, last] = std::ranges::unique(stopped_at);
    stopped_at.erase(first, last);
    EXPECT_EQ(stopped_at, std::vector<std::string>{start.script.empty() ? "0" : "5"});
  }
}

// The file change counter of a database's header (bytes 24 to 27, big-endian): one more for each write
// transaction committed to the file, each costing its disk syncs.
std::uint32_t write_transactions(const std::filesystem::path& path) {
  // The header starts as zeros, so a file too short to have one gives 0. Counting this way needs a
  // rollback journal: in WAL mode SQLite need not raise the counter at each commit.
  std::ifstream file(path, std::ios::binary);
  unsigned char header[28] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // Bytes 0, 0, 1, 2 give 1 × 256 + 2 = 258. The first byte is widened before its shift because a
  // value of 128 or more moved up by 24 bits does not fit a signed int; the other three fit.
  return static_cast<std::uint32_t>(header[24]) << 24 | header[25] << 16 | header[26] << 8 | header[27];
}

TEST(Migrations, PendingStepsAreOneWriteTransactionAndACurrentFileNone) {
  TempDir dir;
  const auto fresh = dir / "new.db";
  ASSERT_TRUE(init_db(fresh));
  // All the tables and the twelve migration records are committed together, so the counter goes
  // from 0 to 1.
  EXPECT_EQ(write_transactions(fresh), 1u);
  ASSERT_TRUE(init_db(fresh));
  EXPECT_EQ(write_transactions(fresh), 1u);

  const auto old = dir / "old.db";
  {
    auto c = open_or_die(old);
    ASSERT_TRUE(c.execute_batch(kVersion5));
  }
  // The script's own commits have raised the counter already, so only the difference made by
  // init_db counts.
  const auto before = write_transactions(old);
  ASSERT_TRUE(init_db(old));
  EXPECT_EQ(write_transactions(old), before + 1);
}

TEST(Migrations, RepeatedLateStepsRunTheirAlwaysStatements) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  // With the records above 11 deleted, steps 14 and 16 run again on a file that has their columns.
  // The ALTERs are skipped, but the statements that fill dates and archive assets still run. The
  // rows lie on both sides of each condition.
  current_file_with(path, R"(
      INSERT INTO assets (id, category_id, name, current_quantity, status, latest_snapshot_time) VALUES
        ('a-zero', 'c1', 'a', 0, 'active', NULL),
        ('b-tiny', 'c1', 'b', 0.00001, 'active', NULL),
        ('c-negative', 'c1', 'c', -3, 'active', NULL),
        ('d-small', 'c1', 'd', 0.00002, 'active', NULL),
        ('e-hidden', 'c1', 'e', 0, 'hidden', NULL),
        ('f-set', 'c1', 'f', 5, 'active', '2023-06-30');
      INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) VALUES
        ('s1', 'd-small', '2024-01-31', '1', 'CNY', '1'), ('s2', 'd-small', '2024-03-31', '1', 'CNY', '1'),
        ('s3', 'f-set', '2024-03-31', '1', 'CNY', '1');
      DELETE FROM migrations WHERE version > 11;
    )");
  ASSERT_TRUE(init_db(path));
  auto c = open_or_die(path);
  // 0.00001 is archived and 0.00002 is not, so a tiny remainder counts as nothing held, and so
  // does -3. Only active assets are archived, which leaves e-hidden as it was. d-small gets the
  // later of its two snapshot dates, while f-set keeps 2023-06-30 despite a snapshot of
  // 2024-03-31, because only a missing date is filled in.
  EXPECT_EQ(rows(c, "SELECT id, status, IFNULL(latest_snapshot_time, 'NULL') FROM assets ORDER BY id"),
            (std::vector<std::string>{
                "a-zero|archived|NULL",
                "b-tiny|archived|NULL",
                "c-negative|archived|NULL",
                "d-small|active|2024-03-31",
                "e-hidden|hidden|NULL",
                "f-set|active|2023-06-30",
            }));
  EXPECT_EQ(rows(c, "SELECT version, description FROM migrations ORDER BY version"), kAllSteps);
}

}  // namespace
}  // namespace zantel_lib::infra::db
