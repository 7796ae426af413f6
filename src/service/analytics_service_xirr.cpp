// An asset's XIRR: the dated cash flows of its valuation history, solved for the annual rate.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/xirr/xirr.h"
#include "service/analytics_service.h"

namespace zantel_lib::service::analytics_service {

namespace {

using platform::xirr::CashFlow;

// Changes of quantity and current values within this of zero make no flow.
constexpr double kFlowThreshold = 0.0001;
constexpr std::string_view kLogTarget = "zantel_lib::service::analytics_service";

}  // namespace

std::optional<double> asset_xirr(const model::Asset& asset, std::span<const model::AssetSnapshot> snapshots) {
  if (snapshots.empty()) return std::nullopt;
  std::vector<const model::AssetSnapshot*> by_date;
  by_date.reserve(snapshots.size());
  for (const auto& snapshot : snapshots) by_date.push_back(&snapshot);
  std::ranges::stable_sort(by_date, {}, [](const auto* s) { return s->snapshot_date; });

  std::vector<CashFlow> flows;
  double previous_quantity = 0;
  for (const auto* snapshot : by_date) {
    const double quantity = snapshot->quantity.to_double();
    const double change = quantity - previous_quantity;
    if (std::abs(change) > kFlowThreshold) {
      flows.push_back({snapshot->snapshot_date, snapshot->unit_price.to_double() * -change});
    }
    previous_quantity = quantity;
  }
  if (std::abs(asset.current_market_value) > kFlowThreshold) {
    flows.push_back({platform::time::today_local(), asset.current_market_value});
  }

  if (flows.size() < 2) return std::nullopt;
  const bool paid_in = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount < 0; });
  const bool paid_out = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount > 0; });
  if (!paid_in || !paid_out) return std::nullopt;

  const auto rate = platform::xirr::xirr(flows);
  if (!rate) {
    platform::log::warn(kLogTarget, "Failed to calculate XIRR for asset {}: {}", asset.id.to_string(),
                        rate.error().message());
    return std::nullopt;
  }
  if (!std::isfinite(*rate)) return std::nullopt;
  return *rate;
}

platform::Result<std::optional<double>> calculate_asset_xirr(infra::db::Connection& connection,
                                                             const platform::uuid::Uuid& asset_id) {
  auto asset = infra::repo::asset_repo::get_asset(connection, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  if (!*asset) return std::optional<double>();
  auto snapshots = infra::repo::snapshot_repo::get_asset_snapshots(connection, asset_id);
  if (!snapshots) return std::unexpected(std::move(snapshots.error()));
  return asset_xirr(**asset, *snapshots);
}

}  // namespace zantel_lib::service::analytics_service
