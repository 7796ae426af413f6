// The SQL of the app_metadata rows the program reads back: the base currency. The one place its
// statements are written. Runs on the caller's connection and thread, inside the caller's transaction
// when one is open, and returns the engine's error itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::repo::metadata_repo {

using db::Connection;
using db::Result;

// The stored code exactly as set; none when the row is missing or its value is NULL.
Result<std::optional<std::string>> get_base_currency(Connection& connection);
// Stores `currency` in place of any stored value; none stores NULL.
Result<void> store_base_currency(Connection& connection, const std::optional<std::string>& currency);
// The row's value NULL (a missing row stays missing).
Result<void> unset_base_currency(Connection& connection);

}  // namespace zantel_lib::infra::repo::metadata_repo
