/*
 * Grows SQL text piece by piece and binds its recorded values in the same order.
 */
#include "read_model/query.h"

#include <fmt/format.h>

namespace zantel_lib::read_model {

void SqlBuilder::add(std::string_view piece, std::string value) {
  // Pushed first, so size() is this value's number, counted from 1.
  params.push_back(std::move(value));
  sql += fmt::format(fmt::runtime(piece), params.size());
}

platform::Result<infra::db::Statement> prepare_with_texts(infra::db::Connection& connection,
                                                          std::string_view sql,
                                                          const std::vector<std::string>& params) {
  auto stmt = connection.prepare(sql);
  if (!stmt) return stmt;
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1: params[0] goes to ?1.
    if (auto bound = stmt->bind(static_cast<int>(i + 1), params[i]); !bound) return fwd(bound);
  }
  return stmt;
}

}  // namespace zantel_lib::read_model
