/*
 * Checks where a currency rate comes from: the exchange_rates table, a live HTTP fetch, or
 * neither. Each fixture test starts a loopback server with a scripted reply or takes a closed
 * port, builds a provider over the fixture's database and that address, and calls lookup_rate. It
 * then inspects the rate or error, the requests the server received and the rows left in the
 * table, so the request count tells whether a lookup went out. The RateService tests at the end
 * need neither server nor database and cover the address, the request path and the currency list.
 */
#include "service/exchange_rate_provider.h"

#include <gtest/gtest.h>

#include "infra/repo/exchange_rate_repo.h"
#include "platform/log/log_capture.h"
#include "platform/time/clock.h"
#include "service/portfolio_db.h"
#include "service/scoped_env.h"
#include "support/loopback_http_server.h"

namespace zantel_test {
namespace {

namespace rates = zl::service::exchange_rate_provider;
namespace exchange_rate_repo = zl::infra::repo::exchange_rate_repo;
using zl::platform::time::today_local;

// Inserts rates_json unescaped, so it must itself be a JSON object: {"CNY":7.2} ends up as the
// value of "rates" after a fixed base_code of USD.
std::string success_reply(std::string_view rates_json) {
  return std::string(R"({"result":"success","base_code":"USD","rates":)") + std::string(rates_json) + "}";
}

class ExchangeRateTest : public ::testing::Test {
 protected:
  // server.url("") is the bare address; the provider appends /v6/latest/ and the source code
  // itself.
  rates::ExchangeRateProvider provider(const LoopbackHttpServer& server,
                                       std::chrono::milliseconds timeout = rates::kRequestTimeout) {
    return rates::ExchangeRateProvider(db_.db(), rates::RateService{server.url(""), timeout});
  }
  std::string stored(std::string_view code, const zl::platform::time::Date& date) {
    // The outer result tells whether the query worked and the inner one whether a row exists;
    // either one missing reads as "none".
    auto row = exchange_rate_repo::get_rate(db_.db(), code, date);
    return row && *row ? (*row)->rate.to_string() : "none";
  }

