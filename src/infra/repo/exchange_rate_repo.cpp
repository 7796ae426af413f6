/*
 * Looks up and saves one exchange rate per call, with the date and the decimal rate crossing into
 * SQL as text and parsed back by map_rate_row.
 */
#include "infra/repo/exchange_rate_repo.h"

#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"

namespace zantel_lib::infra::repo::exchange_rate_repo {

namespace {

constexpr std::string_view kSelect =
    "SELECT currency_code, date, rate FROM exchange_rates WHERE currency_code = ?1 AND date = ?2";
// Replacing depends on a unique key over currency_code and date in the table; without one, each
// save would add another row.
constexpr std::string_view kSave =
    "INSERT OR REPLACE INTO exchange_rates (currency_code, date, rate) VALUES (?1, ?2, ?3)";

Result<ExchangeRate> map_rate_row(const db::Row& row) {
  ColumnReader columns(row);
  ExchangeRate rate;
  rate.currency_code = columns.text(0);
  // If the column cannot be read, text has already recorded that error, so the failed parse of the
  // empty text does not overwrite it.
  rate.date = columns.take(or_invalid_query(platform::time::Date::parse(columns.text(1))));
  rate.rate = columns.take(or_invalid_query(platform::Decimal::parse(columns.text(2))));
  return columns.finish(std::move(rate));
}

}  // namespace

Result<std::optional<ExchangeRate>> get_rate(Connection& connection, std::string_view currency_code,
                                             const platform::time::Date& date) {
  return connection.query_optional(kSelect, {currency_code, date.to_string()}, map_rate_row);
}

Result<void> save_rate(Connection& connection, const ExchangeRate& rate) {
  return execute(connection, kSave, {rate.currency_code, rate.date.to_string(), rate.rate.to_string()});
}

}  // namespace zantel_lib::infra::repo::exchange_rate_repo
