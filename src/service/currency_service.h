// The base currency: the one currency every total is shown in, stored in the database's app_metadata
// and set once (the conversions read it with its fallback through read_model::get_base_currency). Reads and
// the single write run on the calling command's thread and connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::service::currency_service {

inline constexpr std::string_view kAlreadySet = "Base currency has already been set and cannot be changed.";

// The stored code exactly as set; none when the row is missing or its value is NULL.
platform::Result<std::optional<std::string>> get_base_currency(infra::db::Connection& connection);

// Stores `currency` unchanged (no case folding, no list check) when none is set yet; a stored value,
// the empty text included, refuses with kAlreadySet and writes nothing.
platform::Result<void> set_base_currency(infra::db::Connection& connection, std::string_view currency);

// Stores `currency` in place of any stored value; none stores NULL (no base currency). For whole-database
// replacement only (the backup import): it does not check that none was set.
platform::Result<void> replace_base_currency(infra::db::Connection& connection,
                                             const std::optional<std::string>& currency);
// Leaves the database without a base currency (the row's value NULL, a missing row stays missing).
platform::Result<void> unset_base_currency(infra::db::Connection& connection);

}  // namespace zantel_lib::service::currency_service
