#include "service/portfolio.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "infra/db/transaction.h"
#include "platform/decimal/float_text_sum.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/base_values.h"
#include "read_model/portfolio_analysis.h"
#include "read_model/rounding.h"
#include "read_model/row_mapping.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::service::portfolio {

namespace {

using infra::db::Connection;
using model::AssetRow;
using platform::Result;
using platform::time::Date;

constexpr std::int64_t kSparklineWindowDays = 180;
constexpr std::int64_t kSparklineDays = 90;

bool is_active(const AssetRow& a) {
  return read_model::parse_status(a.status) == model::AssetStatus::Active;
}
double signed_value(const AssetRow& a) {
  const double value = read_model::allocation_value(a);
  return model::is_liability(read_model::parse_nature(a.nature)) ? -value : value;
}

// XIRRs weighted by the magnitude of each asset's base cost basis: one sum, read over two weights. A card
// divides by every asset's weight (an asset without an XIRR still weighs); the portfolio's figure by the
// weight of the assets that have one.
class WeightedXirr {
 public:
  void add(const AssetRow& asset, const platform::text::TextMap<std::optional<double>>& rates) {
    const double weight = std::abs(asset.adjusted_cost_basis_base);
    every_weight_ += weight;
    if (const auto rate = rates.find(asset.id); rate != rates.end() && rate->second) {
      weighted_ += *rate->second * weight;
      rated_weight_ += weight;
    }
  }
  double every_weight() const { return every_weight_; }
  // None without weight.
  std::optional<double> over_every_weight() const {
    if (every_weight_ > 0) return read_model::round4(weighted_ / every_weight_);
    return std::nullopt;
  }
  // 0 without weight.
  double over_rated_weight() const {
    return rated_weight_ > 0 ? read_model::round4(weighted_ / rated_weight_) : 0;
  }

 private:
  double weighted_ = 0;
  double every_weight_ = 0;
  double rated_weight_ = 0;
};

struct Sparklines {
  std::unordered_map<std::string, std::vector<model::SparklinePoint>> by_institution;
};

// The date texts of the window's valuations, each kept once: a window has a few hundred dates against
// hundreds of thousands of valuations.
class WindowDates {
 public:
  std::uint32_t intern(std::string_view text) {
    // An asset's rows come in date order, mostly on the dates the asset before met in the same order:
    // the date after the one last found is tried before the map.
    if (next_ < texts_.size() && texts_[next_] == text) return static_cast<std::uint32_t>(next_++);
    auto found = index_.find(text);
    if (found == index_.end()) {
      found = index_.emplace(std::string(text), static_cast<std::uint32_t>(texts_.size())).first;
      texts_.push_back(found->first);
    }
    next_ = found->second + std::size_t{1};
    return found->second;
  }
  // Each date's place among the dates in text order, by its index, and the texts in that order.
  std::pair<std::vector<std::uint32_t>, std::vector<std::string_view>> ordered() const {
    std::vector<std::string_view> sorted = texts_;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> rank(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i)
      rank[i] = static_cast<std::uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), texts_[i]) -
                                           sorted.begin());
    return {std::move(rank), std::move(sorted)};
  }

 private:
  platform::text::TextMap<std::uint32_t> index_;
  std::vector<std::string_view> texts_;  // by index, viewing the map's keys
  std::size_t next_ = 0;
};

// A valuation of the sparkline window, as an asset's walk met it.
struct WindowRow {
  std::uint32_t date;   // WindowDates' index, then its place in date order
  std::uint32_t asset;  // in the overview's assets
  std::int64_t rowid;
  double base_value;
};

