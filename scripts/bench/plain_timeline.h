// The wealth timeline and the net-worth history over it as a plain libsqlite3 program computes them, the
// baselines portfolio_bench and kronbel_baseline measure zantel against. Nothing of the product; a test
// checks its answer against zantel's on a small dataset.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "day_totals.h"
#include "plain_finance.h"
#include "plain_sqlite.h"

namespace plain {

struct TimelinePoint {
  std::string date;
  double total = 0;
};

// One point per valuation date: the sum of every asset's latest value (amount × rate, negative for a
// liability) up to that date; with `only`, of the assets of those row numbers alone.
std::vector<TimelinePoint> timeline(Db& db, const std::unordered_set<std::int64_t>* only = nullptr);

// The sums timeline() makes of the rows it reads, given the rows one by one: each row moves its day by its
// value less its asset's previous one, so that the points are running sums of the days. Apart from the
// reading so that the work after it can be timed alone.
struct NetWorthPoint {
  std::string date;
  double total_assets = 0, total_liabilities = 0, net_worth = 0;  // rounded to cents
};

// The assets' and the liabilities' timelines merged by date, each side's latest total carried: the first
// point of each month from `from` to `to` (days as "YYYY-MM-DD").
std::vector<NetWorthPoint> monthly_net_worth(Db& db, std::string_view from, std::string_view to);

class TimelineSums {
 public:
  // Every asset before any row: the bytes of its id, and whether the timeline takes it.
  void add_asset(std::string_view id, bool liability, bool taken);
  // False when the row came before its asset's previous one in date order: the sums are then wrong until
  // restart() and the rows again in date order.
  bool add_row(std::string_view asset_id, std::string_view date, std::string_view amount,
               std::string_view rate);
  void restart();
  std::vector<TimelinePoint> points() const;

 private:
  struct Asset {
    std::uint32_t id_at = 0, id_size = 0;  // the id's bytes in ids_
    bool liability = false, taken = false;
    double previous = 0;  // the value of the asset's row read last
    std::int64_t last_day = std::numeric_limits<std::int64_t>::min();
    // The rate read last and its number: an asset's rate seldom changes from row to row.
    std::string rate_text;
    double rate = 0;
  };
  Asset* find(std::string_view id);
  std::string_view id_of(const Asset& asset) const { return {ids_.data() + asset.id_at, asset.id_size}; }
  std::size_t probe_start(std::string_view id) const;

  // The assets by the bytes of their ids, in an open-addressed table over one buffer of the ids, made at
  // the first row.
  std::string ids_;
  std::vector<Asset> assets_;
  std::vector<std::uint32_t> slots_;  // an asset's index + 1, 0 for a free slot
  Asset* last_ = nullptr;             // one asset's rows often come together
  DayTotals days_;
  DayReader read_day_;
};

}  // namespace plain
