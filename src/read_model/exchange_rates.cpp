/*
 * Answers rates between two currencies from the stored table, where each row values one currency
 * in the pivot. get_exchange_rate fetches up to two rows through find_exchange_rate, rejects texts
 * that is_rate refuses, and combines the rest into a cross rate; stored_rate_into_base asks it for
 * the base currency's side. Throughout, a database error stays an error and a missing or unusable
 * rate is an empty answer, so callers can tell the two apart.
 */
#include "read_model/exchange_rates.h"

#include <algorithm>

#include "model/currency_rules.h"
#include "model/valuation_rules.h"
#include "platform/decimal/decimal.h"
#include "platform/decimal/float_text.h"
#include "platform/text/number.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/row_mapping.h"

namespace zantel_lib::read_model {
namespace {

constexpr std::string_view kRateOnDate =
    "SELECT * FROM exchange_rates WHERE currency_code = ?1 AND date = ?2";
constexpr std::string_view kLatestRate =
    "SELECT * FROM exchange_rates WHERE currency_code = ?1 ORDER BY date DESC LIMIT 1";
constexpr std::string_view kAllRates = "SELECT * FROM exchange_rates ORDER BY currency_code, date";

// A stored text that is not a rate a valuation could take is no rate, whichever side of the pair it
// stands on.
bool is_rate(const model::ExchangeRateRow& row) {
  const auto rate = platform::Decimal::parse(row.rate);
  return rate && model::check_exchange_rate(*rate);
}

}  // namespace

Result<std::optional<model::ExchangeRateRow>> find_exchange_rate(Connection& connection,
                                                                 std::string_view currency,
                                                                 const std::optional<std::string>& date) {
  // A given date must match exactly; no earlier row stands in for it.
  if (date) return connection.query_optional(kRateOnDate, {currency, *date}, ExchangeRateRows());
  return connection.query_optional(kLatestRate, {currency}, ExchangeRateRows());
}

Result<std::optional<model::ExchangeRateRow>> get_exchange_rate(Connection& connection,
                                                                std::string_view source,
                                                                std::string_view target,
                                                                const std::optional<std::string>& date) {
  using Answer = std::optional<model::ExchangeRateRow>;
  // Answered before any read, so a currency without rows still converts to itself. It also settles
  // pivot to pivot, which means that below at least one side has a stored row.
  if (source == target)
    return Answer(model::ExchangeRateRow{std::string(source),
                                         date.value_or(platform::time::today_local().to_string()), "1"});
  // Each side's stored row; the pivot needs none.
  Answer source_row, target_row;
  if (source != model::kPivotCurrency) {
    auto row = find_exchange_rate(connection, source, date);
    // A failed read or a missing row is already the final answer, so it is handed on as it came.
    if (!row || !*row) return row;
    if (!is_rate(**row)) return Answer();
    source_row = std::move(*row);
  }
  if (target != model::kPivotCurrency) {
    auto row = find_exchange_rate(connection, target, date);
    if (!row || !*row) return row;
    if (!is_rate(**row)) return Answer();
    target_row = std::move(*row);
  }
  // Into the pivot the source's own row is the answer, its text as stored.
  if (!target_row) return source_row;
  // A source without a row is the pivot, worth 1. With a source worth 6 and a target worth 2 in
  // the pivot, one source unit gives 3 target units.
  const auto rate = model::cross_rate(source_row ? platform::text::parse_double(source_row->rate) : 1.0,
                                      platform::text::parse_double(target_row->rate));
  if (!rate) return Answer();
  // The smaller date text is the older row for year-first dates: of 2024-03-01 and 2024-02-28 the
  // result carries the latter.
  auto dated = source_row ? std::min(source_row->date, target_row->date) : target_row->date;
  return Answer(
      model::ExchangeRateRow{std::string(source), std::move(dated), platform::plain_float_text(*rate)});
}

Result<std::optional<std::string>> stored_rate_into_base(Connection& connection, std::string_view currency) {
  const std::string base = get_base_currency(connection);
  if (currency == base) return std::optional<std::string>("1");
  auto row = get_exchange_rate(connection, currency, base, std::nullopt);
  if (!row) return fwd(row);
  // None is passed on here instead of falling back to 1 as base_rate_at does, so the caller must
  // handle it.
  if (!*row) return std::optional<std::string>();
  return std::optional(std::move((*row)->rate));
}

Result<std::vector<model::ExchangeRateRow>> list_exchange_rates(Connection& connection) {
  return connection.query_rows(kAllRates, {}, ExchangeRateRows());
}

}  // namespace zantel_lib::read_model
