// The replay of one asset's valuations, oldest first, into the position they imply: the latest
// quantity, price and value, the average-cost basis (a buy adds at its price, a sale keeps the basis in
// proportion to what remains), realized gains, money put in and taken out, and the value and date of the
// last valuation before the latest date. Pure; any thread. `Day` is any date form ordered by `>`.
#pragma once

#include <optional>

#include "model/holding_rules.h"
#include "platform/decimal/float_text.h"

namespace zantel_lib::model {

template <class Day>
struct Position {
  double quantity = 0;
  double unit_price = 0;
  double market_value = 0;
  double cost_basis = 0;
  double realized_pnl = 0;
  double invested = 0;
  double withdrawn = 0;
  std::optional<double> last_snapshot_value;
  std::optional<Day> last_snapshot_time;
  std::optional<Day> latest_snapshot_time;
};

template <class Day>
class PositionWalk {
 public:
  void add(const Day& date, double quantity, double unit_price);
  const Position<Day>& position() const { return pos_; }

 private:
  Position<Day> pos_;
  double previous_quantity_ = 0;
  double previous_value_ = 0;
  std::optional<Day> previous_date_;
};

template <class Day>
void PositionWalk<Day>::add(const Day& date, double quantity, double unit_price) {
  // As the valuation's amount is, so that a value ending in a half cent rounds as its decimal does.
  const double value = platform::exact_product(quantity, unit_price);
  if (!previous_date_) {
    pos_.cost_basis = value;
    pos_.invested = value;
  } else {
    if (date > *previous_date_) {
      pos_.last_snapshot_value = previous_value_;
      pos_.last_snapshot_time = previous_date_;
    }
    const double change = quantity - previous_quantity_;
    if (beyond_quantity_threshold(change)) {
      if (change > 0) {
        pos_.cost_basis += change * unit_price;
        pos_.invested += change * unit_price;
      } else if (previous_quantity_ > kQuantityThreshold) {
        pos_.withdrawn += -change * unit_price;
        pos_.realized_pnl += -change * unit_price + (change / previous_quantity_) * pos_.cost_basis;
        pos_.cost_basis *= quantity / previous_quantity_;
      } else {
        pos_.cost_basis = 0;
      }
    }
  }
  pos_.quantity = quantity;
  pos_.unit_price = unit_price;
  pos_.market_value = value;
  pos_.latest_snapshot_time = date;
  previous_quantity_ = quantity;
  previous_value_ = value;
  previous_date_ = date;
}

}  // namespace zantel_lib::model
