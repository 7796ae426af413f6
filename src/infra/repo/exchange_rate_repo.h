// The SQL of stored exchange rates, one per currency code and date, kept as a cache of fetched rates.
// Codes are stored and compared exactly as handed in. Runs on the caller's connection and thread and
// returns the engine's error itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"
#include "platform/decimal/decimal.h"
#include "platform/time/date.h"

namespace zantel_lib::infra::repo::exchange_rate_repo {

using db::Connection;
using db::Result;

// One stored rate: the value of one unit of `currency_code` on `date`.
struct ExchangeRate {
  std::string currency_code;
  platform::time::Date date;
  platform::Decimal rate;

  friend bool operator==(const ExchangeRate&, const ExchangeRate&) = default;
};

Result<std::optional<ExchangeRate>> get_rate(Connection& connection, std::string_view currency_code,
                                             const platform::time::Date& date);
// Replaces a stored rate of the same code and date.
Result<void> save_rate(Connection& connection, const ExchangeRate& rate);

}  // namespace zantel_lib::infra::repo::exchange_rate_repo
