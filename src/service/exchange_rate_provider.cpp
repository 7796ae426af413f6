/*
 * Finds a currency rate in steps of rising cost. lookup_rate takes what stored_rate can settle
 * from the database, and only a miss for today's date goes on to fetch_exchange_rate, which builds
 * the URL, sends the request and decodes the JSON reply. The fetched double becomes a Decimal and,
 * for the stored target, is saved, so a later lookup of the same day can stop at the database.
 * Failures travel back as Result errors that gain context on the way.
 */
#include "service/exchange_rate_provider.h"

#include <fmt/format.h>

#include <cstdlib>

#include "infra/repo/exchange_rate_repo.h"
#include "model/service_replies_json.h"
#include "model/valuation_rules.h"
#include "platform/json/record.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "service/async_guard.h"

#ifndef ZANTEL_RATE_SERVICE_URL
#error "the build sets ZANTEL_RATE_SERVICE_URL"
#endif

namespace zantel_lib::service::exchange_rate_provider {

namespace {

using platform::Decimal;
using platform::Result;

constexpr std::string_view kTarget = "exchange_rate";

// Closes the blocking section on every way out of the fetch.
class BlockingScope {
 public:
  BlockingScope() : section_(async_guard::enter_blocking("exchange_rate_provider::fetch_exchange_rate")) {}
  ~BlockingScope() { async_guard::exit_blocking(section_); }
  // A copy would leave the same section a second time when it is destroyed.
  BlockingScope(const BlockingScope&) = delete;
  BlockingScope& operator=(const BlockingScope&) = delete;

 private:
  async_guard::BlockingSection section_;
};

// Compares ASCII ranges by hand because isalnum depends on the C locale.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "é" (C3 A9) gives
// "%C3%A9". "A/B" gives "A%2FB", which keeps the slash from starting a new path segment.
std::string percent_encode_segment(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (is_unreserved(c))
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

RateService default_rate_service() {
  const char* override_url = std::getenv("ZANTEL_RATE_SERVICE_URL");
  // The loop after this strips every trailing slash, since rate_url's path brings its own.
  std::string base = override_url && *override_url ? override_url : ZANTEL_RATE_SERVICE_URL;
  while (base.ends_with('/')) base.pop_back();
  return RateService{std::move(base)};
}

std::string rate_url(const RateService& service, std::string_view from) {
  return service.base_url + "/v6/latest/" + percent_encode_segment(from);
}

Result<platform::http::Response> request_error(Result<platform::http::Response> sent, std::string_view url) {
  return platform::with_context(std::move(sent), fmt::format("Failed to request exchange rate from {}", url));
}

Result<double> fetch_exchange_rate(std::string_view from, std::string_view to, const RateService& service) {
  const BlockingScope blocking;
  if (from == to) return 1.0;

  const auto start = std::chrono::steady_clock::now();
  auto elapsed_ms = [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
  };
  const std::string url = rate_url(service, from);
  const platform::http::BlockingClient client(
      platform::http::ClientOptions{.timeout = service.timeout, .connect_timeout = service.connect_timeout});
  auto response = request_error(client.get(url), url);
  if (!response) return fwd(response);

  // The body is read whatever the status: the service reports its errors inside it.
  auto reply = platform::json::from_text<model::OpenExchangeRatesResponse>(response->body);
  if (!reply)
    return std::unexpected(std::move(reply.error()).context("Failed to parse exchange rate response JSON"));

  // The reply's own result field decides, not the HTTP status. A success that lacks the wanted
  // code is a failure of its own, told apart from an error the service reports.
  if (reply->result == "success") {
    const auto found = reply->rates.find(std::string(to));
    if (found != reply->rates.end()) {
      platform::log::debug(kTarget, "fetched {}->{} in {}ms", from, to, elapsed_ms());
      return found->second;
    }
    platform::log::warn(kTarget, "currency {} not found in rates for {}, elapsed_ms: {}", to, from,
                        elapsed_ms());
    return platform::fail(fmt::format("Currency {} not found in exchange rates", to));
  }
  const std::string error_type = reply->error_type.value_or("unknown");
  platform::log::warn(kTarget, "API error for {}->{}: {}, elapsed_ms: {}", from, to, error_type,
                      elapsed_ms());
  return platform::fail(fmt::format("Exchange rate API error: {}", error_type));
}

std::optional<Decimal> ExchangeRateProvider::stored_rate(std::string_view from, std::string_view to,
                                                         platform::time::Date date) const {
  if (from == to) return Decimal::from_json_integer(1);
  // The table records no target, so a query for another one would return a rate into the pivot as
  // if it were into `to`.
  if (to != kStoredTarget) return std::nullopt;
  auto stored = infra::repo::exchange_rate_repo::get_rate(*connection_, from, date);
  // A stored text a valuation could not take (0, a negative) is no rate, as the read model counts it.
  if (stored && *stored && model::check_exchange_rate((*stored)->rate)) return (*stored)->rate;
  return std::nullopt;
}

Result<Decimal> ExchangeRateProvider::lookup_rate(std::string_view from, std::string_view to,
                                                  std::optional<platform::time::Date> date) const {
  namespace repo = infra::repo::exchange_rate_repo;
  // Read once, so the default day and the comparison below agree even if midnight passes during
  // the call.
  const auto today = platform::time::today_local();
  const auto day = date.value_or(today);
  if (auto stored = stored_rate(from, to, day)) return *stored;
  // The service is asked only for its latest rates, so any other day, past or future, ends here
  // before a request is made.
  if (day != today) return platform::fail(std::string(kNoHistoricalRate));
  const bool stored_target = to == kStoredTarget;

  auto fetched = fetch_exchange_rate(from, to, service_);
  if (!fetched) return std::unexpected(std::move(fetched.error()).context(std::string(kLiveFetchFailed)));
  // Through the double's shortest text, so 7.1234 stays 7.1234 rather than its base-2 expansion.
  auto rate = Decimal::from_double(*fetched);
  if (!rate) return std::unexpected(std::move(rate.error()).context(std::string(kInvalidRateFormat)));
  // The rate is already in hand, so a failed save does not fail the lookup. A rate into another
  // target is not saved and is requested again next time.
  if (stored_target) (void)repo::save_rate(*connection_, repo::ExchangeRate{std::string(from), day, *rate});
  return *rate;
}

}  // namespace zantel_lib::service::exchange_rate_provider