  // A fixture member outlives the servers and providers that a test body creates, and each test
  // gets its own.
  PortfolioDb db_;
};

TEST_F(ExchangeRateTest, TodaysRateIntoCnyIsFetchedOnceThenServedFromTheTable) {
  LoopbackHttpServer server(reply(200, success_reply(R"({"USD":1,"CNY":7.1234,"EUR":0.92})")));
  const auto p = provider(server);
  // The first pass fetches and stores, the second reads the row back, and both must give the same
  // digits.
  for (int i = 0; i < 2; ++i) {
    auto rate = p.lookup_rate("USD", "CNY");
    ASSERT_TRUE(rate) << rate.error().full();
    EXPECT_EQ(rate->to_string(), "7.1234");
  }
  // Fatal on a mismatch, because the next lines index the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/v6/latest/USD");
  EXPECT_EQ(stored("USD", today_local()), "7.1234");
}

TEST_F(ExchangeRateTest, RatesIntoOtherTargetsAreFetchedEveryTimeAndNeverStored) {
  LoopbackHttpServer server(reply(200, success_reply(R"({"CNY":7.1234,"EUR":0.92})")));
  const auto p = provider(server);
  // Passing today's date and leaving the date out take the same path: each sends a request.
  EXPECT_EQ(p.lookup_rate("USD", "EUR", today_local()).value().to_string(), "0.92");
  EXPECT_EQ(p.lookup_rate("USD", "EUR").value().to_string(), "0.92");
  EXPECT_EQ(server.requests().size(), 2u);
  // The reply also carried a CNY rate of 7.1234, and even that is not stored when the target is
  // EUR.
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM exchange_rates"), "0");
}

TEST_F(ExchangeRateTest, EqualCodesGiveOneWithoutAnyLookup) {
  // With a server that can only answer 500, a rate of 1 cannot have come from a fetch.
  LoopbackHttpServer server(reply(500, "down"));
  const auto p = provider(server);
  EXPECT_EQ(p.lookup_rate("USD", "USD", zl::platform::time::Date()).value().to_string(), "1");
  EXPECT_TRUE(server.requests().empty());
  // Codes compare exactly: "usd" is not "USD".
  EXPECT_FALSE(p.lookup_rate("usd", "USD"));
  // The one request belongs to the "usd" lookup, which did go out and failed on the 500.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ExchangeRateTest, HistoricalDatesAreServedOnlyFromStoredRatesIntoCny) {
  // The live rate differs from the stored 7.1, so a past date answered by a fetch would show as
  // 7.2.
  LoopbackHttpServer server(reply(200, success_reply(R"({"CNY":7.2})")));
  const auto p = provider(server);
  ASSERT_TRUE(exchange_rate_repo::save_rate(db_.db(), {"USD", day("2024-03-01"), dec("7.1")}));

  EXPECT_EQ(p.lookup_rate("USD", "CNY", day("2024-03-01")).value().to_string(), "7.1");
  // Two ways to miss: the right target on a day without a row, and a day with a row but a target
  // other than CNY.
  for (const auto& [to, date] : {std::pair{"CNY", "2024-03-02"}, std::pair{"EUR", "2024-03-01"}}) {
    auto refused = p.lookup_rate("USD", to, day(date));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Rate not found in cache and cannot fetch historical data yet");
  }
  EXPECT_TRUE(server.requests().empty());
}

// A stored text that is not a positive decimal is no rate: a past date has none, and today's is fetched
// and stored over it.
TEST_F(ExchangeRateTest, AStoredTextThatIsNoRateIsNotServed) {
  const auto today = today_local();
  for (const char* text : {"0", "-7.2", "0.0000", "abc"}) {
    // A new server for each text restarts the request count at zero, while the table carries over
    // between passes.
    LoopbackHttpServer server(reply(200, success_reply(R"({"CNY":7.2})")));
    const auto p = provider(server);
    for (const auto& date : {day("2024-03-01"), today}) {
      // Plain SQL can store text such as "abc" that a decimal cannot hold. REPLACE is needed
      // because earlier passes leave rows for both dates.
      ASSERT_TRUE(db_.db().execute(
          "INSERT OR REPLACE INTO exchange_rates (currency_code, date, rate) VALUES ('USD', ?1, ?2)",
          {date.to_string(), text}));
      EXPECT_FALSE(p.stored_rate("USD", "CNY", date)) << text;
    }
    auto past = p.lookup_rate("USD", "CNY", day("2024-03-01"));
    ASSERT_FALSE(past) << text << " read as " << past->to_string();
    EXPECT_EQ(past.error().message(), "Rate not found in cache and cannot fetch historical data yet");
    EXPECT_EQ(p.lookup_rate("USD", "CNY").value().to_string(), "7.2") << text;
    EXPECT_EQ(stored("USD", today), "7.2") << text;
    // Only today's lookup went out; stored_rate and the past date sent nothing.
    EXPECT_EQ(server.requests().size(), 1u) << text;
  }
}

TEST_F(ExchangeRateTest, FailedFetchesShowOneMessageOverTheirCause) {
  struct Case {
    HttpReply answer;
    const char* cause;
  };
  // A success without "rates" reads like one lacking CNY. The 404 is reported by its error-type,
  // not its status, and an error without that field becomes "unknown". A rate given as a JSON
  // string is a parse failure, just like HTML.
  const Case cases[] = {
      {reply(200, success_reply(R"({"EUR":0.92})")), "Currency CNY not found in exchange rates"},
      {reply(200, R"({"result":"success"})"), "Currency CNY not found in exchange rates"},
      {reply(404, R"({"result":"error","error-type":"unsupported-code"})"),
       "Exchange rate API error: unsupported-code"},
      {reply(200, R"({"result":"error"})"), "Exchange rate API error: unknown"},
      {reply(502, "<html>Bad gateway</html>", "text/html"), "Failed to parse exchange rate response JSON"},
      {reply(200, R"({"result":"success","rates":{"CNY":"7.1"}})"),
       "Failed to parse exchange rate response JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    LoopbackHttpServer server(c.answer);
    zl::platform::log::Capture log;
    auto rate = provider(server).lookup_rate("USD", "CNY");
    ASSERT_FALSE(rate);
    EXPECT_EQ(rate.error().message(), "Failed to fetch live exchange rate");
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(rate.error().causes().empty());
    EXPECT_EQ(rate.error().causes().front(), c.cause);
  }
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM exchange_rates"), "0");
}

TEST_F(ExchangeRateTest, FailuresAreLoggedWithTheExchangeRateTarget) {
  LoopbackHttpServer server(reply(403, R"({"result":"error","error-type":"invalid-key"})"));
  zl::platform::log::Capture log;
  ASSERT_FALSE(provider(server).lookup_rate("USD", "CNY"));
  const auto records = log.records();
  // The elapsed time varies between runs, so only the text before it is compared, and other
  // records may surround the warning.
  const auto warning = std::find_if(records.begin(), records.end(), [](const auto& r) {
    return r.target == "exchange_rate" &&
           r.message.starts_with("API error for USD->CNY: invalid-key, elapsed_ms: ");
  });
  EXPECT_NE(warning, records.end());
}

TEST_F(ExchangeRateTest, AStalledOrUnreachableServiceFailsWithTheRequestUrl) {
  LoopbackHttpServer stalled(no_answer());
  // The 300 ms limit replaces kRequestTimeout so that the test need not wait that long.
  auto timed_out = provider(stalled, std::chrono::milliseconds(300)).lookup_rate("USD", "CNY");
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().message(), "Failed to fetch live exchange rate");
  EXPECT_EQ(timed_out.error().causes().front(),
            "Failed to request exchange rate from " + stalled.url("/v6/latest/USD"));

  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_loopback_port());
  // The timeout is left out here, so RateService's own default applies.
  auto refused = rates::ExchangeRateProvider(db_.db(), rates::RateService{closed}).lookup_rate("USD", "CNY");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().causes().front(),
            "Failed to request exchange rate from " + closed + "/v6/latest/USD");
  EXPECT_GE(refused.error().causes().size(), 2u);  // the HTTP client's own error beneath
}

