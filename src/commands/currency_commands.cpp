/*
 * Serves the base currency and exchange rates. The commands around the base currency and the code
 * list go through run_db_command, and of these only setting the base currency announces a change.
 * The rate command opens its own CommandFrame and leaves the lease, the date parsing and the
 * provider call to look_up_rate, which reduces each failure to its message text.
 */
#include "commands/currency_commands.h"

#include <string_view>
#include <vector>

#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "platform/json/record.h"
#include "service/currency_service.h"
#include "service/exchange_rate_provider.h"

namespace zantel_lib::commands::currency_commands {

namespace {

namespace currency_service = service::currency_service;
using infra::db::Connection;
using platform::Result;
using service::exchange_rate_provider::ExchangeRateProvider;

constexpr std::string_view kInvalidDate = "Invalid date format: ";

// The rate on a connection of its own (database, then the network when nothing is stored), or the text
// the page sees.
std::expected<platform::Decimal, std::string> look_up_rate(const AppHandle& app, const std::string& from,
                                                           const std::string& to,
                                                           const std::optional<std::string>& date) {
  const auto path = app.state<AppState>().active_db_path();
  // The lease stays in scope until the return because `connection` only refers to what it holds.
  auto lease = infra::db::lease_connection(path);
  if (!lease) return std::unexpected(lease.error().message());
  Connection& connection = *lease;
  // An absent date stays empty and reaches the provider that way; a given one must parse, or the
  // look-up ends before the provider is asked.
  std::optional<platform::time::Date> day;
  if (date) {
    auto parsed = parse_date(*date, kInvalidDate);
    if (!parsed) return std::unexpected(parsed.error().message());
    day = *parsed;
  }
  auto rate = ExchangeRateProvider(connection).lookup_rate(from, to, day);
  if (!rate) return std::unexpected(rate.error().message());
  return *rate;
}

}  // namespace

Answer<std::optional<std::string>> get_base_currency(const AppHandle& app) {
  return run_db_command("get_base_currency", app, DataChange::none, [](Connection& connection) {
    return currency_service::get_base_currency(connection);
  });
}

Answer<void> set_base_currency(const AppHandle& app, const std::string& currency) {
  // The event follows only a successful write, so a refused second setting tells the page nothing.
  return run_db_command("set_base_currency", app, DataChange::on_success, [&](Connection& connection) {
    return currency_service::set_base_currency(connection, currency);
  });
}

Answer<std::vector<std::string>> get_supported_currencies(const AppHandle& app) {
  // The codes don't come from the connection, but the frame leases one all the same, so a failed
  // lease fails this command too.
  return run_db_command("get_supported_currencies", app, DataChange::none,
                        [](Connection&) -> Result<std::vector<std::string>> {
                          const auto& codes = ExchangeRateProvider::supported_currencies();
                          return std::vector<std::string>(codes.begin(), codes.end());
                        });
}

Answer<platform::Decimal> get_exchange_rate(const AppHandle& app, std::string from, std::string to,
                                            std::optional<std::string> date) {
  const CommandFrame frame("get_exchange_rate");
  auto rate = look_up_rate(app, from, to, date);
  // Success and failure both pass through finish, so a failed look-up is logged with its text as
  // well.
  if (!rate) return Answer<platform::Decimal>(frame.finish(std::unexpected(std::move(rate.error()))));
  return Answer<platform::Decimal>(frame.finish(platform::json::to_text(*rate)));
}

}  // namespace zantel_lib::commands::currency_commands
