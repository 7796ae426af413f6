/*
 * Checks how a database file is created, migrated, opened and refused, against real files in a
 * temporary folder made anew for each test. Most tests first let init_db build or reject the file,
 * then read the result back through open_connection, so what is checked is the file on disk and
 * not only the returned value. Errors are compared by their whole text. A refused file is also
 * tried through run_migrations, write_refusal and lease_connection, which must all give the same
 * refusal. The last tests rely on what open_connection sets on each connection: foreign keys
 * enforced and a wait for locks.
 */
#include "infra/db/db.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "infra/db/connection_lease.h"
#include "infra/test_db.h"
#include "platform/log/log_capture.h"

namespace zantel_lib::infra::db {
namespace {

using test::rows;
using test::scalar;
using test::TempDir;

TEST(InitDb, CreatesMissingFoldersAndAMigratedFile) {
  TempDir dir;
  const auto path = dir / "a/b/zantel.db";
  // Set up before init_db runs, since the record checked first below is the one made as the
  // opening starts.
  platform::log::Capture capture;
  auto done = init_db(path);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(capture.contains("DB Init: Opening database at " + path.string()));
  const auto records = capture.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().target, "zantel_lib::infra::db");
  EXPECT_EQ(records.front().level, platform::log::Level::Info);

  auto connection = open_connection(path);
  ASSERT_TRUE(connection);
  // The highest version among the recorded migrations, read as text. A migration with a higher
  // version changes this number here and in the two tests below that ask the same.
  EXPECT_EQ(scalar(*connection, "SELECT MAX(version) FROM migrations"), "16");
  // An existing folder is no error.
  EXPECT_TRUE(init_db(dir / "a/b/other.db"));
}

TEST(InitDb, ANewFileIsMovedIntoPlaceWholeAndWhatAnInterruptedBuildLeftGoes) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  // Leftovers carry the database's own name plus a suffix; both the half-built file and its
  // journal must be gone after the next start.
  std::ofstream(dir / "zantel.db.tmp-1") << "half of a database";
  std::ofstream(dir / "zantel.db.tmp-1-journal") << "and its journal";
  ASSERT_TRUE(init_db(path));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename());
  // The whole listing is compared, so this fails on either leftover and equally on a temporary
  // file or journal of the new build.
  EXPECT_EQ(names, std::vector<std::string>{"zantel.db"});
  // Exactly read and write for the owner: a bit for the group or for others fails the comparison
  // too.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto connection = open_connection(path);
  ASSERT_TRUE(connection);
  EXPECT_EQ(scalar(*connection, "SELECT MAX(version) FROM migrations"), "16");
  EXPECT_EQ(scalar(*connection, "PRAGMA integrity_check"), "ok");
  // Built without a journal, the file is journaled as every other once in place.
  EXPECT_EQ(scalar(*connection, "PRAGMA journal_mode"), "delete");
}

TEST(InitDb, AnEmptyFileAlreadyThereIsMigratedWhereItIs) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  // The braces matter: with parentheses this would declare a variable named path. The temporary
  // stream creates the file and closes it at the end of the statement, leaving it at zero bytes.
  std::ofstream{path};
  const auto inode = [&] {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
  };
  const auto before = inode();
  ASSERT_TRUE(init_db(path));
  // The same inode means the existing file was filled in. Building a new file and renaming it over
  // this one, as is done when none exists, would give the path another inode.
  EXPECT_EQ(inode(), before);
  auto connection = open_connection(path);
  ASSERT_TRUE(connection);
  EXPECT_EQ(scalar(*connection, "SELECT MAX(version) FROM migrations"), "16");
}

TEST(InitDb, ReturnsTheUnderlyingError) {
  TempDir dir;
  std::ofstream(dir / "plain-file") << "x";
  std::ofstream(dir / "garbage.db") << std::string(4096, 'g');
  std::filesystem::create_directory(dir / "folder.db");
  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  // Each case fails at a different stage: making the parent folders, opening the file, and reading
  // content that is no database.
  const Case cases[] = {
      {dir / "plain-file/sub/zantel.db", "Not a directory"},
      {dir / "folder.db", "unable to open database file: " + (dir / "folder.db").string()},
      {dir / "garbage.db", "file is not a database"},
  };
  for (const auto& c : cases) {
    platform::log::Capture capture;
    auto done = init_db(c.path);
    ASSERT_FALSE(done) << c.path;
    EXPECT_EQ(done.error().message(), c.message);
    // The message is the underlying one itself, with no outer error wrapped around it.
    EXPECT_TRUE(done.error().causes().empty());
  }
}