TEST(RateService, AddressComesFromTheEnvironmentOrTheBuild) {
  {
    // The trailing slash is dropped, since rate_url adds its own before v6.
    ScopedEnv env("ZANTEL_RATE_SERVICE_URL", "http://127.0.0.1:9/");
    EXPECT_EQ(rates::default_rate_service().base_url, "http://127.0.0.1:9");
  }
  ScopedEnv unset("ZANTEL_RATE_SERVICE_URL", std::nullopt);
  const auto built = rates::default_rate_service();
  // Only the scheme is checked, which leaves the host to the build.
  EXPECT_TRUE(built.base_url.starts_with("https://")) << built.base_url;
  EXPECT_EQ(built.timeout, std::chrono::seconds(10));
}

TEST(RateService, TheSourceCodeIsOnePercentEncodedPathSegment) {
  const rates::RateService service{"http://h"};
  EXPECT_EQ(rates::rate_url(service, "USD"), "http://h/v6/latest/USD");
  // Left as they are, "/" would add a path segment and "?" would start a query.
  EXPECT_EQ(rates::rate_url(service, "a/b c?"), "http://h/v6/latest/a%2Fb%20c%3F");
}

TEST(RateService, SupportedCurrencies) {
  const auto& list = rates::ExchangeRateProvider::supported_currencies();
  // The vectors compare element by element, so the order of the currencies is checked along with
  // the set.
  EXPECT_EQ(std::vector<std::string_view>(list.begin(), list.end()),
            (std::vector<std::string_view>{"CNY", "USD", "HKD", "EUR", "JPY", "GBP", "AUD", "CAD", "SGD"}));
}

}  // namespace
}  // namespace zantel_test
