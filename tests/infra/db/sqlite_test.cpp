/*
 * Tests the SQLite connection, statement and row types against real database files in a temporary
 * directory. Fixture tests start from an open connection with an empty table t, while the
 * SqliteOpen tests open their own files because the outcome of opening or locking is what they
 * check. Failures come back as result values, so tests compare the exact message text as well as
 * the data. Several tests depend on the connection's statement cache: a prepared text is lent out,
 * returned when its Statement is destroyed, and counted by statements_compiled() when it has to be
 * compiled.
 */
#include "infra/db/sqlite.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "infra/test_db.h"

namespace zantel_lib::infra::db {
namespace {

using test::kOpenFlags;
using test::rows;
using test::scalar;
using test::TempDir;

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Connection::open(dir_ / "t.db", kOpenFlags);
    // A fatal failure in SetUp keeps the test body from running, so conn() is not reached with an
    // empty optional.
    ASSERT_TRUE(opened) << opened.error().message();
    connection_.emplace(std::move(*opened));
    // Column v has no declared type and therefore no affinity: the engine stores each value with
    // the type it was bound with. A TEXT or INTEGER column would convert values and hide binding
    // mistakes.
    ASSERT_TRUE(connection_->execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, v);"));
  }
  Connection& conn() { return *connection_; }

  // Members are destroyed in reverse order, so the connection closes before dir_ goes. Keep dir_
  // declared first.
  TempDir dir_;
  std::optional<Connection> connection_;
};

TEST_F(SqliteTest, BoundValuesKeepTheirStorageClass) {
  const std::optional<std::string> absent;
  const std::optional<std::string> present = "x";
  const std::string owned = "owned";
  struct Case {
    Param param;
    std::string stored;  // typeof(v) and the value
  };
  // The large integer is -(2^53 + 1), which a double cannot represent; a binding that passed
  // through double would come back as -9007199254740992. The quoted text with the DROP statement
  // must arrive unchanged as data. The rows helper joins columns with '|' and shows a null as
  // NULL, which is why typeof is needed to tell a null from such a text.
  const Case cases[] = {
      {std::nullopt, "null|NULL"},
      {42, "integer|42"},
      {std::int64_t{-9007199254740993}, "integer|-9007199254740993"},
      {true, "integer|1"},
      {false, "integer|0"},
      {2.5, "real|2.5"},
      {"O'Brien\"; DROP TABLE t; --", "text|O'Brien\"; DROP TABLE t; --"},
      {std::string_view(), "text|"},  // an empty text is '' and not NULL
      {owned, "text|owned"},
      {absent, "null|NULL"},
      {present, "text|x"},
      {std::optional<double>(0.1), "real|0.1"},
  };
  for (const auto& c : cases) {
    // Emptying the table first means the select below can return only the row of this case.
    ASSERT_TRUE(conn().execute("DELETE FROM t"));
    auto inserted = conn().execute("INSERT INTO t (v) VALUES (?1)", {c.param});
    ASSERT_TRUE(inserted) << inserted.error().message();
    EXPECT_EQ(*inserted, 1);
    EXPECT_EQ(rows(conn(), "SELECT typeof(v), v FROM t"), std::vector<std::string>{c.stored});
  }
}

