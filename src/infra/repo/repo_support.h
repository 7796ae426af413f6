// Small pieces every repository shares: running a write whose change count is not looked at, and the
// error replacements of the strict row readers. Plain functions; the caller's thread.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::repo {

inline db::Result<void> execute(db::Connection& connection, std::string_view sql,
                                std::initializer_list<db::Param> params = {}) {
  auto done = connection.execute(sql, params);
  if (!done) return fwd(done);
  return {};
}

// A stored value that does not parse fails the row with the generic invalid-query error, which names
// neither the column nor the value.
template <class T>
db::Result<T> or_invalid_query(db::Result<T> parsed) {
  if (!parsed) return std::unexpected(db::invalid_query());
  return parsed;
}

// A stored text that does not parse fails the row with a conversion error carrying the parser's message.
template <class T>
db::Result<T> or_conversion_error(db::Result<T> parsed, int index) {
  if (!parsed)
    return std::unexpected(db::conversion_error(db::ValueType::Text, index, parsed.error().message()));
  return parsed;
}

}  // namespace zantel_lib::infra::repo
