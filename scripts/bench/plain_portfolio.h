// The portfolio's reads and writes as a plain libsqlite3 program computes them, the baselines that
// portfolio_bench measures zantel against: the overview's totals and per-asset figures with each
// institution's sparkline, and the positions after a write of valuations.
// Each reads what its answer needs once, with prepared statements, in doubles. Nothing of the product;
// a test checks each answer against zantel's on a small dataset.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plain_sqlite.h"

namespace plain {

struct Holding {
  std::string id;
  double base_market_value = 0;  // rounded to cents
  std::optional<double> xirr;    // rounded to four places
  std::string latest_snapshot_date;
};

struct SparklinePoint {
  std::string date;
  double net_worth = 0;  // rounded to cents
};

struct Overview {
  double total_assets = 0, total_liabilities = 0, net_worth = 0, overall_xirr = 0;
  std::vector<Holding> holdings;                                  // highest base value first
  std::map<std::string, std::vector<SparklinePoint>> sparklines;  // by institution id
};

// Every asset with its newest valuation and XIRR, the active ones' totals, and each institution's net
// worth on the last valuation day of each week of the last 90 days (valuations of the last 180 count).
Overview overview(Db& db);

// A valuation to store, its texts ready (the amount is quantity × unit price).
struct Valuation {
  std::string id, asset_id, date, quantity, unit_price, amount, currency, exchange_rate;
};

// An asset's position from its history, given its valuations in date order.
class PositionSums {
 public:
  void add(std::string_view date, double quantity, double unit_price);

  double quantity = 0, unit_price = 0, value = 0, basis = 0, realized = 0, invested = 0, withdrawn = 0;
  std::optional<double> last_value;
  std::string last_time, latest_time;  // empty for none

 private:
  double previous_quantity_ = 0, previous_value_ = 0;
  bool first_ = true;
};

// Recomputes an asset's position from its whole history in date order and writes it back with its status
// (archived when emptied, active when holding, hidden kept); an unknown asset is passed over.
class PositionWriter {
 public:
  explicit PositionWriter(Db& db);
  void recompute(std::string_view asset_id);
  // Writes a computed position back; `hidden` keeps that status.
  void store(std::string_view asset_id, bool hidden, const PositionSums& sums);

 private:
  Stmt status_, history_, update_;
};

// Stores the valuations and recomputes each touched asset's position from its whole history, in one
// transaction.
void write_valuations(Db& db, const std::vector<Valuation>& valuations);

struct Position {
  std::string id, status;
  double quantity = 0, unit_price = 0, market_value = 0, cost_basis = 0, realized_pnl = 0, invested = 0,
         withdrawn = 0;
  std::optional<double> last_snapshot_value;
  std::string last_snapshot_time, latest_snapshot_time;  // empty for none
};

// Every asset's stored position, by id (for the answer checks; not measured).
std::vector<Position> read_positions(Db& db);

}  // namespace plain
