/*
 * Computes running wealth totals from valuation rows read as text through plain SQLite statements.
 * One read feeds one or more TimelineSums: assets first, then valuations, each row adding to its
 * day only its difference from the asset's previous value, so the rows of one asset must come in
 * date order. A row out of order stops the pass, and the sums are cleared and filled again from a
 * sorted query. Summing the days then gives the points, which the monthly history merges from two
 * such sums.
 */
#include "plain_timeline.h"

#include <array>
#include <cmath>
#include <functional>
#include <span>

#include "plain_finance.h"

namespace plain {

// Ids are kept as offsets into the shared buffer because appending may move it. For the same
// reason last_ is dropped: growing assets_ may move the asset it points to.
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

// The mask stands for a modulo only because the table's size is a power of two; the table must be
// filled before this is called.
std::size_t TimelineSums::probe_start(std::string_view id) const {
  return std::hash<std::string_view>{}(id) & (slots_.size() - 1);
}

TimelineSums::Asset* TimelineSums::find(std::string_view id) {
  if (last_ != nullptr && id_of(*last_) == id) return last_;
  if (slots_.empty()) {
    // Doubling from 16 to at least twice the asset count keeps the size a power of two and leaves
    // free slots, which end every probe: 200 assets get 512 slots.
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
  // Rows of unknown or untaken assets, and those whose date can't be read, are skipped as
  // successes; false is kept for wrong order alone.
  if (asset == nullptr || !asset->taken) return true;
  const auto day = read_day_(date);
  if (!day) return true;
  // An equal day passes: its change adds to the first one's, so the later value stands.
  if (*day < asset->last_day) return false;
  if (rate != asset->rate_text) {
    asset->rate_text = rate;
    asset->rate = number(rate);
  }
  double value = number(amount) * asset->rate;
  if (asset->liability) value = -value;
  // With values 710 and then 720, the first day gets +710 and the second +10.
  days_.add(*day, value - asset->previous);
  asset->previous = value;
  asset->last_day = *day;
  return true;
}

// Assets, id table and cached rates stay, as they don't depend on the order of rows.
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
  // The running sum is right only when the days are visited in ascending order.
  days_.each([&](std::int64_t day, double change) {
    running += change;
    points.push_back({text_of(day), running});
  });
  return points;
}

namespace {

// The valuations' rows of the statement into each of the sums; false as soon as one comes out of date
// order.
bool add_rows(Stmt& rows, std::span<TimelineSums> sums) {
  while (rows.step()) {
    for (TimelineSums& one : sums)
      if (!one.add_row(rows.view(0), rows.view(1), rows.view(2), rows.view(3))) return false;
  }
  return true;
}

// Every asset and valuation into the sums, in one read: `taker(rowid, liability)` gives the index of the
// sums that take an asset, or any other number for none.
template <class Taker>
void read_into(Db& db, std::span<TimelineSums> sums, Taker&& taker) {
  // One transaction lets the asset and valuation reads see the same state of the database; the
  // inner blocks finalize the statements before the commit.
  db.exec("BEGIN DEFERRED");
  {
    Stmt s(db, "SELECT rowid, id, nature FROM assets");
    while (s.step()) {
      if (s.is_null(1)) continue;  // joins no valuation
      const bool liability = s.view(2) == "liability";
      const std::size_t taken = taker(s.integer_at(0), liability);
      // Each of the sums learns of every asset, but at most one takes it; the others find it and
      // skip its rows.
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i].add_asset(s.view(1), liability, i == taken);
    }
  }
  // In the order stored, which keeps each asset's rows in date order when they were written in it; else
  // again in the order of the (asset_id, snapshot_date) key.
  {
    Stmt stored(db, "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots");
    if (!add_rows(stored, sums)) {
      // The failed pass has already added rows, which would count twice without this.
      for (TimelineSums& one : sums) one.restart();
      Stmt ordered(db,
                   "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots ORDER BY "
                   "asset_id, snapshot_date");
      add_rows(ordered, sums);
    }
  }
  db.exec("COMMIT");
}

double round2(double x) {
  return std::round(x * 100.0) / 100.0;
}

}  // namespace

std::vector<TimelinePoint> timeline(Db& db, const std::unordered_set<std::int64_t>* only) {
  TimelineSums sums;
  // With a single sums, index 0 takes the asset and 1 is past the end, so takes it nowhere.
  read_into(db, std::span(&sums, 1),
            [&](std::int64_t rowid, bool) { return !only || only->contains(rowid) ? 0 : 1; });
  return sums.points();
}

std::vector<NetWorthPoint> monthly_net_worth(Db& db, std::string_view from, std::string_view to) {
  std::array<TimelineSums, 2> sides;  // the assets', the liabilities' (negative)
  read_into(db, sides, [](std::int64_t, bool liability) { return liability ? 1 : 0; });
  const auto owned = sides[0].points(), owed = sides[1].points();
  std::vector<NetWorthPoint> out;
  double assets = 0, liabilities = 0;
  for (std::size_t a = 0, l = 0; a < owned.size() || l < owed.size();) {
    // On equal dates both sides advance together, so a date gives one step with both totals
    // current. An exhausted side keeps its last total.
    const bool take_asset = a < owned.size() && (l == owed.size() || owned[a].date <= owed[l].date);
    const bool take_liability = l < owed.size() && (a == owned.size() || owed[l].date <= owned[a].date);
    const std::string& date = take_asset ? owned[a].date : owed[l].date;
    if (take_asset) assets = owned[a].total;
    // Liabilities were summed as negative values; the sign is turned so that they are reported
    // positive and subtracted below.
    if (take_liability) liabilities = -owed[l].total;
    const bool in_range = date >= from && date <= to;
    // Totals are carried through dates before `from` too, so the first point reported already
    // holds the earlier wealth.
    const bool new_month =
        out.empty() || std::string_view(out.back().date).substr(0, 7) != std::string_view(date).substr(0, 7);
    // Net worth is rounded from the unrounded totals, so it can differ by a cent from the rounded
    // columns: 10.004 and 5.006 give 10.00, 5.01 and 5.00.
    if (in_range && new_month)
      out.push_back({date, round2(assets), round2(liabilities), round2(assets - liabilities)});
    a += take_asset;
    l += take_liability;
  }
  return out;
}

}  // namespace plain
