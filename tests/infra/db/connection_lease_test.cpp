#include "infra/db/connection_lease.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "infra/db/db.h"
#include "infra/test_db.h"
#include "platform/log/log_capture.h"

namespace zantel_lib::infra::db {
namespace {

namespace fs = std::filesystem;
using test::rows;
using test::scalar;
using test::TempDir;

ConnectionLease lease(const fs::path& path) {
  auto leased = lease_connection(path);
  EXPECT_TRUE(leased) << leased.error().message();
  return std::move(leased.value());
}

// A temporary table lives in its connection only: it tells whether a lease got the same connection.
void mark(Connection& connection) {
  ASSERT_TRUE(connection.execute("CREATE TEMP TABLE IF NOT EXISTS marker (x)"));
}
bool is_marked(Connection& connection) {
  return scalar(connection, "SELECT count(*) FROM temp.sqlite_schema WHERE name = 'marker'") == "1";
}

// A database at `path` whose table t holds the one value `value`.
void make_database(const fs::path& path, int value) {
  auto connection = open_connection(path);
  ASSERT_TRUE(connection) << connection.error().message();
  ASSERT_TRUE(
      connection->execute_batch("CREATE TABLE t (v); INSERT INTO t VALUES (" + std::to_string(value) + ");"));
}

// How many descriptors of this process have `path` open.
int descriptors_on(const fs::path& path) {
  const fs::path file = fs::canonical(path);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == file) ++count;
  }
  return count;
}

