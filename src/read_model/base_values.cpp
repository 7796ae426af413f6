#include "read_model/base_values.h"

#include "platform/text/number.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::read_model {

using platform::text::parse_double;

double base_rate(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                 const std::optional<model::SnapshotRow>& newest) {
  if (asset.currency == base) return 1;
  if (newest) {
    if (const auto rate = parse_double(newest->exchange_rate); rate && *rate > 0) return *rate;
  }
  // A failed look-up counts as no stored rate.
  if (auto row = get_exchange_rate(connection, asset.currency, base, std::nullopt); row && *row) {
    if (const auto rate = parse_double((*row)->rate)) return *rate;
  }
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
  platform::text::TextMap<bool> foreign;
  for (const auto& asset : assets)
    if (asset.currency != base) foreign.emplace(asset.id, true);
  std::optional<platform::text::TextMap<model::SnapshotRow>> newest_of;
  if (foreign.size() >= kOneQueryFrom) {
    auto read = newest_foreign_snapshots(connection, base, foreign);
    if (!read) return fwd(read);
    newest_of = std::move(*read);
  }
  for (auto& asset : assets) {
    std::optional<model::SnapshotRow> newest;
    if (asset.currency != base && newest_of) {
      if (const auto found = newest_of->find(asset.id); found != newest_of->end()) newest = found->second;
    } else if (asset.currency != base) {
      auto rows = latest_snapshots(connection, asset.id, 1);
      if (!rows) return fwd(rows);
      if (!rows->empty()) newest = std::move(rows->back());
    }
    set_base_values(asset, base_rate(connection, asset, base, newest));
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
