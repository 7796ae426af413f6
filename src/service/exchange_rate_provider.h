// Exchange rates between currencies: the lookup that serves stored rates into "CNY" and otherwise asks
// the public rate service for today's rate, and the blocking client of that service. Everything here
// blocks its thread (database and network), so call it from the main thread or the blocking pool, never
// on an async worker. A provider borrows one command's connection and lives only for that call.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infra/db/sqlite.h"
#include "model/currency_rules.h"
#include "platform/decimal/decimal.h"
#include "platform/http/http_client.h"
#include "platform/time/date.h"

namespace zantel_lib::service::exchange_rate_provider {

// The only target whose rates are stored (the table has no target column): the pivot.
inline constexpr std::string_view kStoredTarget = model::kPivotCurrency;
inline constexpr std::array<std::string_view, 9> kSupportedCurrencies{"CNY", "USD", "HKD", "EUR", "JPY",
                                                                      "GBP", "AUD", "CAD", "SGD"};
// The client's limits: reaching the service, and the whole request.
inline constexpr auto kConnectTimeout = std::chrono::seconds(5);
inline constexpr auto kRequestTimeout = std::chrono::seconds(10);

inline constexpr std::string_view kNoHistoricalRate =
    "Rate not found in cache and cannot fetch historical data yet";
inline constexpr std::string_view kLiveFetchFailed = "Failed to fetch live exchange rate";
inline constexpr std::string_view kInvalidRateFormat = "Invalid rate format";

// Where the rate service is and how long a request may take.
struct RateService {
  std::string base_url;  // no trailing "/"; the path "/v6/latest/{currency}" is appended
  std::chrono::milliseconds timeout = kRequestTimeout;
  std::chrono::milliseconds connect_timeout = kConnectTimeout;
};

// The environment's ZANTEL_RATE_SERVICE_URL when set and not empty, else the address the build was
// configured with.
RateService default_rate_service();

// `<base URL>/v6/latest/<from as one percent-encoded path segment>`.
std::string rate_url(const RateService& service, std::string_view from);

// Adds the context "Failed to request exchange rate from <url>" to a request that could not be sent or
// answered; a response of any status passes through.
platform::Result<platform::http::Response> request_error(platform::Result<platform::http::Response> sent,
                                                         std::string_view url);

// How many units of `to` one unit of `from` buys, asked of the service now (1 for equal codes without a
// request). Logs with target "exchange_rate".
platform::Result<double> fetch_exchange_rate(std::string_view from, std::string_view to,
                                             const RateService& service = default_rate_service());

class ExchangeRateProvider {
 public:
  explicit ExchangeRateProvider(infra::db::Connection& connection,
                                RateService service = default_rate_service())
      : connection_(&connection), service_(std::move(service)) {}

  // The rate from `from` to `to` on `date` (none: today's local date). Equal codes give 1 at once. Into
  // "CNY" a stored rate of that date answers; otherwise only today's rate can be had, fetched live and,
  // into "CNY", stored for today (a failed store is ignored). Codes compare exactly.
  platform::Result<platform::Decimal> lookup_rate(
      std::string_view from, std::string_view to,
      std::optional<platform::time::Date> date = std::nullopt) const;
  // What lookup_rate answers without the network: 1 for equal codes, a stored rate into "CNY" of that
  // date; none otherwise (a failed read, or a stored text that is not a positive decimal, counts as
  // nothing stored).
  std::optional<platform::Decimal> stored_rate(std::string_view from, std::string_view to,
                                               platform::time::Date date) const;

  static const std::array<std::string_view, 9>& supported_currencies() { return kSupportedCurrencies; }

 private:
  infra::db::Connection* connection_;
  RateService service_;
};

}  // namespace zantel_lib::service::exchange_rate_provider
