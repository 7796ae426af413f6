/*
 * Checks that the base currency can be set once and how its two reads differ. The service's read
 * tells an unset currency (nullopt) from an error, while the read model's read answers "CNY" for
 * both. Each test starts from its own PortfolioDb, because a currency once set cannot be set again
 * there.
 */
#include "service/currency_service.h"

#include <gtest/gtest.h>

#include "read_model/asset_queries.h"
#include "service/portfolio_db.h"

namespace zantel_test {
namespace {

namespace currency_service = zl::service::currency_service;
// The read every conversion makes, with its fallback.
const auto read_base_currency = zl::read_model::get_base_currency;

TEST(BaseCurrency, IsSetOnceAndKeptAsGiven) {
  PortfolioDb db;
  auto fresh = currency_service::get_base_currency(db.db());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, std::nullopt);
  EXPECT_EQ(read_base_currency(db.db()), "CNY");

  ASSERT_TRUE(currency_service::set_base_currency(db.db(), "usd"));
  EXPECT_EQ(currency_service::get_base_currency(db.db()).value(), "usd");
  EXPECT_EQ(read_base_currency(db.db()), "usd");

  // Setting the same value again is refused just like a different one.
  for (const char* again : {"usd", "EUR"}) {
    auto refused = currency_service::set_base_currency(db.db(), again);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Base currency has already been set and cannot be changed.");
  }
  EXPECT_EQ(currency_service::get_base_currency(db.db()).value(), "usd");
}

TEST(BaseCurrency, StoredStatesOfTheRow) {
  struct Case {
    const char* setup;
    std::optional<std::string> read;
    const char* fallback_read;
    bool can_set;
  };
  // A NULL value and a missing row both count as unset, so setting has to work with and without an
  // existing row. An empty text counts as set: both reads return it and a later set is refused.
  const Case cases[] = {
      {"UPDATE app_metadata SET value = NULL WHERE key = 'base_currency'", std::nullopt, "CNY", true},
      {"DELETE FROM app_metadata WHERE key = 'base_currency'", std::nullopt, "CNY", true},
      {"UPDATE app_metadata SET value = '' WHERE key = 'base_currency'", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    PortfolioDb db;
    ASSERT_TRUE(db.db().execute_batch(c.setup));
    EXPECT_EQ(currency_service::get_base_currency(db.db()).value(), c.read);
    EXPECT_EQ(read_base_currency(db.db()), c.fallback_read);
    // Comes last because a successful set changes the row that the two reads above look at.
    EXPECT_EQ(currency_service::set_base_currency(db.db(), "XYZ").has_value(), c.can_set);
  }
}

TEST(BaseCurrency, ADatabaseErrorIsPassedOnButReadingFallsBack) {
  PortfolioDb db;
  ASSERT_TRUE(db.db().execute_batch("DROP TABLE app_metadata;"));
  auto read = currency_service::get_base_currency(db.db());
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message().find("no such table"), std::string::npos);
  EXPECT_FALSE(currency_service::set_base_currency(db.db(), "USD"));
  EXPECT_EQ(read_base_currency(db.db()), "CNY");
  // The failed set must not leave a transaction open on the connection.
  EXPECT_TRUE(db.db().is_autocommit());
}

}  // namespace
}  // namespace zantel_test
