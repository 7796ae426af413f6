// Today's exchange rates that listing assets needs and has not stored. A listing never waits on the
// network: it takes the rates known now (stored into "CNY", or fetched earlier today into any target) and
// asks for the rest, which are fetched on the shell runtime's blocking pool, one fetch per currency pair
// at a time. A fetched rate is stored as the provider stores it and kept for the day, and the page is
// told with "db://changed" so that it lists again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"
#include "platform/decimal/decimal.h"
#include "platform/events/event_sink.h"
#include "service/exchange_rate_provider.h"

namespace zantel_lib::service::background_rates {

// Where a fetch reports: the database a rate into "CNY" is stored in, and the page.
struct Destination {
  std::filesystem::path database;
  std::shared_ptr<const platform::events::EventSink> sink;
  exchange_rate_provider::RateService service = exchange_rate_provider::default_rate_service();
};

// Today's rate from `from` to `to` when it is known without the network.
std::optional<platform::Decimal> known_today(infra::db::Connection& connection, std::string_view from,
                                             std::string_view to);

// Starts fetching today's rate unless a fetch of that pair is under way, and returns at once. A failed
// fetch is logged as a warning and tells the page nothing.
void fetch(std::string from, std::string to, Destination destination);

}  // namespace zantel_lib::service::background_rates
