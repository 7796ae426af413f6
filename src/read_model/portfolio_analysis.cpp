#include "read_model/portfolio_analysis.h"

#include <algorithm>
#include <compare>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/decimal/float_text_sum.h"
#include "read_model/rounding.h"

namespace zantel_lib::read_model {
namespace {

// Sums of values shown in cents are taken exactly, as the values' texts, so that three holdings of 1.005
// total 3.02 as the wealth timeline's decimal sum does.
struct Bucket {
  std::uint64_t count = 0;
  platform::FloatTextSum sum;
};

// The buckets of one grouping, keyed by the rows' own texts (which outlive it). A level takes a handful
// of texts and a portfolio a few currencies, so a key is found by a linear search.
class Groups {
 public:
  Bucket& operator[](std::string_view key) {
    for (auto& [text, bucket] : entries_) {
      if (text == key) return bucket;
    }
    return entries_.emplace_back(key, Bucket{}).second;
  }

  // Highest total first, equal totals in ascending order of their key; `Group` is one of the summary's
  // group records.
  template <class Group>
  std::vector<Group> sorted() {
    std::sort(entries_.begin(), entries_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Group> out;
    out.reserve(entries_.size());
    for (const auto& [key, bucket] : entries_)
      out.push_back(Group{std::string(key), bucket.count, round2(bucket.sum.value())});
    std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
      return std::strong_order(a.total_value, b.total_value) == std::strong_ordering::greater;
    });
    return out;
  }

 private:
  std::vector<std::pair<std::string_view, Bucket>> entries_;
};

double total_of(std::span<const model::AssetRow> assets) {
  platform::FloatTextSum total;
  for (const auto& row : assets) total.add(allocation_value(row));
  return total.value();
}

model::MatrixCell cell(const Bucket& bucket, double total) {
  const double value = round2(bucket.sum.value());
  return {bucket.count, value, total > 0 ? percent2(value, total) : 0};
}

// `value` is a double or a term already read.
template <class Value>
void add(Bucket& bucket, const Value& value) {
  bucket.count += 1;
  bucket.sum.add(value);
}

}  // namespace

model::PortfolioSummary compute_portfolio_summary(std::span<const model::AssetRow> assets) {
  Groups by_nature, by_liquidity, by_risk, by_currency;
  platform::FloatTextSum assets_sum, liabilities_sum, net_worth;
  const std::string_view* latest = nullptr;
  for (const auto& row : assets) {
    const double value = allocation_value(row);
    // The value's text is read once for every sum it goes into; a liability's negation is a text of
    // its own.
    const platform::FloatTextSum::Term term(value);
    const bool asset = row.nature == "Asset";
    (asset ? assets_sum : liabilities_sum).add(term);
    asset ? net_worth.add(term) : net_worth.add(-value);
    add(by_nature[row.nature], term);
    add(by_liquidity[row.liquidity], term);
    add(by_risk[row.risk], term);
    add(by_currency[row.currency], term);
    if (row.latest_snapshot_time && (latest == nullptr || *row.latest_snapshot_time > *latest))
      latest = &*row.latest_snapshot_time;
  }
  model::PortfolioSummary out;
  out.total_assets = round2(assets_sum.value());
  out.total_liabilities = round2(liabilities_sum.value());
  out.net_worth = round2(net_worth.value());
  out.by_nature = by_nature.sorted<model::NatureGroup>();
  out.by_liquidity = by_liquidity.sorted<model::LiquidityGroup>();
  out.by_risk = by_risk.sorted<model::RiskGroup>();
  out.by_currency = by_currency.sorted<model::CurrencyGroup>();
  if (latest != nullptr) out.latest_snapshot_time = *latest;
  return out;
}

model::RiskMatrix compute_risk_matrix(std::span<const model::AssetRow> assets) {
  Bucket low, medium, high;
  for (const auto& row : assets) {
    add(row.risk == "Low" ? low : row.risk == "High" ? high : medium, allocation_value(row));
  }
  const double total = total_of(assets);
  return {cell(low, total), cell(medium, total), cell(high, total)};
}

model::LiquidityMatrix compute_liquidity_matrix(std::span<const model::AssetRow> assets) {
  Bucket very_high, high, medium, low;
  for (const auto& row : assets) {
    Bucket& bucket = row.liquidity == "VeryHigh" ? very_high
                     : row.liquidity == "High"   ? high
                     : row.liquidity == "Low"    ? low
                                                 : medium;
    add(bucket, allocation_value(row));
  }
  const double total = total_of(assets);
  return {cell(very_high, total), cell(high, total), cell(medium, total), cell(low, total)};
}

}  // namespace zantel_lib::read_model
