/*
 * Summarises asset rows by nature, liquidity, risk and currency, without touching the database.
 * The rows are collected into Buckets of count and unrounded sum, all measured by
 * allocation_value, and rounding waits until groups_of or cell turns a Bucket into a result. The
 * two matrices have fixed cells, whereas the summary lists only the tags that occur.
 */
#include "service/mcp/db/portfolio_analysis.h"

#include <algorithm>
#include <compare>
#include <map>
#include <string>
#include <vector>

#include "service/mcp/db/rounding.h"

namespace zantel_lib::service::mcp::db {
namespace {

struct Bucket {
  std::uint64_t count = 0;
  double sum = 0;
};

// Groups keyed by text, highest total first; `Group` is one of the summary's group records.
template <class Group>
std::vector<Group> groups_of(const std::map<std::string, Bucket>& table) {
  std::vector<Group> out;
  for (const auto& [key, bucket] : table) out.push_back(Group{key, bucket.count, round2(bucket.sum)});
  // The map yields keys in ascending order and the sort is stable, so groups with equal rounded
  // totals stay in key order. strong_order ranks every double, NaN included, which keeps the
  // comparison valid for the sort.
  std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
    return std::strong_order(a.total_value, b.total_value) == std::strong_ordering::greater;
  });
  return out;
}

// Adds up both natures, so the matrix shares are measured against all rows and not against net
// worth.
double total_of(std::span<const model::AssetRow> assets) {
  double total = 0;
  for (const auto& row : assets) total += allocation_value(row);
  return total;
}

model::MatrixCell cell(const Bucket& bucket, double total) {
  const double value = round2(bucket.sum);
  // The guard gives a share of 0 for an empty portfolio and avoids dividing by a total of zero.
  return {bucket.count, value, total > 0 ? percent2(value, total) : 0};
}

void add(Bucket& bucket, double value) {
  bucket.count += 1;
  bucket.sum += value;
}

}  // namespace

// Only the exact text "Asset" counts towards the assets; every other nature goes to the
// liabilities.
model::PortfolioSummary compute_portfolio_summary(std::span<const model::AssetRow> assets) {
  std::map<std::string, Bucket> by_nature, by_liquidity, by_risk, by_currency;
  double assets_sum = 0;
  double liabilities_sum = 0;
  // Points into the caller's rows, so the text is copied once at the end and not at each newer
  // time. It stays null when no row has a time.
  const std::string* latest = nullptr;
  for (const auto& row : assets) {
    const double value = allocation_value(row);
    (row.nature == "Asset" ? assets_sum : liabilities_sum) += value;
    add(by_nature[row.nature], value);
    add(by_liquidity[row.liquidity], value);
    add(by_risk[row.risk], value);
    add(by_currency[row.currency], value);
    if (row.latest_snapshot_time && (latest == nullptr || *row.latest_snapshot_time > *latest))
      latest = &*row.latest_snapshot_time;
  }
  model::PortfolioSummary out;
  out.total_assets = round2(assets_sum);
  out.total_liabilities = round2(liabilities_sum);
  out.net_worth = round2(assets_sum - liabilities_sum);
  out.by_nature = groups_of<model::NatureGroup>(by_nature);
  out.by_liquidity = groups_of<model::LiquidityGroup>(by_liquidity);
  out.by_risk = groups_of<model::RiskGroup>(by_risk);
  out.by_currency = groups_of<model::CurrencyGroup>(by_currency);
  if (latest != nullptr) out.latest_snapshot_time = *latest;
  return out;
}

model::RiskMatrix compute_risk_matrix(std::span<const model::AssetRow> assets) {
  Bucket low, medium, high;
  for (const auto& row : assets) {
    // Any text other than Low or High lands in medium, so each row is counted exactly once and the
    // three counts add up to the number of rows.
    add(row.risk == "Low" ? low : row.risk == "High" ? high : medium, allocation_value(row));
  }
  const double total = total_of(assets);
  return {cell(low, total), cell(medium, total), cell(high, total)};
}

model::LiquidityMatrix compute_liquidity_matrix(std::span<const model::AssetRow> assets) {
  Bucket very_high, high, medium, low;
  for (const auto& row : assets) {
    // Medium is the catch-all here too, tested last although its cell comes third in the result.
    Bucket& bucket = row.liquidity == "VeryHigh" ? very_high
                     : row.liquidity == "High"   ? high
                     : row.liquidity == "Low"    ? low
                                                 : medium;
    add(bucket, allocation_value(row));
  }
  const double total = total_of(assets);
  return {cell(very_high, total), cell(high, total), cell(medium, total), cell(low, total)};
}

}  // namespace zantel_lib::service::mcp::db
