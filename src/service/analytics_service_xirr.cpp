// An asset's XIRR: the dated cash flows of its valuation history, solved for the annual rate.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "infra/repo/asset_repo.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/time/date.h"
#include "platform/xirr/xirr.h"
#include "service/analytics_service.h"

namespace zantel_lib::service::analytics_service {

namespace {

using platform::xirr::CashFlow;

// Changes of quantity and current values within this of zero make no flow.
constexpr double kFlowThreshold = 0.0001;
constexpr std::string_view kLogTarget = "zantel_lib::service::analytics_service";
constexpr std::string_view kValuationsSql =
    "SELECT snapshot_date, quantity, unit_price FROM asset_snapshots WHERE asset_id = ?1";

struct Valuation {
  platform::time::Date date;
  double quantity;
  double unit_price;
};

// A stored decimal read as a float through its text; an unreadable one counts as 0.
double number_or_zero(const infra::db::Row& row, int index) {
  auto text = row.get_text(index);
  if (!text) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() && end == text->data() + text->size() ? value : 0.0;
}

// Quantity changes at their unit price, in date order, then the current value held today.
std::optional<double> rate_of(const model::Asset& asset, std::vector<Valuation> valuations) {
  if (valuations.empty()) return std::nullopt;
  std::ranges::stable_sort(valuations, {}, &Valuation::date);

  std::vector<CashFlow> flows;
  double previous_quantity = 0;
  for (const auto& valuation : valuations) {
    const double change = valuation.quantity - previous_quantity;
    if (std::abs(change) > kFlowThreshold) flows.push_back({valuation.date, valuation.unit_price * -change});
    previous_quantity = valuation.quantity;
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
  auto asset = infra::repo::asset_repo::get_asset(connection, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  if (!*asset) return std::optional<double>();
  // Only the three columns the flows need, rather than whole valuation records.
  auto valuations = connection.query_rows(
      kValuationsSql, {asset_id.to_string()}, [](const infra::db::Row& row) -> platform::Result<Valuation> {
        auto date = row.get_text(0);
        if (!date) return std::unexpected(std::move(date.error()));
        auto day = platform::time::Date::parse(*date);
        if (!day) return std::unexpected(infra::db::invalid_query());
        return Valuation{*day, number_or_zero(row, 1), number_or_zero(row, 2)};
      });
  if (!valuations) return std::unexpected(std::move(valuations.error()));
  return rate_of(**asset, std::move(*valuations));
}

}  // namespace zantel_lib::service::analytics_service
