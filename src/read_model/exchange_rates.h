// Stored exchange rates of the MCP data layer: one currency's row, a rate between two currencies
// derived from stored rows only (never fetched), and the whole table. A stored rate is the value of one
// unit of its currency in the pivot currency (model/currency_rules.h). Each borrows the caller's
// connection; never writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

using infra::db::Connection;
using platform::Result;

// The row of exactly that date, or without a date the latest one.
Result<std::optional<model::ExchangeRateRow>> find_exchange_rate(Connection& connection,
                                                                 std::string_view currency,
                                                                 const std::optional<std::string>& date);

// The rate from `source` to `target` (units of target per unit of source), or none when the stored rows
// cannot give it: the cross rate of the two currencies' rows (the pivot's value being 1), dated as the
// older row; into the pivot, the source's row as stored; 1 between equal codes. With a date only rows of
// exactly that date count. A stored text that is not a positive decimal is no rate, on either side. Every
// conversion into the base currency goes through this one rule.
Result<std::optional<model::ExchangeRateRow>> get_exchange_rate(Connection& connection,
                                                                std::string_view source,
                                                                std::string_view target,
                                                                const std::optional<std::string>& date);

// The rate a new holding in `currency` is first valued at, as far as stored rows tell: 1 in the base
// currency, else the latest rate get_exchange_rate answers into the base; none when there is none (the
// caller then asks the rate service for today's, and never takes 1).
Result<std::optional<std::string>> stored_rate_into_base(Connection& connection, std::string_view currency);

// By currency code, then date.
Result<std::vector<model::ExchangeRateRow>> list_exchange_rates(Connection& connection);

}  // namespace zantel_lib::read_model
