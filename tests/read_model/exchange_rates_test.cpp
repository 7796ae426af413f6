// Rates derived from stored rows only: identities, a currency's own row into the pivot, inverse rows,
// cross rates between two other currencies, and no answer where the rows give no rate.
#include "read_model/exchange_rates.h"

#include <gtest/gtest.h>

#include "read_model/read_model_fixture.h"

namespace zantel_lib::read_model {
namespace {

using test::ReadModelDb;

// "code|date|rate", or "none".
std::string answer(ReadModelDb& db, std::string source, std::string target, std::optional<std::string> date) {
  auto row = read_model::get_exchange_rate(db.conn(), source, target, date);
  EXPECT_TRUE(row) << (row ? "" : row.error().message());
  if (!row || !*row) return "none";
  return (*row)->currency_code + "|" + (*row)->date + "|" + (*row)->rate;
}

TEST(ExchangeRate, DerivesFromStoredRowsOnly) {
  ReadModelDb db;
  db.rate("USD", "2024-01-01", "7.1");
  db.rate("USD", "2024-02-01", "7.2");
  db.rate("EUR", "2024-01-01", "7.8");
  db.rate("EUR", "2024-03-01", "8");
  db.rate("JPY", "2024-01-01", "0");
  db.rate("XAU", "2024-01-01", "abc");
  db.rate("XAG", "2024-01-01", "-2");
  const auto today = test::days_from_today(0);
  struct Case {
    std::string source, target;
    std::optional<std::string> date;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"USD", "USD", "2024-01-31", "USD|2024-01-31|1"},
           {"USD", "USD", {}, "USD|" + today + "|1"},
           {"USD", "CNY", {}, "USD|2024-02-01|7.2"},
           {"USD", "CNY", "2024-01-15", "none"},
           {"USD", "CNY", "2024-01-01", "USD|2024-01-01|7.1"},
           {"CNY", "EUR", {}, "CNY|2024-03-01|0.125"},
           {"CNY", "CNY", "2024-01-01", "CNY|2024-01-01|1"},
           {"CNY", "EUR", "2024-01-01", "CNY|2024-01-01|0.12820512820512822"},
           // No stored GBP row, a JPY rate of 0, an XAU rate that is no number: no rate, never 1.
           {"CNY", "GBP", {}, "none"},
           {"CNY", "GBP", "2024-01-01", "none"},
           {"CNY", "JPY", {}, "none"},
           {"CNY", "XAU", {}, "none"},
           // Between two other currencies: r(source) / r(target), dated as the older row.
           {"EUR", "USD", "2024-01-01", "EUR|2024-01-01|1.0985915492957747"},
           {"EUR", "USD", {}, "EUR|2024-02-01|1.1111111111111112"},
           {"EUR", "USD", "2024-03-01", "none"},
           // Without the target's rate the source's rate into the pivot is no answer.
           {"EUR", "GBP", {}, "none"},
           {"USD", "GBP", {}, "none"},
           {"EUR", "JPY", {}, "none"},
           {"GBP", "CNY", {}, "none"},
           {"GBP", "USD", {}, "none"},
           {"XAU", "USD", {}, "none"},
           // A stored text that is no positive decimal is no rate in either direction.
           {"JPY", "CNY", {}, "none"},
           {"XAU", "CNY", {}, "none"},
           {"XAG", "CNY", {}, "none"},
           {"CNY", "XAG", {}, "none"},
       })
    EXPECT_EQ(answer(db, c.source, c.target, c.date), c.expected)
        << c.source << "->" << c.target << " " << c.date.value_or("-");
}

TEST(ExchangeRate, ListsEveryRowByCodeThenDateAndPassesErrorsOn) {
  ReadModelDb db;
  EXPECT_TRUE(read_model::list_exchange_rates(db.conn())->empty());
  db.rate("USD", "2024-02-01", "7.2");
  db.rate("EUR", "2024-01-01", "7.8");
  db.rate("USD", "2024-01-01", "7.1");
  auto all = read_model::list_exchange_rates(db.conn());
  ASSERT_TRUE(all);
  std::vector<std::string> keys;
  for (const auto& r : *all) keys.push_back(r.currency_code + " " + r.date);
  EXPECT_EQ(keys, (std::vector<std::string>{"EUR 2024-01-01", "USD 2024-01-01", "USD 2024-02-01"}));

  db.sql("DROP TABLE exchange_rates");
  auto failed = read_model::get_exchange_rate(db.conn(), "USD", "CNY", std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no such table: exchange_rates");
}

}  // namespace
}  // namespace zantel_lib::read_model