TEST_F(SqliteTest, GettersCheckTheStoredType) {
  using Get = std::function<Result<std::string>(const Row&)>;
  const auto as_string = [](auto result) -> Result<std::string> {
    if (!result) return std::unexpected(result.error());
    if constexpr (std::is_same_v<std::decay_t<decltype(*result)>, std::optional<std::string>>) {
      return result->value_or("<none>");
    } else if constexpr (std::is_same_v<std::decay_t<decltype(*result)>, std::optional<double>>) {
      return result->has_value() ? fmt::format("{}", **result) : std::string("<none>");
    } else if constexpr (std::is_same_v<std::decay_t<decltype(*result)>, std::string>) {
      return *result;
    } else {
      return fmt::format("{}", *result);
    }
  };
  const Get text = [&](const Row& r) { return as_string(r.get_text(0)); };
  const Get opt_text = [&](const Row& r) { return as_string(r.get_optional_text(0)); };
  const Get i64 = [&](const Row& r) { return as_string(r.get_int64(0)); };
  const Get i32 = [&](const Row& r) { return as_string(r.get_int32(0)); };
  const Get real = [&](const Row& r) { return as_string(r.get_double(0)); };
  const Get opt_real = [&](const Row& r) { return as_string(r.get_optional_double(0)); };
  const Get boolean = [&](const Row& r) { return as_string(r.get_bool(0)); };
  struct Case {
    std::string select;
    Get get;
    std::string outcome;  // the value, or the error text
  };
  // The getters convert very little. An integer may be read as a double, but 2.0 is refused as an
  // int64 although it is whole, and a numeric text is refused as a double. Null is accepted only
  // by the optional getters. The int32 cases sit on the edge: -2147483648 fits, 2147483648 is one
  // too many. In x'61ff' byte 0 is a valid 'a', so the error points at index 1.
  const Case cases[] = {
      {"SELECT 'abc' AS v", text, "abc"},
      {"SELECT 5 AS v", text, "Invalid column type Integer at index: 0, name: v"},
      {"SELECT NULL AS col", text, "Invalid column type Null at index: 0, name: col"},
      {"SELECT x'00' AS v", text, "Invalid column type Blob at index: 0, name: v"},
      {"SELECT CAST(x'61ff' AS TEXT) AS v", text,
       "Conversion error from type Text at index: 0, invalid utf-8 sequence from index 1"},
      {"SELECT CAST(x'eda080' AS TEXT) AS v", text,  // an encoded surrogate
       "Conversion error from type Text at index: 0, invalid utf-8 sequence from index 0"},
      {"SELECT '€ 𝄞' AS v", text, "€ 𝄞"},
      {"SELECT NULL AS v", opt_text, "<none>"},
      {"SELECT 1.5 AS v", opt_text, "Invalid column type Real at index: 0, name: v"},
      {"SELECT 9007199254740993 AS v", i64, "9007199254740993"},
      {"SELECT 2.0 AS v", i64, "Invalid column type Real at index: 0, name: v"},
      {"SELECT -2147483648 AS v", i32, "-2147483648"},
      {"SELECT 2147483648 AS v", i32, "Integer 2147483648 out of range at index 0"},
      {"SELECT 5 AS v", real, "5"},
      {"SELECT 0.25 AS v", real, "0.25"},
      {"SELECT '0.25' AS v", real, "Invalid column type Text at index: 0, name: v"},
      {"SELECT NULL AS v", opt_real, "<none>"},
      {"SELECT 'x' AS v", opt_real, "Invalid column type Text at index: 0, name: v"},
      {"SELECT 2 AS v", boolean, "true"},
      {"SELECT 0 AS v", boolean, "false"},
      {"SELECT NULL AS v", boolean, "Invalid column type Null at index: 0, name: v"},
  };
  for (const auto& c : cases) {
    auto got = conn().query_one(c.select, {}, c.get);
    // Value and error text are compared in the same way, so a getter that succeeds where it should
    // fail shows up as a plain mismatch.
    EXPECT_EQ(got ? *got : got.error().message(), c.outcome) << c.select;
  }
}

