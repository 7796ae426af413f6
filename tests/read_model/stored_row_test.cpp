// A row is written from its stored texts only when each column is there, ASCII and in its form, or a NULL
// its column lets through; otherwise nothing is written and the caller maps the row.
#include "read_model/stored_row.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "infra/db/db.h"

namespace zantel_lib::read_model {
namespace {

constexpr std::string_view kId = "0b6c4a5e-2f7d-4e1a-9c3b-8d5f6a7e9b01";

// One column of each form and each NULL rule.
constexpr std::array<StoredColumn, 5> kColumns = {{{"id", StoredForm::uuid, WhenNull::refused},
                                                   {"day", StoredForm::date, WhenNull::refused},
                                                   {"amount", StoredForm::decimal, WhenNull::refused},
                                                   {"note", StoredForm::any, WhenNull::null},
                                                   {"made", StoredForm::any, WhenNull::empty}}};

// The text a one-row query's row is written as under kColumns, or none when it is refused.
std::optional<std::string> written(infra::db::Connection& connection, const std::string& columns) {
  auto stmt = connection.prepare("SELECT " + columns);
  EXPECT_TRUE(stmt);
  EXPECT_TRUE(stmt->step().value_or(false));
  platform::json::Writer out;
  StoredRowWriter writer(kColumns);
  if (!writer.write(stmt->row(), out)) {
    EXPECT_EQ(out.text(), "") << "a refused row leaves nothing written";
    return std::nullopt;
  }
  return out.text();
}

TEST(StoredRowWriter, WritesARowFromItsTextsOnlyWhenEachIsInItsForm) {
  auto opened = infra::db::open_connection(":memory:");
  ASSERT_TRUE(opened);
  const std::string id = "'" + std::string(kId) + "' AS id";
  // The columns in another order than the table's, and one the table does not name: they are found by name.
  const auto row = [&](std::string day, std::string amount, std::string note, std::string made) {
    return "'t' AS other, " + made + " AS made, " + note + " AS note, " + amount + " AS amount, " + day +
           " AS day, " + id;
  };
  const std::string plain =
      std::string(R"({"id":")") + std::string(kId) + R"(","day":"2024-02-29","amount":"-1.50",)";
  struct Case {
    std::string columns;
    std::optional<std::string> text;
  };
  for (const auto& c : std::vector<Case>{
           {row("'2024-02-29'", "'-1.50'", "'n \"q\"'", "'x'"), plain + R"("note":"n \"q\"","made":"x"})"},
           {row("'2024-02-29'", "'-1.50'", "NULL", "NULL"), plain + R"("note":null,"made":""})"},
           {row("'2024-2-29'", "'1'", "NULL", "''"), std::nullopt},
           {row("'2023-02-29'", "'1'", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "'01.5'", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "'-0.0'", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "'.5'", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "1.5", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "NULL", "NULL", "''"), std::nullopt},
           {row("'2024-02-29'", "'1'", "'caf\u00e9'", "''"), std::nullopt},
           {row("'2024-02-29'", "'1'", "3", "''"), std::nullopt},
           {row("'2024-02-29'", "'1'", "NULL", "x'31'"), std::nullopt},
           {"upper('" + std::string(kId) +
                "') AS id, '2024-02-29' AS day, '1' AS amount, NULL AS note, '' AS made",
            std::nullopt},
           {id + ", '2024-02-29' AS day, '1' AS amount, NULL AS note", std::nullopt},
       }) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(written(*opened, c.columns), c.text);
  }
}

// A column left out when NULL, and the places found on the first row kept for the rows after it.
TEST(StoredRowWriter, LeavesOutAKeyWhoseNullSaysSoAndKeepsThePlacesOfTheFirstRow) {
  auto opened = infra::db::open_connection(":memory:");
  ASSERT_TRUE(opened);
  constexpr std::array<StoredColumn, 2> kTwo = {
      {{"b", StoredForm::any, WhenNull::refused}, {"a", StoredForm::any, WhenNull::omitted}}};
  auto stmt = opened->prepare("SELECT 'a1' AS a, 'b1' AS b UNION ALL SELECT NULL, 'b2'");
  ASSERT_TRUE(stmt);
  platform::json::Writer out;
  out.begin_array();
  StoredRowWriter writer(kTwo);
  while (stmt->step().value_or(false)) EXPECT_TRUE(writer.write(stmt->row(), out));
  out.end_array();
  EXPECT_EQ(out.text(), R"([{"b":"b1","a":"a1"},{"b":"b2"}])");
}

// Rows whose texts are written as they are, rows with a text to escape and NULLs, in a list: the same
// text as the writer's own calls give, in either style.
TEST(StoredRowWriter, WritesTheTextTheWritersOwnCallsGiveInEitherStyle) {
  auto opened = infra::db::open_connection(":memory:");
  ASSERT_TRUE(opened);
  struct Row {
    std::optional<std::string> note, made;
  };
  const std::vector<Row> rows = {{"plain", "2024-01-01T00:00:00+00:00"},
                                 {std::nullopt, std::nullopt},
                                 {"back\\slash", "x"},
                                 {"tab\there", "\"quoted\""},
                                 {"", "\x7f"}};
  const auto literal = [](const std::optional<std::string>& text) {
    if (!text) return std::string("NULL");
    std::string out = "'";
    for (const char c : *text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  std::string sql;
  for (const auto& row : rows) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql += "SELECT '" + std::string(kId) + "' AS id, '2024-02-29' AS day, '12.5' AS amount, " +
           literal(row.note) + " AS note, " + literal(row.made) + " AS made";
  }
  for (const auto style : {platform::json::Style::Compact, platform::json::Style::Pretty}) {
    auto stmt = opened->prepare(sql);
    ASSERT_TRUE(stmt);
    platform::json::Writer out(style), expected(style);
    out.begin_array();
    expected.begin_array();
    StoredRowWriter writer(kColumns);
    for (const auto& row : rows) {
      ASSERT_TRUE(stmt->step().value_or(false));
      EXPECT_TRUE(writer.write(stmt->row(), out));
      expected.begin_object();
      for (const auto& [key, text] : {std::pair<std::string_view, std::string_view>{"id", kId},
                                      {"day", "2024-02-29"},
                                      {"amount", "12.5"}}) {
        expected.key(key);
        expected.string(text);
      }
      expected.key("note");
      row.note ? expected.string(*row.note) : expected.null();
      expected.key("made");
      expected.string(row.made.value_or(""));
      expected.end_object();
    }
    out.end_array();
    expected.end_array();
    EXPECT_EQ(out.text(), expected.text());
  }
}

}  // namespace
}  // namespace zantel_lib::read_model
