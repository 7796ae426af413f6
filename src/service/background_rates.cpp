/*
 * Answers which exchange rates are known today and fetches the others on the global runtime's
 * blocking pool. A request first passes a mutex-guarded state, which drops it if the pair is
 * already fetched today or under way. The blocking task then looks the rate up on its own leased
 * connection, records the outcome in that state and, on success, emits the change event.
 */
#include "service/background_rates.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "infra/db/connection_lease.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/time/clock.h"
#include "service/change_events.h"

namespace zantel_lib::service::background_rates {

namespace {

using platform::Decimal;
using Pair = std::pair<std::string, std::string>;

// The page reads the warning under the asset commands' name: that is where the rate was wanted.
constexpr std::string_view kLogTarget = "zantel_lib::commands::asset_commands";

// A pair is ordered, so USD to CNY and CNY to USD are separate entries. The mutex guards the other
// members; a new day must clear the old rates.
struct Fetches {
  std::mutex mutex;
  std::set<Pair> under_way;
  std::map<Pair, Decimal> fetched;  // rates of `day`
  platform::time::Date day;
};

Fetches& fetches() {
  static Fetches* const state = new Fetches();  // blocking work may still end while the process exits
  return *state;
}

// The caller holds the state's lock.
std::optional<Decimal> fetched_today_locked(const Fetches& state, const Pair& pair) {
  // After midnight, yesterday's rates stay in the map until the next successful fetch clears them,
  // so the day is compared first.
  if (state.day != platform::time::today_local()) return std::nullopt;
  const auto found = state.fetched.find(pair);
  if (found == state.fetched.end()) return std::nullopt;
  return found->second;
}

std::optional<Decimal> fetched_today(const Pair& pair) {
  auto& state = fetches();
  std::lock_guard lock(state.mutex);
  return fetched_today_locked(state, pair);
}

void finish(const Pair& pair, const platform::Result<Decimal>& rate) {
  auto& state = fetches();
  std::lock_guard lock(state.mutex);
  // Done on failure too; otherwise a pair that failed once could not be fetched again.
  state.under_way.erase(pair);
  if (!rate) return;
  const auto today = platform::time::today_local();
  if (state.day != today) {
    state.fetched.clear();
    state.day = today;
  }
  state.fetched.insert_or_assign(pair, *rate);
}

platform::Result<Decimal> look_up(const Pair& pair, const Destination& destination) {
  auto lease = infra::db::lease_connection(destination.database);
  if (!lease) return fwd(lease);
  return exchange_rate_provider::ExchangeRateProvider(*lease, destination.service)
      .lookup_rate(pair.first, pair.second);
}

}  // namespace

std::optional<Decimal> known_today(infra::db::Connection& connection, std::string_view from,
                                   std::string_view to) {
  if (auto stored = exchange_rate_provider::ExchangeRateProvider(connection)
                        .stored_rate(from, to, platform::time::today_local()))
    return stored;
  return fetched_today(Pair(from, to));
}

void fetch(std::string from, std::string to, Destination destination) {
  Pair pair(std::move(from), std::move(to));
  {
    auto& state = fetches();
    std::lock_guard lock(state.mutex);
    // A fetch that ended before this call asked already brought today's rate.
    if (fetched_today_locked(state, pair)) return;
    // Shares one hold of the lock with the check above, and finish moves a pair from under way to
    // fetched under that lock, so no caller slips in between and starts a duplicate.
    if (!state.under_way.insert(pair).second) return;
  }
  auto& runtime = platform::runtime::Runtime::global();
  (void)runtime.spawn_blocking([pair, destination = std::move(destination)] {
    const auto rate = look_up(pair, destination);
    // Must precede the event, so that a listing it triggers already finds the rate through
    // known_today.
    finish(pair, rate);
    if (!rate) {
      platform::log::warn(kLogTarget, "Failed to fetch exchange rate for {}->{}: {}", pair.first, pair.second,
                          rate.error().full());
      return;
    }
    change_events::emit_db_changed(*destination.sink, "ui");
  });
}

}  // namespace zantel_lib::service::background_rates