// Whatever is stored, the value is the number the engine's own cast gives, bit for bit.
TEST_F(SqliteTest, AValueReadAsANumberIsWhatTheEnginesCastGives) {
  // The engine's cast takes the longest numeric prefix: ' 2.5e3xyz' gives 2500, and 'abc' and the
  // empty text give 0. A blob is read as text first, so x'3132' is '12' and gives 12. '1e999'
  // overflows to infinity.
  for (const char* value : {"'1234.56'", "' 2.5e3xyz'", "'abc'", "''", "'1e999'", "'-0'", "'0x10'",
                            "'0.1000000000000000055511151231257827'", "'9007199254740993'", "12", "-0.0",
                            "1.25", "x'3132'", "'é'", "NULL"}) {
    SCOPED_TRACE(value);
    // The literal is pasted into the SQL instead of being bound, so the engine itself gives column
    // 0 its type. Column 1 holds the reference result for the same literal.
    auto stmt = conn().prepare(std::string("SELECT ") + value + ", CAST(" + value + " AS REAL)");
    ASSERT_TRUE(stmt);
    // value_or(false) turns a failed step into false, so an error and a missing row both stop the
    // test before row() is used.
    ASSERT_TRUE(stmt->step().value_or(false));
    const auto read = stmt->row().as_real(0);
    const auto cast = stmt->row().real_value(1);
    // Both sides must first agree on whether there is a number at all, which the NULL literal puts
    // to the test.
    ASSERT_EQ(read.has_value(), cast.has_value());
    if (read) {
      // Comparing bits is stricter than ==, which treats -0.0 and 0.0 as equal.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*cast));
    }
  }
}

TEST_F(SqliteTest, ErrorsCarryTheEnginesMessages) {
  // This row gives the UNIQUE case an id to collide with and the SELECT through execute a row to
  // return.
  ASSERT_TRUE(conn().execute("INSERT INTO t (id, v) VALUES (1, 'a')"));
  struct Case {
    std::string sql;
    std::string message;
  };
  // Every statement runs with the single parameter 1, so the texts contain ?1 even where the
  // syntax or a column name is what fails. Only the last case leaves it out, which makes the
  // binding itself the error.
  const Case cases[] = {
      {"SELEC ?1", "near \"SELEC\": syntax error"},
      {"INSERT INTO t (id, v) VALUES (?1, 'b')", "UNIQUE constraint failed: t.id"},
      {"SELECT nope FROM t WHERE ?1", "no such column: nope"},
      {"SELECT ?1; SELECT 2", "Multiple statements provided"},
      {"SELECT v FROM t WHERE id = ?1", "Execute returned results - did you mean to call query?"},
      {"SELECT 1", "column index out of range"},  // a parameter the statement does not have
  };
  for (const auto& c : cases) {
    auto done = conn().execute(c.sql, {1});
    ASSERT_FALSE(done) << c.sql;
    EXPECT_EQ(done.error().message(), c.message) << c.sql;
  }
  // No row has id 7. For query_one that is an error, whereas query_optional reports a missing row
  // as an empty optional.
  auto none =
      conn().query_one("SELECT v FROM t WHERE id = ?1", {7}, [](const Row& r) { return r.get_text(0); });
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Query returned no rows");
}

TEST_F(SqliteTest, QueriesMapEveryRowOrFailWhole) {
  // The third row stores the integer 3, which get_text refuses.
  ASSERT_TRUE(conn().execute_batch("INSERT INTO t (id, v) VALUES (1, 'a'), (2, 'b'), (3, 3);"));
  const auto text_of = [](const Row& r) { return r.get_text(0); };
  // The bound limit leaves out id 3, so the mapper never meets the integer and the query succeeds.
  auto first_two = conn().query_rows("SELECT v FROM t WHERE id < ?1 ORDER BY id", {3}, text_of);
  ASSERT_TRUE(first_two);
  EXPECT_EQ(*first_two, (std::vector<std::string>{"a", "b"}));
  // Two rows map well before the third fails, yet the caller gets only the error and no partial
  // list.
  auto all = conn().query_rows("SELECT v FROM t ORDER BY id", {}, text_of);
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().message(), "Invalid column type Integer at index: 0, name: v");
  auto missing = conn().query_optional("SELECT v FROM t WHERE id = ?1", {9}, text_of);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
}