// Each institution's net worth after each valuation date of the window, thinned to the last valuation
// day of each week of the last 90 days. The rows come asset by asset; they are replayed in date order,
// those of one date in the order they were stored, so that the sums add up in the same order each time.
Sparklines build_sparklines(std::vector<WindowRow> rows, const WindowDates& window_dates,
                            std::span<const AssetRow> assets,
                            const platform::text::TextMap<read_model::PositionCategory>& categories,
                            const Date& today) {
  // What each asset's rows share: its institution's place (none when its category is unknown) and its
  // side.
  std::vector<std::string> institutions;
  struct Facts {
    std::optional<std::size_t> institution;
    bool liability = false;
  };
  std::vector<Facts> facts(assets.size());
  {
    platform::text::TextMap<std::size_t> place;
    for (std::size_t i = 0; i < assets.size(); ++i) {
      const auto category = categories.find(assets[i].category_id);
      if (category == categories.end()) continue;
      const std::string& institution = category->second.institution_id;
      const auto [at, added] = place.try_emplace(institution, institutions.size());
      if (added) institutions.push_back(institution);
      facts[i] = {at->second, model::is_liability(read_model::parse_nature(assets[i].nature))};
    }
  }
  const auto [rank, dates] = window_dates.ordered();
  // Into date order by counting each date's rows, then each date's rows by row id: a few hundred short
  // sorts instead of one long one. Only the rows' places are sorted, so the rows are written once.
  std::vector<std::size_t> start(dates.size() + 1, 0);
  for (WindowRow& row : rows) ++start[(row.date = rank[row.date]) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> order(rows.size());
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) order[next[rows[i].date]++] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t d = 0; d < dates.size(); ++d)
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(start[d]),
              order.begin() + static_cast<std::ptrdiff_t>(start[d + 1]),
              [&](std::uint32_t a, std::uint32_t b) { return rows[a].rowid < rows[b].rowid; });
  struct Totals {
    platform::FloatTextSum net_worth;            // exact, as the card's own total
    std::vector<std::optional<double>> by_date;  // the net worth after each date, by its place
  };
  std::vector<Totals> totals(institutions.size());
  // Each asset's last value, read as its text once for both its adding and its taking out.
  std::vector<std::optional<platform::FloatTextSum::Term>> last_value(assets.size());
  // A date's rows move their institutions' totals; each moved total is read once, after the date's last row.
  std::vector<std::size_t> moved;
  for (std::size_t r = 0; r < order.size();) {
    const std::uint32_t date = rows[order[r]].date;
    for (; r < order.size() && rows[order[r]].date == date; ++r) {
      const WindowRow& row = rows[order[r]];
      const Facts& asset = facts[row.asset];
      if (!asset.institution) continue;
      auto& t = totals[*asset.institution];
      const platform::FloatTextSum::Term value(asset.liability ? -row.base_value : row.base_value);
      if (const auto& last = last_value[row.asset]) t.net_worth.remove(*last);
      t.net_worth.add(value);
      last_value[row.asset] = value;
      if (std::find(moved.begin(), moved.end(), *asset.institution) == moved.end())
        moved.push_back(*asset.institution);
    }
    for (const std::size_t i : moved) {
      if (totals[i].by_date.empty()) totals[i].by_date.resize(dates.size());
      totals[i].by_date[date] = totals[i].net_worth.value();
    }
    moved.clear();
  }

  Sparklines out;
  const Date cutoff = today.add_days(-kSparklineDays);
  for (std::size_t i = 0; i < institutions.size(); ++i) {
    if (totals[i].by_date.empty()) continue;
    auto& points = out.by_institution[institutions[i]];
    std::optional<Date> last_week;
    for (std::size_t d = 0; d < dates.size(); ++d) {
      const auto& net_worth = totals[i].by_date[d];
      if (!net_worth) continue;
      const auto date = Date::parse(dates[d]);
      if (!date || *date < cutoff) continue;
      const Date week = date->add_days(-static_cast<std::int64_t>(date->days_since_monday()));
      model::SparklinePoint point{std::string(dates[d]), read_model::round2(*net_worth)};
      if (!points.empty() && week == last_week) {
        points.back() = std::move(point);
      } else {
        points.push_back(std::move(point));
      }
      last_week = week;
    }
  }
  return out;
}

struct Loaded {
  std::vector<model::InstitutionRow> institutions;
  std::vector<model::CategoryRow> categories;
  std::vector<AssetRow> assets;
};

Result<Loaded> load(Connection& connection) {
  Loaded out;
  auto institutions = read_model::list_institutions(connection);
  if (!institutions) return fwd(institutions);
  auto categories = read_model::list_categories(connection, std::nullopt);
  if (!categories) return fwd(categories);
  auto assets = read_model::list_assets(connection, std::nullopt);
  if (!assets) return fwd(assets);
  out.institutions = std::move(*institutions);
  out.categories = std::move(*categories);
  out.assets = std::move(*assets);
  return out;
}

model::InstitutionCard make_card(const model::InstitutionRow& institution, std::span<const AssetRow> assets,
                                 const read_model::PositionLookups& lookups, double grand_total,
                                 std::int64_t stale_days, const Date& today) {
  const auto& categories = lookups.categories;
  model::InstitutionCard card;
  card.id = institution.id;
  card.name = institution.name;
  card.institution_type = institution.institution_type;
  card.icon = institution.icon;
  card.sort_order = institution.sort_order;
  card.is_visible = institution.is_visible;
  platform::FloatTextSum net_worth;
  double pnl = 0;
  WeightedXirr xirr;
  for (const auto& asset : assets) {
    const auto category = categories.find(asset.category_id);
    if (category == categories.end() || category->second.institution_id != institution.id) continue;
    const auto status = read_model::parse_status(asset.status);
    if (status == model::AssetStatus::Archived) ++card.archived_count;
    if (status != model::AssetStatus::Active) continue;
    ++card.asset_count;
    net_worth.add(signed_value(asset));
    pnl += asset.current_base_market_value - asset.adjusted_cost_basis_base;
    xirr.add(asset, lookups.xirr);

    const auto newest = lookups.latest_dates.find(asset.id);
    const std::optional<std::string_view> latest =
        newest != lookups.latest_dates.end() ? newest->second : asset.latest_snapshot_time;
    const std::int64_t age = latest ? days_since(*latest, today) : -1;
    if (age < 0 || age > stale_days) ++card.stale_count;
  }
  card.xirr = xirr.over_every_weight();
  const double total = net_worth.value();
  card.net_worth = read_model::round2(total);
  card.pnl = read_model::round2(pnl);
  card.pnl_pct = xirr.every_weight() != 0 ? read_model::percent2(pnl, xirr.every_weight()) : 0;
  card.allocation_pct = grand_total > 0 ? read_model::percent2(total, grand_total) : 0;
  return card;
}

}  // namespace

