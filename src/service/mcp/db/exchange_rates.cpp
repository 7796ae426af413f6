/*
 * Finds stored exchange rates and derives the ones that are not stored directly. get_exchange_rate
 * reads the source's row first and, where needed, the target's, both through find_exchange_rate,
 * then answers with a stored row, a quotient or an inverse. Query failures travel as errors, while
 * a pair without an answer is a successful empty result, so callers have to test both levels.
 */
#include "service/mcp/db/exchange_rates.h"

#include <cmath>

#include "platform/decimal/float_text.h"
#include "platform/text/number.h"
#include "service/mcp/db/asset_queries.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/db/row_mapping.h"

namespace zantel_lib::service::mcp::db {
namespace {

constexpr std::string_view kRateOnDate =
    "SELECT * FROM exchange_rates WHERE currency_code = ?1 AND date = ?2";
constexpr std::string_view kLatestRate =
    "SELECT * FROM exchange_rates WHERE currency_code = ?1 ORDER BY date DESC LIMIT 1";
constexpr std::string_view kAllRates = "SELECT * FROM exchange_rates ORDER BY currency_code, date";
constexpr std::string_view kRateCurrency = "CNY";

// A usable divisor: parses as a float and is not 0 (a NaN counts as usable, as it is not 0).
std::optional<double> divisor_rate(std::string_view text) {
  const auto value = platform::text::parse_double(text);
  // Unreadable text leaves value empty, which compares unequal to 0.0 and so is returned as none
  // by the last line.
  if (value == 0.0) return std::nullopt;
  return value;
}

model::ExchangeRateRow derived(std::string_view source, std::string date, double rate) {
  return {std::string(source), std::move(date), platform::plain_float_text(rate)};
}

}  // namespace

// A given date has to match exactly; there is no fallback to an earlier day's row.
Result<std::optional<model::ExchangeRateRow>> find_exchange_rate(Connection& connection,
                                                                 std::string_view currency,
                                                                 const std::optional<std::string>& date) {
  if (date) return connection.query_optional(kRateOnDate, {currency, *date}, ExchangeRateRows());
  return connection.query_optional(kLatestRate, {currency}, ExchangeRateRows());
}

Result<std::optional<model::ExchangeRateRow>> get_exchange_rate(Connection& connection,
                                                                std::string_view source,
                                                                std::string_view target,
                                                                const std::optional<std::string>& date) {
  using Answer = std::optional<model::ExchangeRateRow>;
  // Answered before any query, so a currency against itself needs no stored row.
  if (source == target)
    return Answer(model::ExchangeRateRow{std::string(source), date.value_or(today()), "1"});
  const auto base = get_base_currency(connection);

  auto source_row = find_exchange_rate(connection, source, date);
  if (!source_row) return source_row;
  if (*source_row) {
    // The stored row is a rate into CNY; between two other currencies it needs the target's rate too.
    if (source == kRateCurrency || target == kRateCurrency) return source_row;
    auto target_row = find_exchange_rate(connection, target, date);
    if (!target_row) return target_row;
    // Both rates must be non-zero although only the target's divides; if either is unusable, the
    // source's row is returned as it stands.
    const auto source_rate = divisor_rate((*source_row)->rate);
    const auto target_rate = *target_row ? divisor_rate((**target_row).rate) : std::nullopt;
    if (!source_rate || !target_rate) return source_row;
    // target_rate has a value only when the target's row exists, so reading that row here is
    // sound. The dates are compared as text, which puts the older one first for year-month-day
    // dates.
    auto dated = std::min((*source_row)->date, (**target_row).date);
    // With the source stored at 7.2 and the target at 8.0, one unit of source is worth 7.2 / 8.0 =
    // 0.9 units of target.
    return Answer(derived(source, std::move(dated), *source_rate / *target_rate));
  }

  // Reached only when the source has no row. From CNY to a target stored at 8.0 the inverse gives
  // 1 / 8.0 = 0.125, dated as the target's row.
  if (target != base) {
    auto target_row = find_exchange_rate(connection, target, date);
    if (!target_row) return target_row;
    if (*target_row) {
      if (const auto rate = divisor_rate((**target_row).rate))
        return Answer(derived(source, (**target_row).date, 1.0 / *rate));
    }
  }
  if (!date && source == kRateCurrency) return Answer(model::ExchangeRateRow{"CNY", today(), "1"});
  return Answer();
}

Result<std::vector<model::ExchangeRateRow>> list_exchange_rates(Connection& connection) {
  return connection.query_rows(kAllRates, {}, ExchangeRateRows());
}

}  // namespace zantel_lib::service::mcp::db