TEST_F(SqliteTest, ChangesAndAutocommitFollowTheConnection) {
  ASSERT_TRUE(conn().execute_batch("INSERT INTO t (v) VALUES (1), (2), (3);"));
  // Of the values 1, 2 and 3, two are at least 2, so execute returns 2 and changes() has to report
  // the same count.
  EXPECT_EQ(*conn().execute("UPDATE t SET v = v + 1 WHERE v >= ?1", {2}), 2);
  EXPECT_EQ(conn().changes(), 2);
  EXPECT_TRUE(conn().is_autocommit());
  ASSERT_TRUE(conn().execute("BEGIN"));
  EXPECT_FALSE(conn().is_autocommit());
  ASSERT_TRUE(conn().execute("ROLLBACK"));
  EXPECT_TRUE(conn().is_autocommit());
}

TEST_F(SqliteTest, PreparedStatementRunsAgainAfterReset) {
  auto insert = conn().prepare("INSERT INTO t (v) VALUES (?1)");
  ASSERT_TRUE(insert);
  for (int i = 0; i < 3; ++i) {
    // Parameter numbers start at 1, matching ?1 in the text.
    ASSERT_TRUE(insert->bind(1, i * 10));
    // False means the statement finished without a row. Comparing with a whole Result keeps that
    // apart from an error, which a plain truth test would mix up.
    ASSERT_EQ(insert->step(), Result<bool>(false));
    // SQLite refuses to bind to a statement that has been stepped and not reset, so without this
    // the second pass would fail at bind.
    ASSERT_TRUE(insert->reset());
  }
  EXPECT_EQ(rows(conn(), "SELECT v FROM t ORDER BY id"), (std::vector<std::string>{"0", "10", "20"}));
}

TEST_F(SqliteTest, ATextIsCompiledOnceAndLentAgain) {
  // Taken as a baseline, so that whatever SetUp compiled does not count.
  const std::size_t before = conn().statements_compiled();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(conn().execute("INSERT INTO t (v) VALUES (?1)", {i}));
  auto count = conn().query_one("SELECT COUNT(*) FROM t", {}, [](const Row& r) { return r.get_int64(0); });
  EXPECT_EQ(count, Result<std::int64_t>(100));
  // One compilation for the INSERT, although it ran 100 times, and one for the COUNT.
  EXPECT_EQ(conn().statements_compiled(), before + 2);

  // A text on loan (a nested run of the same query) gets a statement of its own; both run apart.
  auto outer = conn().prepare("SELECT v FROM t WHERE v < ?1 ORDER BY v");
  auto inner = conn().prepare("SELECT v FROM t WHERE v < ?1 ORDER BY v");
  ASSERT_TRUE(outer && inner);
  ASSERT_TRUE(outer->bind(1, 2) && inner->bind(1, 3));
  std::vector<std::int64_t> seen;
  // The outer query yields 0 and 1, the inner one 0, 1 and 2. Taking one row from each in turn
  // gives 0, 0, 1, 1, and the inner query is left with a row unread. If both handles shared one
  // statement, each step would move the other one forward as well.
  while (*outer->step()) {
    seen.push_back(*outer->row().get_int64(0));
    ASSERT_TRUE(*inner->step());
    seen.push_back(*inner->row().get_int64(0));
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 0, 1, 1}));
}

