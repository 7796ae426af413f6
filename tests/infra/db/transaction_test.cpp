/*
 * Tests the transaction scope, which commits only when told to and otherwise undoes its work when
 * it is destroyed. What a scope does depends on the connection's state: with no transaction open
 * it starts one, inside one it becomes a savepoint, and a read scope inside one simply joins. The
 * tests therefore end scopes with inner blocks, then look at the autocommit state and the stored
 * rows.
 */
#include "infra/db/transaction.h"

#include <gtest/gtest.h>

#include "infra/test_db.h"

namespace zantel_lib::infra::db {
namespace {

using test::kOpenFlags;
using test::rows;
using test::TempDir;

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Connection::open(dir_ / "t.db", kOpenFlags);
    ASSERT_TRUE(opened) << opened.error().message();
    connection_.emplace(std::move(*opened));
    ASSERT_TRUE(connection_->execute_batch("CREATE TABLE t (v TEXT);"));
  }
  Connection& conn() { return *connection_; }
  // An ASSERT in a helper leaves only the helper: a failed insert marks the test as failed, but
  // the test body goes on.
  void insert(std::string_view v) { ASSERT_TRUE(conn().execute("INSERT INTO t (v) VALUES (?1)", {v})); }
  std::vector<std::string> values() { return rows(conn(), "SELECT v FROM t ORDER BY v"); }

  TempDir dir_;
  std::optional<Connection> connection_;
};

TEST_F(TransactionTest, TopLevelScopeCommitsOrRollsBack) {
  {
    auto tx = Transaction::begin(conn());
    ASSERT_TRUE(tx);
    EXPECT_FALSE(tx->nested());
    EXPECT_FALSE(conn().is_autocommit());
    insert("kept");
    ASSERT_TRUE(tx->commit());
  }
  {
    auto tx = Transaction::begin(conn());
    ASSERT_TRUE(tx);
    // There is no commit, so the end of the block has to roll this row back.
    insert("dropped");
  }
  // Back in autocommit, which shows that the rollback also closed the transaction and did not just
  // discard the row.
  EXPECT_TRUE(conn().is_autocommit());
  EXPECT_EQ(values(), std::vector<std::string>{"kept"});
}

TEST_F(TransactionTest, TopLevelScopeTakesTheWriteLockAtOnce) {
  auto other = Connection::open(dir_ / "t.db", kOpenFlags);
  ASSERT_TRUE(other);
  auto tx = Transaction::begin(conn());
  ASSERT_TRUE(tx);
  // Nothing written yet, and still another writer is refused: BEGIN IMMEDIATE.
  auto blocked = other->execute("INSERT INTO t (v) VALUES ('other')");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "database is locked");
}

TEST_F(TransactionTest, NestedScopeIsASavepointOfTheOuterTransaction) {
  struct Case {
    bool commit_inner;
    bool commit_outer;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {true, true, {"inner", "outer"}},
      {false, true, {"outer"}},  // the inner writes alone are undone
      {true, false, {}},         // a released savepoint still goes with its outer transaction
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(conn().execute("DELETE FROM t"));
    {
      auto outer = Transaction::begin(conn());
      ASSERT_TRUE(outer);
      insert("outer");
      {
        auto inner = Transaction::begin(conn());
        ASSERT_TRUE(inner);
        EXPECT_TRUE(inner->nested());
        insert("inner");
        if (c.commit_inner) {
          ASSERT_TRUE(inner->commit());
        }
      }
      // Whether the inner scope was released or undone, the outer transaction must still be open
      // here.
      EXPECT_FALSE(conn().is_autocommit());
      if (c.commit_outer) {
        ASSERT_TRUE(outer->commit());
      }
    }
    EXPECT_TRUE(conn().is_autocommit());
    EXPECT_EQ(values(), c.stored);
  }
}

TEST_F(TransactionTest, ScopeNestsInsideAnExplicitTransaction) {
  ASSERT_TRUE(conn().execute("BEGIN"));
  insert("before");
  {
    auto scope = Transaction::begin(conn());
    ASSERT_TRUE(scope);
    // The transaction came from a plain BEGIN and not from another scope, so nesting has to follow
    // the connection's state.
    EXPECT_TRUE(scope->nested());
    insert("undone");
  }
  // Succeeds only if the dropped scope undid its own savepoint and left the caller's transaction
  // open.
  ASSERT_TRUE(conn().execute("COMMIT"));
  EXPECT_EQ(values(), std::vector<std::string>{"before"});
}

TEST_F(TransactionTest, ReadScopeInsideATransactionJoinsItWithoutASavepoint) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "dropped");
    ASSERT_TRUE(conn().execute("BEGIN"));
    insert(commit ? "a" : "b");
    {
      auto scope = Transaction::begin_read(conn());
      ASSERT_TRUE(scope);
      EXPECT_TRUE(scope->nested());
      // SQLite fails a RELEASE when no savepoint has that name, so success here would mean that
      // the read scope had opened one.
      EXPECT_FALSE(conn().execute("RELEASE zantel_scope")) << "the read scope took a savepoint";
      if (commit) {
        ASSERT_TRUE(scope->commit());
      }
    }
    EXPECT_FALSE(conn().is_autocommit()) << "the read scope ended the caller's transaction";
    ASSERT_TRUE(conn().execute("COMMIT"));
  }
  // "b" was written before the scope that was dropped without a commit. It survives because a
  // joined read scope does not undo its caller's writes.
  EXPECT_EQ(values(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace zantel_lib::infra::db
