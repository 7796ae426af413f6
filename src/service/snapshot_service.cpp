#include "service/snapshot_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/asset.h"
#include "model/enums.h"

namespace zantel_lib::service::snapshot_service {

namespace {

using platform::Decimal;
using platform::Result;
using platform::uuid::Uuid;
namespace asset_repo = infra::repo::asset_repo;
namespace snapshot_repo = infra::repo::snapshot_repo;

// A change of quantity counts only above this; a previous quantity counts as held only above it too.
constexpr double kQuantityChange = 0.0001;
// An asset whose final quantity is at most this is emptied.
constexpr double kEmptied = 0.00001;

// Only the fields the walk derives, so a concurrent edit of name, category, tags and the like survives.
constexpr std::string_view kWritePosition =
    "UPDATE assets SET current_quantity = ?1, current_unit_price = ?2, current_market_value = ?3, status = "
    "?4, "
    "adjusted_cost_basis = ?5, last_snapshot_value = ?6, last_snapshot_time = ?7, latest_snapshot_time = ?8, "
    "realized_pnl = ?9, cumulative_invested = ?10, cumulative_withdrawn = ?11 WHERE id = ?12";

struct Position {
  double quantity = 0;
  double unit_price = 0;
  double market_value = 0;
  double cost_basis = 0;
  double realized_pnl = 0;
  double invested = 0;
  double withdrawn = 0;
  std::optional<double> last_snapshot_value;
  std::optional<std::string> last_snapshot_time;
  std::optional<std::string> latest_snapshot_time;
};

// `snapshots` oldest first.
Position walk(const std::vector<model::AssetSnapshot>& snapshots) {
  Position pos;
  double prev_q = 0;
  double prev_value = 0;
  std::optional<platform::time::Date> prev_date;
  for (const auto& snapshot : snapshots) {
    const double q = snapshot.quantity.to_double();
    const double p = snapshot.unit_price.to_double();
    const double value = q * p;
    if (!prev_date) {
      pos.cost_basis = value;
      pos.invested = value;
    } else {
      if (snapshot.snapshot_date > *prev_date) {
        pos.last_snapshot_value = prev_value;
        pos.last_snapshot_time = prev_date->to_string();
      }
      const double dq = q - prev_q;
      if (std::fabs(dq) > kQuantityChange) {
        if (dq > 0) {
          pos.cost_basis += dq * p;
          pos.invested += dq * p;
        } else if (prev_q > kQuantityChange) {
          pos.withdrawn += -dq * p;
          pos.realized_pnl += -dq * p + (dq / prev_q) * pos.cost_basis;
          pos.cost_basis *= q / prev_q;
        } else {
          pos.cost_basis = 0;
        }
      }
    }
    pos.quantity = q;
    pos.unit_price = p;
    pos.market_value = value;
    pos.latest_snapshot_time = snapshot.snapshot_date.to_string();
    prev_q = q;
    prev_value = value;
    prev_date = snapshot.snapshot_date;
  }
  return pos;
}

model::AssetStatus derived_status(model::AssetStatus before, double final_quantity) {
  if (before == model::AssetStatus::Hidden) return before;
  return final_quantity <= kEmptied ? model::AssetStatus::Archived : model::AssetStatus::Active;
}

Result<void> write_position(infra::db::Connection& connection, const Uuid& asset_id, const Position& pos,
                            model::AssetStatus status) {
  const std::string id = asset_id.to_string();
  auto written = connection.execute(
      kWritePosition, {pos.quantity, pos.unit_price, pos.market_value, model::to_db_text(status),
                       pos.cost_basis, pos.last_snapshot_value, pos.last_snapshot_time,
                       pos.latest_snapshot_time, pos.realized_pnl, pos.invested, pos.withdrawn, id});
  if (!written) return std::unexpected(std::move(written.error()).context("Failed to update asset"));
  return {};
}

}  // namespace

Result<Decimal> compute_amount(const Decimal& quantity, const Decimal& unit_price) {
  return platform::with_context(quantity.checked_mul(unit_price),
                                fmt::format("Invalid amount: {} × {} is beyond the decimal range",
                                            quantity.to_string(), unit_price.to_string()));
}

Result<Valuation> parse_valuation(const model::UpsertSnapshotInput& input) {
  auto fault = [](std::string_view field, const platform::Error& error) {
    return platform::fail(fmt::format("Invalid {}: {}", field, error.message()));
  };
  auto asset_id = Uuid::parse(input.asset_id);
  if (!asset_id) return fault("asset_id", asset_id.error());
  auto date = platform::time::Date::parse(input.snapshot_date);
  if (!date) return fault("date", date.error());
  auto quantity = Decimal::parse(input.quantity);
  if (!quantity) return fault("quantity", quantity.error());
  auto unit_price = Decimal::parse(input.unit_price);
  if (!unit_price) return fault("unit_price", unit_price.error());
  auto rate = Decimal::parse(input.exchange_rate);
  if (!rate) return fault("exchange_rate", rate.error());
  // Checked here too, so a batch of valuations fails before any of them is written.
  if (auto amount = compute_amount(*quantity, *unit_price); !amount) return std::unexpected(amount.error());
  return Valuation{*asset_id, *date, *quantity, *unit_price, input.currency, *rate, input.note};
}

Result<model::AssetSnapshot> to_record(const Valuation& v) {
  auto amount = compute_amount(v.quantity, v.unit_price);
  if (!amount) return std::unexpected(std::move(amount.error()));
  return model::AssetSnapshot{Uuid::new_v4(),
                              v.asset_id,
                              v.snapshot_date,
                              v.quantity,
                              v.unit_price,
                              *amount,
                              v.currency,
                              v.exchange_rate,
                              v.note,
                              "",
                              ""};
}

Result<model::AssetSnapshot> store_valuation(infra::db::Connection& connection, const Valuation& v) {
  auto record = to_record(v);
  if (!record) return record;
  if (auto stored = snapshot_repo::upsert_asset_snapshot(connection, *record); !stored)
    return std::unexpected(std::move(stored.error()));
  return record;
}

Result<model::AssetSnapshot> upsert_snapshot(infra::db::Connection& connection, const Uuid& asset_id,
                                             const platform::time::Date& snapshot_date,
                                             const Decimal& quantity, const Decimal& unit_price,
                                             std::string currency, const Decimal& exchange_rate,
                                             std::optional<std::string> note) {
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return std::unexpected(std::move(scope.error()));
  auto record = store_valuation(connection, Valuation{asset_id, snapshot_date, quantity, unit_price,
                                                      std::move(currency), exchange_rate, std::move(note)});
  if (!record) return record;
  if (auto recomputed = recompute_asset_position(connection, asset_id); !recomputed)
    return std::unexpected(std::move(recomputed.error()));
  auto read_back = snapshot_repo::get_asset_snapshot_by_date(connection, asset_id, snapshot_date);
  if (!read_back) return std::unexpected(std::move(read_back.error()));
  if (auto committed = scope->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return read_back->has_value() ? std::move(**read_back) : std::move(*record);
}

Result<void> recompute_asset_position(infra::db::Connection& connection, const Uuid& asset_id) {
  // One scope over the reads and the write, so the position matches the valuations it was derived from.
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return std::unexpected(std::move(scope.error()));
  auto asset = asset_repo::get_asset(connection, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  if (!*asset) return scope->commit();

  auto snapshots = snapshot_repo::get_asset_snapshots(connection, asset_id);
  if (!snapshots) return std::unexpected(std::move(snapshots.error()));
  std::stable_sort(snapshots->begin(), snapshots->end(),
                   [](const auto& a, const auto& b) { return a.snapshot_date < b.snapshot_date; });
  const Position pos = walk(*snapshots);
  if (auto written =
          write_position(connection, asset_id, pos, derived_status((*asset)->status, pos.quantity));
      !written)
    return written;
  return scope->commit();
}

}  // namespace zantel_lib::service::snapshot_service