TEST_F(SqliteTest, ALentStatementComesBackResetWithoutItsBindings) {
  ASSERT_TRUE(conn().execute("INSERT INTO t (v) VALUES (?1)", {"first"}));
  // Bound but never run: the next user of the text must not insert "leaked".
  {
    auto stmt = conn().prepare("INSERT INTO t (v) VALUES (?1)");
    // The statement goes out of scope right after the bind, so it is returned with a value set but
    // without having run.
    ASSERT_TRUE(stmt && stmt->bind(1, "leaked"));
  }
  {
    auto stmt = conn().prepare("INSERT INTO t (v) VALUES (?1)");
    ASSERT_TRUE(stmt);
    // Nothing is bound here, and SQLite treats an unbound parameter as NULL. The row therefore
    // stores NULL, unless the earlier binding survived the return.
    ASSERT_EQ(stmt->step(), Result<bool>(false));
  }
  // Left in the middle of its rows, and after a failed run: the next use starts from the first row.
  ASSERT_TRUE(conn().execute("INSERT INTO t (v) VALUES (?1)", {"third"}));
  // COALESCE makes the row from the unbound insert visible as the text 'NULL'.
  const std::string_view select = "SELECT COALESCE(v, 'NULL') FROM t ORDER BY id";
  {
    auto stmt = conn().prepare(select);
    // Only the first of three rows is read before the statement is returned. Had it not been
    // reset, the rows call below, which uses the same text, would start at the second row.
    ASSERT_TRUE(stmt && *stmt->step());
  }
  EXPECT_EQ(rows(conn(), select), (std::vector<std::string>{"first", "NULL", "third"}));
  // Id 1 already belongs to "first", so this run fails on the unique key. The next line uses the
  // same text with the free id 4 and must not be affected by that failure.
  EXPECT_FALSE(conn().execute("INSERT INTO t (id, v) VALUES (?1, ?2)", {1, "duplicate"}));
  EXPECT_TRUE(conn().execute("INSERT INTO t (id, v) VALUES (?1, ?2)", {4, "fourth"}));
}

TEST_F(SqliteTest, ASchemaChangeElsewhereReachesCachedStatements) {
  ASSERT_TRUE(conn().execute("INSERT INTO t (v) VALUES ('a')"));
  const std::string_view select = "SELECT * FROM t";
  // Runs the select once, so that its statement is already cached when the table changes.
  EXPECT_EQ(rows(conn(), select), std::vector<std::string>{"1|a"});
  auto other = Connection::open(dir_ / "t.db", kOpenFlags);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->execute_batch("ALTER TABLE t ADD COLUMN w DEFAULT 'added';"));
  // The star is expanded when a statement is compiled, so the cached one has to be compiled again
  // to show column w. The old row reads as the column's default. A column count kept from the
  // first run would still give "1|a".
  EXPECT_EQ(rows(conn(), select), std::vector<std::string>{"1|a|added"});
  ASSERT_TRUE(other->execute_batch("DROP TABLE t; CREATE TABLE t (other);"));
  // The new table has only the column "other". The insert must fail against the schema as it is
  // now, not as this connection last read it.
  auto gone = conn().execute("INSERT INTO t (v) VALUES (?1)", {1});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "table t has no column named v");
}

TEST_F(SqliteTest, TextsBeyondTheCacheStillRunAndStatementsMayOutliveTheConnection) {
  std::vector<Statement> on_loan;
  // Holds 100 different texts on loan at once, more than the 64 slots of the cache. Each is
  // stepped to its row, so none is idle.
  for (int i = 0; i < 100; ++i) {
    auto stmt = conn().prepare(fmt::format("SELECT {}", i));
    ASSERT_TRUE(stmt && *stmt->step());
    EXPECT_EQ(stmt->row().get_int64(0), Result<std::int64_t>(i));
    on_loan.push_back(std::move(*stmt));
  }
  // Gives back half of the loans while the rest stay out. Erasing at the front also moves the
  // remaining statements down over the erased ones, so their move assignment is exercised too.
  on_loan.erase(on_loan.begin(), on_loan.begin() + 50);
  // Runs every text again, both those returned and those still on loan; the latter need a second
  // statement of the same text.
  for (int i = 0; i < 100; ++i) {
    auto value =
        conn().query_one(fmt::format("SELECT {}", i), {}, [](const Row& r) { return r.get_int64(0); });
    EXPECT_EQ(value, Result<std::int64_t>(i));
  }
  connection_.reset();  // the statements still on loan are finalised as they go
  on_loan.clear();
}

// The settings only take before the engine's first use; later they must fail, never seem to take.
TEST_F(SqliteTest, EngineConfigurationAfterFirstUseIsRefused) {
  // The fixture has already opened a connection, so the engine is initialised by now. Code 21 is
  // SQLITE_MISUSE, SQLite's answer to configuration that comes too late.
  const auto configured = configure_engine();
  ASSERT_FALSE(configured);
  EXPECT_NE(configured.error().message().find("Error code 21"), std::string::npos)
      << configured.error().message();
}

