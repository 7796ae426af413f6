// The base-currency commands (read, set once, the supported list) and the exchange-rate command with its
// blocking step: identities, stored rates, refused dates and an unreachable rate service.
#include "commands/currency_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "commands/command_fixture.h"
#include "infra/repo/exchange_rate_repo.h"
#include "service/currency_service.h"
#include "service/exchange_rate_provider.h"

namespace zantel_lib::commands::currency_commands {
namespace {

using nlohmann::json;
namespace rates = service::exchange_rate_provider;

class CurrencyCommandsTest : public zantel_test::CommandTest {
 protected:
  // No test reaches beyond this machine: the rate service is a closed local port.
  CurrencyCommandsTest() { ::setenv("ZANTEL_RATE_SERVICE_URL", "http://127.0.0.1:9", 1); }
  // The environment belongs to the whole process, so the variable is removed before later tests
  // can inherit it.
  ~CurrencyCommandsTest() override { ::unsetenv("ZANTEL_RATE_SERVICE_URL"); }

  // The parsed date and rate are dereferenced unchecked, so callers must pass valid literals.
  void store_rate(std::string code, std::string_view date, std::string_view rate) {
    auto db = connection();
    ASSERT_TRUE(infra::repo::exchange_rate_repo::save_rate(
        db, {std::move(code), *platform::time::Date::parse(date), *platform::Decimal::parse(rate)}));
  }
  Outcome rate(std::string from, std::string to, std::optional<std::string> date = std::nullopt) {
    return get_exchange_rate(app(), std::move(from), std::move(to), std::move(date));
  }
};

TEST_F(CurrencyCommandsTest, BaseCurrencyIsSetOnceAndReadBack) {
  EXPECT_EQ(value(get_base_currency(app())), json(nullptr));
  // The code is kept as sent: lower-case "usd" is accepted and read back unchanged.
  EXPECT_EQ(value(set_base_currency(app(), "usd")), json(nullptr));
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
  EXPECT_EQ(value(get_base_currency(app())), json("usd"));

  // Setting the same value again is refused just like a different one, and neither attempt adds an
  // event.
  for (const char* again : {"usd", "EUR"})
    EXPECT_EQ(error(set_base_currency(app(), again)), service::currency_service::kAlreadySet);
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(value(get_base_currency(app())), json("usd"));
}

TEST_F(CurrencyCommandsTest, SupportedCurrenciesAreTheFixedNine) {
  // The extra parentheses keep the macro from splitting the braced list at its commas. The
  // comparison also fixes the order of the codes.
  EXPECT_EQ(value(get_supported_currencies(app())),
            (json{"CNY", "USD", "HKD", "EUR", "JPY", "GBP", "AUD", "CAD", "SGD"}));
}

TEST_F(CurrencyCommandsTest, ExchangeRateAnswersOrRefuses) {
  store_rate("USD", "2024-03-01", "7.1");
  struct Case {
    std::string from, to;
    std::optional<std::string> date;
    std::string expected;  // the JSON string's text, or the error text
  };
  // Equal currencies answer 1 with no stored rate. A dated lookup needs the exact day and the
  // exact code: the rate of 1 March doesn't serve 2 March, and "usd" doesn't find "USD". Without a
  // date the live service is asked, and the closed port makes that fail.
  for (const auto& c : std::vector<Case>{
           {"USD", "USD", "2020-01-01", "1"},
           {"USD", "USD", std::nullopt, "1"},
           {"USD", "CNY", "2024-03-01", "7.1"},
           {"USD", "CNY", "2024-03-02", std::string(rates::kNoHistoricalRate)},
           {"USD", "EUR", "2024-03-01", std::string(rates::kNoHistoricalRate)},
           {"usd", "CNY", "2024-03-01", std::string(rates::kNoHistoricalRate)},
           {"USD", "CNY", std::nullopt, std::string(rates::kLiveFetchFailed)},
       }) {
    const auto outcome = rate(c.from, c.to, c.date);
    // A success is unwrapped from its JSON string and a failure is taken as it is, so one expected
    // column serves both.
    const std::string got = outcome ? json::parse(*outcome).get<std::string>() : outcome.error();
    EXPECT_EQ(got, c.expected) << c.from << "->" << c.to << " " << c.date.value_or("today");
  }
  EXPECT_TRUE(events().empty());
}

TEST_F(CurrencyCommandsTest, ADateThatIsNoCalendarDayIsRefusedWithTheParsersText) {
  // Month 13 has the right shape but names no day.
  const auto text = error(rate("USD", "CNY", "2024-13-01"));
  EXPECT_TRUE(text.starts_with("Invalid date format: ")) << text;
  // Something must follow the prefix, namely the parser's own reason.
  EXPECT_GT(text.size(), std::string_view("Invalid date format: ").size());
}

TEST_F(CurrencyCommandsTest, ADatabaseThatCannotBeOpenedIsTheDatabaseText) {
  // A folder where the file should be.
  const auto path = app().state<AppState>().db_path;
  // The file has to go first, because create_directory doesn't replace an existing file.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  // Even answers that need no stored data, the fixed list and USD to USD, fail when the database
  // can't be opened.
  EXPECT_FALSE(get_supported_currencies(app()));
  EXPECT_FALSE(get_base_currency(app()));
  EXPECT_FALSE(rate("USD", "USD"));
}

}  // namespace
}  // namespace zantel_lib::commands::currency_commands