platform::text::TextMap<const AssetRow*> index_assets_by_id(std::span<const AssetRow> assets) {
  platform::text::TextMap<const AssetRow*> out;
  for (const auto& asset : assets) out.emplace(asset.id, &asset);
  return out;
}

std::int64_t days_since(std::string_view text, const Date& today) {
  const auto date = Date::parse(text);
  return date ? today - *date : -1;
}

Result<model::PortfolioOverview> compute_portfolio_overview(Connection& connection, std::int64_t stale_days) {
  // One snapshot of the data for every statement of the answer.
  auto scope = infra::db::Transaction::begin_read(connection);
  if (!scope) return fwd(scope);
  auto loaded = load(connection);
  if (!loaded) return fwd(loaded);
  auto& assets = loaded->assets;
  const Date today = platform::time::today_local();

  read_model::PositionLookups lookups;
  for (const auto& institution : loaded->institutions)
    lookups.institution_names.emplace(institution.id, institution.name);
  for (const auto& category : loaded->categories)
    lookups.categories.emplace(category.id,
                               read_model::PositionCategory{category.name, category.institution_id});

  if (auto converted = read_model::convert_to_base(connection, assets); !converted) return fwd(converted);
  // One pass over each asset's valuations keeps its newest date, its XIRR and its valuations of the
  // sparkline window, never the whole history.
  // Room for a valuation a day of every asset over the window.
  std::vector<WindowRow> window_rows;
  window_rows.reserve(assets.size() * (kSparklineWindowDays + 1));
  WindowDates window_dates;
  std::uint32_t walking = 0;
  const read_model::ValuationWindow window{
      today.add_days(-kSparklineWindowDays).to_string(),
      [&](std::string_view date, double base_value, std::int64_t rowid) {
        window_rows.push_back({window_dates.intern(date), walking, rowid, base_value});
      }};
  for (auto& asset : assets) {
    walking = static_cast<std::uint32_t>(&asset - assets.data());
    auto summary =
        read_model::summarize_valuations(connection, asset.id, asset.current_market_value, &window);
    if (!summary) return fwd(summary);
    if (summary->newest_date) {
      lookups.xirr.emplace(asset.id, summary->xirr);
      lookups.latest_dates.emplace(asset.id, std::move(*summary->newest_date));
    }
  }

  model::PortfolioOverview out;
  out.holdings.reserve(assets.size());
  const auto by_id = index_assets_by_id(assets);
  for (auto& position : read_model::build_position(assets, lookups)) {
    model::Holding holding;
    static_cast<model::LatestPosition&>(holding) = std::move(position);
    const AssetRow& asset = *by_id.at(holding.id);
    const auto category = lookups.categories.find(asset.category_id);
    holding.institution_id = category != lookups.categories.end() ? category->second.institution_id : "";
    holding.category_id = asset.category_id;
    holding.status = asset.status;
    holding.latest_snapshot_time = asset.latest_snapshot_time;
    out.holdings.push_back(std::move(holding));
  }

  std::vector<AssetRow> active;
  for (const auto& asset : assets)
    if (is_active(asset)) active.push_back(asset);
  out.summary = read_model::compute_portfolio_summary(active);
  WeightedXirr overall;
  for (const auto& asset : active) overall.add(asset, lookups.xirr);
  out.summary.overall_xirr = overall.over_rated_weight();

  // Only assets of categories under a listed institution count towards the allocation total.
  std::unordered_set<std::string> listed;
  for (const auto& institution : loaded->institutions) listed.insert(institution.id);
  platform::FloatTextSum grand_total;
  for (const auto& asset : active) {
    const auto category = lookups.categories.find(asset.category_id);
    if (category != lookups.categories.end() && listed.contains(category->second.institution_id))
      grand_total.add(signed_value(asset));
  }

  const auto sparklines =
      build_sparklines(std::move(window_rows), window_dates, assets, lookups.categories, today);

  for (const auto& institution : loaded->institutions) {
    auto card = make_card(institution, assets, lookups, grand_total.value(), stale_days, today);
    if (const auto points = sparklines.by_institution.find(institution.id);
        points != sparklines.by_institution.end())
      card.sparkline = points->second;
    out.institutions.push_back(std::move(card));
  }

  for (const auto& category : loaded->categories)
    out.categories.push_back({category.id, category.institution_id, category.name, category.sort_order});
  if (auto ended = scope->commit(); !ended) return fwd(ended);
  return out;
}

}  // namespace zantel_lib::service::portfolio
