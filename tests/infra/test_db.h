// Helpers for the storage tests: a throw-away folder for real database files, the flags to open them
// with, and one-value queries.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "support/temp_dir.h"

namespace zantel_lib::infra::test {

using zantel_test::TempDir;

// How the tests open a connection of their own: created when missing, with extended result codes.
inline constexpr int kOpenFlags =
    db::open_flags::read_write | db::open_flags::create | db::open_flags::extended_result_codes;

// Every row of a query, its columns joined by '|' (NULL as "NULL").
inline std::vector<std::string> rows(db::Connection& connection, std::string_view sql,
                                     std::initializer_list<db::Param> params = {}) {
  auto all = connection.query_rows(sql, params, [](const db::Row& row) -> db::Result<std::string> {
    std::string line;
    for (int i = 0; i < row.column_count(); ++i) {
      if (i > 0) line += '|';
      if (row.type(i) == db::ValueType::Null) {
        line += "NULL";
      } else if (row.type(i) == db::ValueType::Text) {
        auto text = row.get_text(i);
        if (!text) return std::unexpected(text.error());
        line += *text;
      } else if (row.type(i) == db::ValueType::Integer) {
        line += std::to_string(*row.get_int64(i));
      } else if (row.type(i) == db::ValueType::Real) {
        line += fmt::format("{}", *row.get_double(i));
      } else {
        line += "BLOB";
      }
    }
    return line;
  });
  EXPECT_TRUE(all) << sql << ": " << all.error().message();
  return all ? *all : std::vector<std::string>();
}

// The first column of the first row, as rows() writes it; empty when there is no row.
inline std::string scalar(db::Connection& connection, std::string_view sql) {
  const auto all = rows(connection, sql);
  return all.empty() ? std::string() : all.front().substr(0, all.front().find('|'));
}

}  // namespace zantel_lib::infra::test
