// An asset's XIRR: the dated cash flows of its valuation history, solved for the annual rate.
#include <algorithm>
#include <string_view>
#include <vector>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/cash_flows.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/time/date.h"
#include "service/analytics_service.h"

namespace zantel_lib::service::analytics_service {

namespace {

using platform::xirr::CashFlow;

constexpr std::string_view kLogTarget = "zantel_lib::service::analytics_service";
using Valuation = infra::repo::snapshot_repo::ValuationPoint;

// Quantity changes at their unit price, in date order, then the current value held today.
std::optional<double> rate_of(const model::Asset& asset, std::vector<Valuation> valuations) {
  if (valuations.empty()) return std::nullopt;
  // The repository gives them in date order already.
  if (!std::ranges::is_sorted(valuations, {}, &Valuation::date))
    std::ranges::stable_sort(valuations, {}, &Valuation::date);

  std::vector<CashFlow> flows;
  double previous_quantity = 0;
  for (const auto& valuation : valuations) {
    if (auto amount = model::valuation_flow(previous_quantity, valuation.quantity, valuation.unit_price))
      flows.push_back({valuation.date, *amount});
    previous_quantity = valuation.quantity;
  }
  if (auto held = model::held_value_flow(asset.current_market_value, platform::time::today_local()))
    flows.push_back(*held);

  auto rate = model::rate_of_flows(flows);
  if (!rate) {
    platform::log::warn(kLogTarget, "Failed to calculate XIRR for asset {}: {}", asset.id.to_string(),
                        rate.error().message());
    return std::nullopt;
  }
  return *rate;
}

}  // namespace

std::optional<double> asset_xirr(const model::Asset& asset, std::span<const model::AssetSnapshot> snapshots) {
  std::vector<Valuation> valuations;
  valuations.reserve(snapshots.size());
  for (const auto& s : snapshots)
    valuations.push_back({s.snapshot_date, s.quantity.to_double(), s.unit_price.to_double()});
  return rate_of(asset, std::move(valuations));
}

platform::Result<std::optional<double>> calculate_asset_xirr(infra::db::Connection& connection,
                                                             const platform::uuid::Uuid& asset_id) {
  // One snapshot, and one lock taken for both reads instead of one each.
  auto scope = infra::db::Transaction::begin_read(connection);
  if (!scope) return fwd(scope);
  auto asset = infra::repo::asset_repo::get_asset(connection, asset_id);
  if (!asset) return fwd(asset);
  if (!*asset) return std::optional<double>();
  auto valuations = infra::repo::snapshot_repo::get_asset_valuation_points(connection, asset_id);
  if (!valuations) return fwd(valuations);
  if (auto done = scope->commit(); !done) return fwd(done);
  return rate_of(**asset, std::move(*valuations));
}

}  // namespace zantel_lib::service::analytics_service
