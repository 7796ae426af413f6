// The base currency: the one currency every total is shown in, stored in the database's app_metadata
// and set once. Reads and the single write run on the calling command's thread and connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::service::currency_service {

// Assumed wherever a reader needs a currency and none is stored.
inline constexpr std::string_view kFallbackBaseCurrency = "CNY";
inline constexpr std::string_view kAlreadySet = "Base currency has already been set and cannot be changed.";

// The stored code exactly as set; none when the row is missing or its value is NULL.
platform::Result<std::optional<std::string>> get_base_currency(infra::db::Connection& connection);

// Stores `currency` unchanged (no case folding, no list check) when none is set yet; a stored value,
// the empty text included, refuses with kAlreadySet and writes nothing.
platform::Result<void> set_base_currency(infra::db::Connection& connection, std::string_view currency);

// The base currency as the conversions use it: the stored code, else "CNY" (also on a database error).
std::string read_base_currency(infra::db::Connection& connection);

}  // namespace zantel_lib::service::currency_service
