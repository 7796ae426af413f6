// Running a statement whose text and text parameters were assembled at run time (the filtered
// queries), mapping every row or only the first. The caller's connection and thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infra/db/sqlite.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

// A statement text growing condition by condition, each value bound as the next ?N.
struct SqlBuilder {
  std::string sql;
  std::vector<std::string> params;

  // Appends `piece` (holding one "{}") with the next parameter number and records `value` for it.
  void add(std::string_view piece, std::string value);
};

platform::Result<infra::db::Statement> prepare_with_texts(infra::db::Connection& connection,
                                                          std::string_view sql,
                                                          const std::vector<std::string>& params);

// Steps through the statement and hands each mapped row to `visit` as it is read; nothing is kept. The
// first failing step or row fails the run.
template <class Map, class Visit>
platform::Result<void> for_each_row(infra::db::Statement& stmt, Map&& map, Visit&& visit) {
  for (;;) {
    auto more = stmt.step();
    if (!more) return fwd(more);
    if (!*more) return {};
    auto mapped = map(stmt.row());
    if (!mapped) return fwd(mapped);
    visit(std::move(*mapped));
  }
}

template <class Map>
auto collect_rows(infra::db::Connection& connection, std::string_view sql,
                  const std::vector<std::string>& params, Map&& map)
    -> platform::Result<std::vector<typename std::invoke_result_t<Map&, const infra::db::Row&>::value_type>> {
  using T = typename std::invoke_result_t<Map&, const infra::db::Row&>::value_type;
  auto stmt = prepare_with_texts(connection, sql, params);
  if (!stmt) return fwd(stmt);
  std::vector<T> out;
  auto done = for_each_row(*stmt, map, [&out](T&& row) { out.push_back(std::move(row)); });
  if (!done) return fwd(done);
  return out;
}

}  // namespace zantel_lib::read_model