// A link at the database's name or at one of its journals' refuses the start, naming the file, and
// nothing is created or written where the link points.
TEST(InitDb, ALinkedDatabaseOrJournalIsRefusedByName) {
  for (const char* linked : {"zantel.db", "zantel.db-journal", "zantel.db-wal"}) {
    SCOPED_TRACE(linked);
    TempDir dir;
    std::filesystem::create_directory(dir / "data");
    // For a linked journal a real database must exist first. For the database's own name it must
    // not, or the link could not be created at that name.
    if (std::string(linked) != "zantel.db") {
      ASSERT_TRUE(init_db(dir / "data" / "zantel.db"));
    }
    // The link's target does not exist, so an opening that followed the link would create it,
    // which the last check of the loop would see.
    std::filesystem::create_symlink(dir / "elsewhere", dir / "data" / linked);
    platform::log::Capture capture;
    auto done = init_db(dir / "data" / "zantel.db");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(),
              (dir / "data" / linked).string() +
                  " is a symbolic link; the database and its journals must be files of "
                  "their own in that folder");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  }
}

// A copy made by a later release is read, never written, and stays refused for the rest of the run:
// known by its migrations' refusal, or, with a journal beside it, by a look that cannot write first.
TEST(InitDb, AFileOfANewerVersionIsRefusedAndLeftAsItIs) {
  for (const char* beside : {"", "-journal"}) {
    SCOPED_TRACE(std::string("beside it: ") + beside);
    TempDir dir;
    const auto path = dir / "zantel.db";
    ASSERT_TRUE(init_db(path));
    {
      auto c = open_connection(path).value();
      ASSERT_TRUE(c.execute_batch("INSERT INTO migrations (version, description) VALUES (99, 'later')"));
    }
    // An empty journal, which no opening plays back.
    if (*beside != '\0') std::ofstream(path.string() + beside).flush();
    // Taken after the version row and any journal are in place; every refused attempt below must
    // leave these bytes unchanged.
    const std::string before = zantel_test::read_file(path);
    const std::string refusal =
        "This database comes from a newer version of zantel (its schema is version 99, "
        "this version knows " +
        std::to_string(latest_schema_version()) + "); it is left as it is";
    {
      // On a connection of its own, as a caller that opened the file itself runs them.
      auto c = Connection::open(path, test::kOpenFlags).value();
      auto migrated = run_migrations(c);
      ASSERT_FALSE(migrated);
      EXPECT_EQ(migrated.error().message(), refusal);
    }
    platform::log::Capture quiet;
    auto done = init_db(path);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), refusal);
    // The refusal belongs to the one path: another name in the same folder has none.
    EXPECT_EQ(write_refusal(path), refusal);
    EXPECT_EQ(write_refusal(dir / "other.db"), std::nullopt);
    auto opened = open_connection(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), refusal);
    // Nor is it lent the connection the first opening left to this thread.
    auto leased = lease_connection(path);
    ASSERT_FALSE(leased);
    EXPECT_EQ(leased.error().message(), refusal);
    EXPECT_TRUE(zantel_test::read_file(path) == before) << "the file changed";
  }
}

