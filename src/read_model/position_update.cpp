#include "read_model/position_update.h"

#include <algorithm>
#include <optional>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/asset.h"
#include "model/holding_rules.h"
#include "model/position_walk.h"

namespace zantel_lib::read_model {

namespace {

namespace asset_repo = infra::repo::asset_repo;
namespace snapshot_repo = infra::repo::snapshot_repo;
using platform::Result;
using platform::uuid::Uuid;
using Walk = model::PositionWalk<platform::time::Date>;

model::AssetStatus derived_status(model::AssetStatus before, double final_quantity, StatusRule rule) {
  if (rule == StatusRule::keep || before == model::AssetStatus::Hidden) return before;
  return model::is_emptied(final_quantity) ? model::AssetStatus::Archived : model::AssetStatus::Active;
}

// The asset's valuations replayed oldest first. They come in the order of their date texts, which is the
// calendar's for every date written in the everyday form; only when a date does not follow the one
// before (a date of another form) are they read again and sorted, newest text first, then stably by date.
Result<Walk> position_walk(infra::db::Connection& connection, const Uuid& asset_id) {
  Walk walk;
  std::optional<platform::time::Date> last;
  bool in_order = true;
  auto read = snapshot_repo::for_each_valuation_point(connection, asset_id, [&](const auto& point) {
    in_order = in_order && (!last || *last < point.date);
    last = point.date;
    if (in_order) walk.add(point.date, point.quantity, point.unit_price);
  });
  if (!read) return fwd(read);
  if (in_order) return walk;
  auto points = snapshot_repo::get_asset_valuation_points(connection, asset_id);
  if (!points) return fwd(points);
  std::reverse(points->begin(), points->end());
  std::stable_sort(points->begin(), points->end(),
                   [](const auto& a, const auto& b) { return a.date < b.date; });
  walk = Walk();
  for (const auto& point : *points) walk.add(point.date, point.quantity, point.unit_price);
  return walk;
}

}  // namespace

Result<void> recompute_asset_position(infra::db::Connection& connection, const Uuid& asset_id,
                                      StatusRule rule) {
  // One scope over the reads and the write, so the position matches the valuations it was derived from.
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  auto status = asset_repo::get_asset_status(connection, asset_id);
  if (!status) return fwd(status);
  if (!*status) return scope->commit();

  auto walk = position_walk(connection, asset_id);
  if (!walk) return fwd(walk);
  const auto& pos = walk->position();
  if (auto written = asset_repo::update_asset_position(connection, asset_id, pos,
                                                       derived_status(**status, pos.quantity, rule));
      !written)
    return written;
  return scope->commit();
}

}  // namespace zantel_lib::read_model