TEST_F(SqliteTest, TheTextLentLastIsMatchedByItsContentAndMayBeEvicted) {
  const auto value_of = [&](const std::string& sql) {
    return conn().query_one(sql, {}, [](const Row& r) { return r.get_int64(0); });
  };
  // One buffer, rewritten in place: the same address and length, another text.
  std::string sql = "SELECT 1";
  EXPECT_EQ(value_of(sql), Result<std::int64_t>(1));
  // A match on address and length alone would lend the statement for "SELECT 1" again and return
  // 1.
  sql.back() = '2';
  EXPECT_EQ(value_of(sql), Result<std::int64_t>(2));

  // Every other slot of the 64 on loan, so the next new text can only evict the one lent last.
  std::vector<Statement> on_loan;
  // The loop counts loans and not passes, and the changing number makes each text new. With 63
  // slots held, a single slot is left for the queries below.
  for (int i = 0; on_loan.size() < 63; ++i) {
    auto stmt = conn().prepare(fmt::format("SELECT {} + 100", i));
    ASSERT_TRUE(stmt);
    on_loan.push_back(std::move(*stmt));
  }
  EXPECT_EQ(value_of("SELECT 3"), Result<std::int64_t>(3));
  // Taken once "SELECT 3" sits in the last free slot. "SELECT 4" then pushes it out, and the
  // repeated "SELECT 3" has to be compiled again, which makes two. A count of one would mean that
  // the evicted statement was still being matched.
  const std::size_t compiled = conn().statements_compiled();
  EXPECT_EQ(value_of("SELECT 4"), Result<std::int64_t>(4));
  EXPECT_EQ(value_of("SELECT 3"), Result<std::int64_t>(3));
  EXPECT_EQ(conn().statements_compiled(), compiled + 2);
}

TEST(SqliteOpen, FailuresNameWhatWentWrong) {
  TempDir dir;
  const auto folder = dir / "a-folder";
  std::filesystem::create_directory(folder);
  auto as_folder = Connection::open(folder, kOpenFlags);
  ASSERT_FALSE(as_folder);
  EXPECT_EQ(as_folder.error().message(), "unable to open database file: " + folder.string());

  // The explicit length 4 keeps the NUL and the 'c' in the string. Passed on as a C string, the
  // path would end at the NUL and name the file "ab" instead.
  auto with_nul = Connection::open(std::string("ab\0c", 4), kOpenFlags);
  ASSERT_FALSE(with_nul);
  EXPECT_EQ(with_nul.error().message(), "nul byte found in provided data at position: 2");

  // Opened without the flag to create a file, so a missing one is an error.
  auto missing = Connection::open(dir / "missing.db", open_flags::read_write);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "unable to open database file: " + (dir / "missing.db").string());
}

TEST(SqliteOpen, AWriterMeetsAnotherConnectionsLock) {
  TempDir dir;
  auto holder = Connection::open(dir / "t.db", kOpenFlags);
  auto other = Connection::open(dir / "t.db", kOpenFlags);
  ASSERT_TRUE(holder && other);
  // The batch ends inside the transaction. BEGIN IMMEDIATE has taken the write lock, which is held
  // until the COMMIT below.
  ASSERT_TRUE(holder->execute_batch("CREATE TABLE t (v); BEGIN IMMEDIATE; INSERT INTO t VALUES (1);"));
  auto blocked = other->execute("INSERT INTO t VALUES (2)");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "database is locked");
  ASSERT_TRUE(holder->execute("COMMIT"));
  EXPECT_TRUE(other->execute("INSERT INTO t VALUES (2)"));
  // One row comes from the holder and one from the second attempt; the blocked insert left nothing
  // behind.
  EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM t"), "2");
}

}  // namespace
}  // namespace zantel_lib::infra::db
