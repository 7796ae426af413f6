/*
 * Fills in the base-currency amounts of asset rows. in_base unwraps a listing and passes it to
 * convert_to_base, which gathers the newest valuation rate of each foreign asset and then lets
 * base_rate_at settle the rate and set_base_values multiply by it. An error reading the valuations
 * ends the conversion, while a failed exchange rate look-up only falls through to 1.
 */
#include "read_model/base_values.h"

#include <unordered_map>

#include "model/valuation_rules.h"
#include "platform/decimal/decimal.h"
#include "platform/text/number.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::read_model {

using platform::text::parse_double;

// The rule is checked on the exact decimal, before the conversion to double can round the value.
std::optional<double> valuation_rate(std::string_view text) {
  const auto rate = platform::Decimal::parse(text);
  if (!rate || !model::check_exchange_rate(*rate)) return std::nullopt;
  return rate->to_double();
}

double base_rate(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                 const std::optional<model::SnapshotRow>& newest) {
  return base_rate_at(connection, asset, base,
                      newest ? valuation_rate(newest->exchange_rate) : std::optional<double>());
}

double base_rate_at(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                    std::optional<double> newest_rate) {
  if (asset.currency == base) return 1;
  // The valuation's own rate goes first, so the exchange rate table is read only for assets that
  // have none.
  if (newest_rate) return *newest_rate;
  // A failed look-up counts as no stored rate.
  if (auto row = get_exchange_rate(connection, asset.currency, base, std::nullopt); row && *row) {
    if (const auto rate = parse_double((*row)->rate)) return *rate;
  }
  // With no rate at all the amount passes unchanged: 250 in the foreign currency counts as 250 in
  // the base.
  return 1;
}

void set_base_values(model::AssetRow& asset, double rate) {
  asset.current_base_market_value = asset.current_market_value * rate;
  asset.adjusted_cost_basis_base = rate * asset.adjusted_cost_basis;
}

// A listing of a few foreign assets reads each one's newest valuation; a longer one reads them all in
// one query.
constexpr std::size_t kOneQueryFrom = 8;

platform::Result<void> convert_to_base(infra::db::Connection& connection, std::span<model::AssetRow> assets) {
  const std::string base = get_base_currency(connection);
  // Each foreign asset's newest rate, by its id: none until its valuation is found, or when a valuation
  // could not take that rate.
  std::unordered_map<std::string_view, std::optional<double>> newest_rate;
  // The keys are views into the rows' ids, so the ids must stay untouched while the map is in use.
  for (const auto& asset : assets)
    if (asset.currency != base) newest_rate.emplace(asset.id, std::nullopt);
  // Counts distinct foreign ids, not rows: seven mean seven small queries, eight mean one large
  // one.
  if (newest_rate.size() >= kOneQueryFrom) {
    // The query may report assets outside this listing; their ids are not in the map and are
    // skipped.
    auto read = newest_foreign_rates(connection, base, [&](std::string_view id, std::string_view rate) {
      if (const auto found = newest_rate.find(id); found != newest_rate.end())
        found->second = valuation_rate(rate);
    });
    if (!read) return fwd(read);
  } else {
    for (auto& [id, rate] : newest_rate) {
      auto rows = latest_snapshots(connection, id, 1);
      if (!rows) return fwd(rows);
      if (!rows->empty()) rate = valuation_rate(rows->back().exchange_rate);
    }
  }
  for (auto& asset : assets) {
    // Rows in the base currency have no entry, and base_rate_at answers 1 for them before looking
    // at the rate.
    const auto found = newest_rate.find(asset.id);
    set_base_values(asset, base_rate_at(connection, asset, base,
                                        found == newest_rate.end() ? std::nullopt : found->second));
  }
  return {};
}

platform::Result<std::vector<model::AssetRow>> in_base(
    infra::db::Connection& connection, platform::Result<std::vector<model::AssetRow>> listed) {
  if (!listed) return listed;
  if (auto converted = convert_to_base(connection, *listed); !converted) return fwd(converted);
  return listed;
}

}  // namespace zantel_lib::read_model