TEST(FileHeader, OnlyAHeaderTheEngineOpensCounts) {
  TempDir dir;
  ASSERT_TRUE(init_db(dir / "real.db"));
  const std::string real = zantel_test::read_file(dir / "real.db").substr(0, kFileHeaderSize);
  ASSERT_TRUE(is_database_header(real));
  // Overwrites bytes in a copy of the real header and keeps its length, so a case differs from a
  // valid header only there. The page size is two bytes, high byte first: 3 and 0xe8 give 3 * 256
  // + 232 = 1000, which is no power of two, while 0 and 1 stand for 65536. Those strings pass
  // their length because a zero byte would otherwise end them.
  const auto with = [&](std::size_t at, std::string_view bytes) {
    std::string header = real;
    header.replace(at, bytes.size(), bytes);
    return header;
  };
  const struct {
    const char* name;
    std::string header;
    bool opens;
  } cases[] = {
      {"the 16 bytes, then zeros", std::string(kFileHeader) + std::string(84, '\0'), false},
      {"pages of 65536 bytes", with(16, std::string("\0\1", 2)), true},
      {"pages of 256 bytes", with(16, std::string("\1\0", 2)), false},
      {"pages of 1000 bytes", with(16, std::string("\3\xe8", 2)), false},
      {"a format this engine cannot read", with(19, "\3"), false},
      {"other payload fractions", with(21, "\x40\x20\x21"), false},
      {"another kind of file", with(0, "SQLite format 4"), false},
      {"cut short", real.substr(0, kFileHeaderSize - 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_database_header(c.header), c.opens) << c.name;
}

TEST(OpenConnection, HasTheStandardSettings) {
  TempDir dir;
  auto connection = open_connection(dir / "zantel.db");
  ASSERT_TRUE(connection) << connection.error().message();
  // SQLite keeps this setting per connection, so each opening has to make it; the cascade test
  // below depends on it.
  EXPECT_EQ(scalar(*connection, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(scalar(*connection, "PRAGMA busy_timeout"), "5000");
  // The engine's page cache: a connection that reads a file once reuses its memory.
  EXPECT_EQ(scalar(*connection, "PRAGMA cache_size"), "-2000");
  // A URI file name is accepted.
  auto by_uri = open_connection("file:" + (dir / "zantel.db").string() + "?mode=rwc");
  EXPECT_TRUE(by_uri) << by_uri.error().message();
}

TEST(OpenConnection, DeletesCascadeDownTheHierarchy) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  ASSERT_TRUE(init_db(path));
  auto connection = open_connection(path);
  ASSERT_TRUE(connection);
  // Two separate branches, i1 and i2, run from institution to asset. The snapshot p1 and the
  // transaction t1 are shared, with one row for each branch.
  ASSERT_TRUE(connection->execute_batch(R"(
    INSERT INTO institutions (id, name, institution_type) VALUES ('i1', 'Bank', 'bank'), ('i2', 'Broker', 'securities');
    INSERT INTO asset_categories (id, institution_id, name) VALUES ('c1', 'i1', 'Cash'), ('c2', 'i2', 'Stocks');
    INSERT INTO assets (id, category_id, name) VALUES ('a1', 'c1', 'Checking'), ('a2', 'c2', 'Fund');
    INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate)
      VALUES ('s1', 'a1', '2024-01-31', '10', 'CNY', '1'), ('s2', 'a2', '2024-01-31', '20', 'CNY', '1');
    INSERT INTO snapshots (id, timestamp) VALUES ('p1', '2024-01-31T00:00:00+00:00');
    INSERT INTO snapshot_records VALUES ('p1', 'a1', '10', 'CNY', '1', '10'), ('p1', 'a2', '20', 'CNY', '1', '20');
    INSERT INTO transactions (id, date, transaction_type) VALUES ('t1', '2024-01-31', 'transfer');
    INSERT INTO transaction_entries VALUES ('t1', 'a1', '-5', 'CNY', 'source'), ('t1', 'a2', '5', 'CNY', 'destination');
  )"));
  ASSERT_TRUE(connection->execute("DELETE FROM institutions WHERE id = ?1", {"i1"}));
  // One column for each table below institutions. A row left from the deleted branch would show as
  // a second id, such as a1 beside a2, and a delete that went too far would lose the i2 branch's
  // id.
  const std::string remaining =
      "SELECT (SELECT group_concat(id) FROM asset_categories), (SELECT group_concat(id) FROM assets), "
      "(SELECT group_concat(id) FROM asset_snapshots), (SELECT group_concat(asset_id) FROM "
      "snapshot_records), "
      "(SELECT group_concat(asset_id) FROM transaction_entries)";
  EXPECT_EQ(rows(*connection, remaining), std::vector<std::string>{"c2|a2|s2|a2|a2"});

  // A missing parent is refused as well.
  auto orphan = connection->execute("INSERT INTO assets (id, category_id, name) VALUES ('a3', 'c1', 'x')");
  // Category c1 went with institution i1 above, so the new asset names a parent that is no longer
  // there.
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message(), "FOREIGN KEY constraint failed");
}

TEST(OpenConnection, WaitsForAnotherWritersLock) {
  TempDir dir;
  const auto path = dir / "zantel.db";
  ASSERT_TRUE(init_db(path));
  auto holder = open_connection(path);
  auto waiter = open_connection(path);
  ASSERT_TRUE(holder && waiter);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would take none before its first write,
  // and the waiter would have nothing to wait for.
  ASSERT_TRUE(holder->execute("BEGIN IMMEDIATE"));
  std::thread release([&] {
    // Long enough for the insert to meet the lock, and far below the 5000 ms busy timeout. The
    // commit needs its own thread because the insert blocks this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(holder->execute("COMMIT"));
  });
  auto written = waiter->execute("INSERT INTO app_metadata (key, value) VALUES ('k', 'v')");
  // Joined before the result is checked: leaving the test with the thread still joinable would end
  // the whole process.
  release.join();
  EXPECT_TRUE(written) << written.error().message();
}

}  // namespace
}  // namespace zantel_lib::infra::db
