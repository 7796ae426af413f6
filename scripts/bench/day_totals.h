// Changes of a total by day, over a range of days that grows as rows come: the baselines' counting sort
// by day, one slot a day from the first to the last, so that no row is stored or compared.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plain {

class DayTotals {
 public:
  void add(std::int64_t day, double change) {
    if (seen_.empty()) {
      first_ = day;
    } else if (day < first_) {
      // Grown by at least its size, so that days coming in falling order cost no more than rising ones.
      const auto more = std::max(static_cast<std::size_t>(first_ - day), seen_.size());
      change_.insert(change_.begin(), more, 0);
      seen_.insert(seen_.begin(), more, false);
      first_ -= static_cast<std::int64_t>(more);
    }
    const auto at = static_cast<std::size_t>(day - first_);
    if (at >= seen_.size()) {
      change_.resize(at + 1, 0);
      seen_.resize(at + 1, false);
    }
    change_[at] += change;
    seen_[at] = true;
  }
  void clear() {
    change_.clear();
    seen_.clear();
  }
  // f(day, summed change) for each day that had a row, in order.
  template <class F>
  void each(F&& f) const {
    for (std::size_t i = 0; i < seen_.size(); ++i)
      if (seen_[i]) f(first_ + static_cast<std::int64_t>(i), change_[i]);
  }

 private:
  std::int64_t first_ = 0;
  std::vector<double> change_;
  std::vector<char> seen_;
};

}  // namespace plain
