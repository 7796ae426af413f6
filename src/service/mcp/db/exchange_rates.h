// Stored exchange rates of the MCP data layer: one currency's row, a rate between two currencies
// derived from stored rows only (never fetched), and the whole table. A stored rate is the value of one
// unit of its currency in CNY. Each borrows the caller's connection; never writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::service::mcp::db {

using infra::db::Connection;
using platform::Result;

// The row of exactly that date, or without a date the latest one.
Result<std::optional<model::ExchangeRateRow>> find_exchange_rate(Connection& connection,
                                                                 std::string_view currency,
                                                                 const std::optional<std::string>& date);

// The rate from `source` to `target` (units of target per unit of source), or none when the stored rows
// cannot give it. Between two currencies other than CNY that both have rows, r(source) / r(target),
// dated as the older of the two rows; every other answer comes from the source's own row, the inverse
// of the target's row, or the identities. The portfolio overview converts through this one rule.
Result<std::optional<model::ExchangeRateRow>> get_exchange_rate(Connection& connection,
                                                                std::string_view source,
                                                                std::string_view target,
                                                                const std::optional<std::string>& date);

// By currency code, then date.
Result<std::vector<model::ExchangeRateRow>> list_exchange_rates(Connection& connection);

}  // namespace zantel_lib::service::mcp::db
