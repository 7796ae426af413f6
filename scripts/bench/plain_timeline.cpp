#include "plain_timeline.h"

#include <functional>

#include "plain_finance.h"

namespace plain {

void TimelineSums::add_asset(std::string_view id, bool liability, bool taken) {
  Asset& asset = assets_.emplace_back();
  asset.id_at = static_cast<std::uint32_t>(ids_.size());
  asset.id_size = static_cast<std::uint32_t>(id.size());
  asset.liability = liability;
  asset.taken = taken;
  ids_.append(id);
  slots_.clear();  // made again at the next row
  last_ = nullptr;
}

std::size_t TimelineSums::probe_start(std::string_view id) const {
  return std::hash<std::string_view>{}(id) & (slots_.size() - 1);
}

TimelineSums::Asset* TimelineSums::find(std::string_view id) {
  if (last_ != nullptr && id_of(*last_) == id) return last_;
  if (slots_.empty()) {
    std::size_t capacity = 16;
    while (capacity < 2 * assets_.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    for (std::uint32_t i = 0; i < assets_.size(); ++i) {
      std::size_t at = probe_start(id_of(assets_[i]));
      while (slots_[at] != 0) at = (at + 1) & (capacity - 1);
      slots_[at] = i + 1;
    }
  }
  for (std::size_t at = probe_start(id); slots_[at] != 0; at = (at + 1) & (slots_.size() - 1)) {
    Asset& asset = assets_[slots_[at] - 1];
    if (id_of(asset) == id) return last_ = &asset;
  }
  return nullptr;
}

bool TimelineSums::add_row(std::string_view asset_id, std::string_view date, std::string_view amount,
                           std::string_view rate) {
  Asset* asset = find(asset_id);
  if (asset == nullptr || !asset->taken) return true;
  const auto day = read_day_(date);
  if (!day) return true;
  if (*day < asset->last_day) return false;
  if (rate != asset->rate_text) {
    asset->rate_text = rate;
    asset->rate = number(rate);
  }
  double value = number(amount) * asset->rate;
  if (asset->liability) value = -value;
  days_.add(*day, value - asset->previous);
  asset->previous = value;
  asset->last_day = *day;
  return true;
}

void TimelineSums::restart() {
  days_.clear();
  for (Asset& asset : assets_) {
    asset.previous = 0;
    asset.last_day = std::numeric_limits<std::int64_t>::min();
  }
}

std::vector<TimelinePoint> TimelineSums::points() const {
  std::vector<TimelinePoint> points;
  double running = 0;
  days_.each([&](std::int64_t day, double change) {
    running += change;
    points.push_back({text_of(day), running});
  });
  return points;
}

namespace {

// The valuations' rows of the statement into the sums; false as soon as one comes out of date order.
bool add_rows(Stmt& rows, TimelineSums& sums) {
  while (rows.step())
    if (!sums.add_row(rows.view(0), rows.view(1), rows.view(2), rows.view(3))) return false;
  return true;
}

}  // namespace

std::vector<TimelinePoint> timeline(Db& db, const std::unordered_set<std::int64_t>* only) {
  db.exec("BEGIN DEFERRED");
  TimelineSums sums;
  {
    Stmt s(db, "SELECT rowid, id, nature FROM assets");
    while (s.step())
      if (!s.is_null(1))
        sums.add_asset(s.view(1), s.view(2) == "liability", !only || only->contains(s.integer_at(0)));
  }
  // In the order stored, which keeps each asset's rows in date order when they were written in it; else
  // again in the order of the (asset_id, snapshot_date) key.
  {
    Stmt stored(db, "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots");
    if (!add_rows(stored, sums)) {
      sums.restart();
      Stmt ordered(db,
                   "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots ORDER BY "
                   "asset_id, snapshot_date");
      add_rows(ordered, sums);
    }
  }
  db.exec("COMMIT");
  return sums.points();
}

}  // namespace plain
