/*
 * Checks that exchange rates are kept one per currency code and date, that a lookup matches both
 * exactly, and that a rate comes back with the digits it was saved with. Rates are saved through
 * the repository, then damaged with raw SQL to see how the lookup fails.
 */
#include "infra/repo/exchange_rate_repo.h"

#include <gtest/gtest.h>

#include "infra/repo/repo_fixture.h"

namespace zantel_lib::infra::repo::exchange_rate_repo {
namespace {

using platform::Decimal;
using platform::time::Date;
using test::outcome;

// Both texts must be valid, since the parse results are dereferenced directly.
ExchangeRate rate(std::string code, std::string_view date, std::string_view value) {
  return {std::move(code), *Date::parse(date), *Decimal::parse(value)};
}

class ExchangeRateRepo : public test::RepoTest {};

TEST_F(ExchangeRateRepo, StoresOneRatePerCodeAndDate) {
  ASSERT_TRUE(save_rate(conn(), rate("USD", "2024-05-01", "7.1")));
  ASSERT_TRUE(save_rate(conn(), rate("USD", "2024-05-01", "7.123456789012345678")));  // replaces
  ASSERT_TRUE(save_rate(conn(), rate("EUR", "2024-05-01", "7.70")));
  struct Case {
    std::string code, date;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"USD", "2024-05-01", "7.123456789012345678"},
      {"EUR", "2024-05-01", "7.70"},
      {"usd", "2024-05-01", std::nullopt},  // codes compare as stored
      {"USD", "2024-05-02", std::nullopt},  // no nearest-date fallback
  };
  for (const auto& c : cases) {
    auto got = get_rate(conn(), c.code, *Date::parse(c.date));
    ASSERT_TRUE(got) << got.error().message();
    ASSERT_EQ(got->has_value(), c.found.has_value()) << c.code << " " << c.date;
    if (c.found) {
      EXPECT_EQ(**got, rate(c.code, c.date, *c.found));
      // Compares the text too, so that the scale is covered: "7.70" must not come back as "7.7".
      EXPECT_EQ((*got)->rate.to_string(), *c.found);
    }
  }
}

// Text that is not a plain decimal, exponent form included, fails with one message and a blob with
// another; neither is treated as a missing rate.
TEST_F(ExchangeRateRepo, StoredRatesThatDoNotReadFailTheLookup) {
  struct Case {
    std::string rate_sql, error;
  };
  const Case cases[] = {
      {"'seven'", "Query is not read-only"},
      {"'1e3'", "Query is not read-only"},
      {"x'37'", "Invalid column type Blob at index: 2, name: rate"},
  };
  for (const auto& c : cases) {
    raw("DELETE FROM exchange_rates");
    ASSERT_TRUE(save_rate(conn(), rate("USD", "2024-05-01", "7.1")));
    raw("UPDATE exchange_rates SET rate = " + c.rate_sql);
    EXPECT_EQ(outcome(get_rate(conn(), "USD", *Date::parse("2024-05-01"))), c.error) << c.rate_sql;
  }
}

}  // namespace
}  // namespace zantel_lib::infra::repo::exchange_rate_repo