TEST(ConnectionLease, KeptConnectionServesTheNextLeasesWithItsStatementsAndSettings) {
  TempDir dir;
  const auto path = dir / "a.db";
  {
    auto setup = open_connection(path);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(setup->execute_batch(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL REFERENCES parent (id));"));
  }
  { mark(lease(path)); }
  std::size_t compiled = 0;
  for (int i = 0; i < 5; ++i) {
    auto leased = lease(path);
    ASSERT_TRUE(is_marked(leased)) << "lease " << i << " got another connection";
    EXPECT_EQ(scalar(leased, "SELECT count(*) FROM parent"), "0");
    if (i == 0) compiled = leased->statements_compiled();
    EXPECT_EQ(leased->statements_compiled(), compiled) << "lease " << i << " compiled its statements again";
  }
  auto leased = lease(path);
  ASSERT_TRUE(is_marked(leased));
  EXPECT_EQ(scalar(leased, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(scalar(leased, "PRAGMA busy_timeout"), "5000");
  // A page cache of 16 MiB (in KiB), which holds a portfolio of thousands of assets whole.
  EXPECT_EQ(scalar(leased, "PRAGMA cache_size"), "-16384");
  EXPECT_FALSE(leased->execute("INSERT INTO child (id, parent_id) VALUES (1, 99)"))
      << "a child without its parent was stored";
}

TEST(ConnectionLease, ConnectionLeftUnsoundIsClosedNotLentAgain) {
  TempDir dir;
  const auto path = dir / "a.db";
  make_database(path, 1);
  struct Case {
    const char* left;
    std::function<void(Connection&, std::optional<Statement>&)> leave;
  };
  const Case cases[] = {
      {"inside a transaction that wrote",
       [](Connection& c, std::optional<Statement>&) {
         ASSERT_TRUE(c.execute("BEGIN"));
         ASSERT_TRUE(c.execute("INSERT INTO t VALUES (7)"));
       }},
      {"inside a transaction that has read nothing yet",
       [](Connection& c, std::optional<Statement>&) { ASSERT_TRUE(c.execute("BEGIN")); }},
      {"with a statement still running",
       [](Connection& c, std::optional<Statement>& running) {
         auto prepared = c.prepare("SELECT v FROM t");
         ASSERT_TRUE(prepared);
         running.emplace(std::move(*prepared));
         ASSERT_TRUE(running->step().value_or(false));
       }},
      {"after an engine failure",
       [](Connection& c, std::optional<Statement>&) {
         ASSERT_FALSE(c.execute("INSERT INTO nowhere VALUES (1)"));
       }},
  };
  for (const auto& c : cases) {
    std::optional<Statement> running;
    {
      auto leased = lease(path);
      mark(leased);
      c.leave(leased, running);
    }
    auto next = lease(path);
    EXPECT_FALSE(is_marked(next)) << "lent again after being given back " << c.left;
    EXPECT_TRUE(next->is_autocommit()) << c.left;
    EXPECT_EQ(rows(next, "SELECT v FROM t"), std::vector<std::string>{"1"}) << c.left;
  }
}

TEST(ConnectionLease, FileReplacedAtThePathIsOpenedAfresh) {
  struct Case {
    const char* replaced;
    std::function<void(const fs::path&)> replace;
    std::vector<std::string> seen;  // the rows of t through the next lease; empty: no table
    bool same_connection;
  };
  const Case cases[] = {
      {"removed and made again",
       [](const fs::path& path) {
         fs::remove(path);
         make_database(path, 2);
       },
       {"2"},
       false},
      {"another file renamed over it",
       [](const fs::path& path) {
         make_database(fs::path(path) += ".new", 2);
         fs::rename(fs::path(path) += ".new", path);
       },
       {"2"},
       false},
      {"removed (the next lease makes an empty file, as an open does)",
       [](const fs::path& path) { fs::remove(path); },
       {},
       false},
      // A restore through the engine writes into the same file: the kept connection stays and sees it.
      {"overwritten through the engine",
       [](const fs::path& path) {
         make_database(fs::path(path) += ".new", 2);
         auto source = open_connection(fs::path(path) += ".new");
         auto target = open_connection(path);
         ASSERT_TRUE(source && target);
         ASSERT_TRUE(source->copy_into(*target));
       },
       {"2"},
       true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir / "a.db";
    make_database(path, 1);
    {
      auto leased = lease(path);
      mark(leased);
      EXPECT_EQ(rows(leased, "SELECT v FROM t"), std::vector<std::string>{"1"});
    }
    c.replace(path);
    auto next = lease(path);
    EXPECT_EQ(is_marked(next), c.same_connection) << c.replaced;
    const bool has_table = scalar(next, "SELECT count(*) FROM sqlite_schema WHERE name = 't'") == "1";
    EXPECT_EQ(has_table ? rows(next, "SELECT v FROM t") : std::vector<std::string>(), c.seen) << c.replaced;
    EXPECT_TRUE(fs::exists(path));
  }
}

// A migration on another connection changes the tables under statements the kept connection compiled
// before: they must answer from the new shape, never the old one.
TEST(ConnectionLease, KeptStatementsFollowSchemaChangesMadeElsewhere) {
  TempDir dir;
  const auto path = dir / "a.db";
  auto other = open_connection(path);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->execute_batch("CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 2);"));
  constexpr std::string_view kAll = "SELECT * FROM t";
  {
    auto leased = lease(path);
    mark(leased);
    EXPECT_EQ(rows(leased, kAll), std::vector<std::string>{"1|2"});
  }
  const struct {
    const char* migration;
    std::string expected;
  } steps[] = {
      {"ALTER TABLE t ADD COLUMN c DEFAULT 3", "1|2|3"},
      {"CREATE TABLE t2 (c, b, a); INSERT INTO t2 SELECT c, b, a FROM t; DROP TABLE t; "
       "ALTER TABLE t2 RENAME TO t;",
       "3|2|1"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(other->execute_batch(step.migration)) << step.migration;
    auto leased = lease(path);
    ASSERT_TRUE(is_marked(leased));
    const std::size_t compiled = leased->statements_compiled();
    EXPECT_EQ(rows(leased, kAll), std::vector<std::string>{step.expected}) << step.migration;
    EXPECT_EQ(leased->statements_compiled(), compiled) << "the kept statement was not the one that ran";
  }
}

// A file refused since its connection was kept (init_db found a newer version's schema) is refused to
// the next lease as to a fresh connection, and the kept connection is closed then, not left holding it.
TEST(ConnectionLease, FileRefusedSinceItWasKeptClosesItsConnection) {
  TempDir dir;
  const auto path = dir / "a.db";
  ASSERT_TRUE(init_db(path));
  // A later version's migration, recorded through the connection the thread keeps.
  ASSERT_TRUE(lease(path)->execute("INSERT INTO migrations (version, description) VALUES (99, 'later')"));
  ASSERT_EQ(descriptors_on(path), 1);
  platform::log::Capture quiet;
  ASSERT_FALSE(init_db(path));
  auto leased = lease_connection(path);
  ASSERT_FALSE(leased);
  EXPECT_EQ(leased.error().message(), write_refusal(path).value_or(""));
  EXPECT_EQ(descriptors_on(path), 0) << "the kept connection still holds the refused file";
}

TEST(ConnectionLease, ThreadThatEndsClosesItsConnection) {
  TempDir dir;
  const auto path = dir / "a.db";
  make_database(path, 1);
  std::thread([&] {
    auto leased = lease(path);
    EXPECT_EQ(scalar(leased, "SELECT v FROM t"), "1");
  }).join();
  EXPECT_EQ(descriptors_on(path), 0);
  // The count sees a kept connection: the calling thread keeps the one it leased.
  { lease(path); }
  EXPECT_EQ(descriptors_on(path), 1);
}

TEST(ConnectionLease, ClosedKeptConnectionLetsGoOfTheFileAndIsNotLentAgain) {
  TempDir dir;
  const auto path = dir / "a.db";
  make_database(path, 1);
  { mark(lease(path)); }
  ASSERT_EQ(descriptors_on(path), 1);
  close_kept_connection();
  EXPECT_EQ(descriptors_on(path), 0);
  close_kept_connection();  // with none kept
  auto leased = lease(path);
  EXPECT_FALSE(is_marked(leased)) << "the closed connection was lent again";
  EXPECT_EQ(scalar(leased, "SELECT v FROM t"), "1");
}

}  // namespace
}  // namespace zantel_lib::infra::db
