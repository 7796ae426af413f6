/*
 * Builds the net worth series by merging two timelines, one of owned and one of owed assets.
 * sides_of turns the filter into a selection per asset and gets both timelines from one read;
 * get_net_worth_history walks them together by date, carrying each side's last total forward, and
 * fold_net_worth_points thins the result if asked. Owed totals arrive negative, so net worth is a
 * plain sum, and the sign is turned only for the liabilities shown.
 */
#include "read_model/net_worth_history.h"

#include <set>

#include "platform/text/text_map.h"
#include "platform/time/date.h"
#include "read_model/asset_queries.h"
#include "read_model/rounding.h"
#include "read_model/row_mapping.h"
#include "read_model/wealth_timeline.h"

namespace zantel_lib::read_model {
namespace {

std::string period_key(const std::string& date, NetWorthPeriod period) {
  // The first seven characters are year and month: 2024-03-15 gives 2024-03.
  if (period == NetWorthPeriod::Month) return date.substr(0, 7);
  auto parsed = platform::time::Date::parse(date);
  if (!parsed) return date;
  // Thursday 2024-03-14 goes back three days to 2024-03-11. Keying by the Monday keeps a week
  // whole across New Year: 2024-12-31 and 2025-01-01 both give 2024-12-30.
  return parsed->add_days(-static_cast<std::int64_t>(parsed->days_since_monday())).to_string();
}

// One bit per timeline: bit 0 selects the first result and bit 1 the second, the order in which
// get_net_worth_history reads them. A selection of 0 leaves the asset out.
constexpr read_model::AssetSelections kOwned = 1, kOwed = 2;

// The page's timeline of each side of the assets the filter selects (every status, as the page's
// timeline), both from one read: each asset's latest valuation carried forward, in the base currency;
// liabilities count negative.
Result<std::vector<std::vector<model::TimelinePoint>>> sides_of(Connection& connection,
                                                                const std::optional<NetWorthFilter>& filter) {
  AssetFilter levels;
  platform::text::TextMap<std::string> institution_of;  // by category id
  if (filter) {
    // Filled by position, so this list must follow the field order of AssetFilter.
    levels = {filter->category_id, std::nullopt, filter->nature,
              filter->liquidity,   filter->risk, filter->currency};
    if (filter->institution_id) {
      // An asset row is tied to an institution through its category, so the mapping is loaded once
      // before the assets are read.
      auto categories = list_categories(connection, std::nullopt);
      if (!categories) return fwd(categories);
      for (auto& category : *categories)
        institution_of.insert_or_assign(category.id, category.institution_id);
    }
  }
  return get_wealth_timelines(connection, 2, [&](const model::AssetRow& row) -> AssetSelections {
    if (!matches(row, levels)) return 0;
    if (filter && filter->institution_id) {
      const auto institution = institution_of.find(row.category_id);
      // An asset whose category is not in the list cannot be placed at the institution and is left
      // out.
      if (institution == institution_of.end() || institution->second != *filter->institution_id) return 0;
    }
    return model::is_liability(parse_nature(row.nature)) ? kOwed : kOwned;
  });
}

}  // namespace

Result<std::vector<model::NetWorthPoint>> get_net_worth_history(Connection& connection,
                                                                const std::optional<std::string>& from_date,
                                                                const std::optional<std::string>& to_date,
                                                                const std::optional<std::string>& granularity,
                                                                const std::optional<NetWorthFilter>& filter) {
  auto timelines = sides_of(connection, filter);
  if (!timelines) return fwd(timelines);
  const auto* owned = &(*timelines)[0];
  const auto* owed = &(*timelines)[1];

  std::vector<model::NetWorthPoint> points;
  // The net worth adds the two sides' exact totals (the liabilities' timeline counts them negative), so
  // that its cents are those of the summary's exact sums.
  platform::Decimal assets, owed_total;
  // Both lists must ascend by date. Owned dates of the 1st and 5th with owed dates of the 5th and
  // 9th give three points, since on an equal date both sides advance together.
  for (std::size_t a = 0, l = 0; a < owned->size() || l < owed->size();) {
    const bool take_asset = a < owned->size() && (l == owed->size() || (*owned)[a].date <= (*owed)[l].date);
    const bool take_liability =
        l < owed->size() && (a == owned->size() || (*owed)[l].date <= (*owned)[a].date);
    const auto date = take_asset ? (*owned)[a].date : (*owed)[l].date;
    // A side without an entry on this date keeps its previous total, or zero before its first one.
    if (take_asset) assets = (*owned)[a++].total_base_amount;
    if (take_liability) owed_total = (*owed)[l++].total_base_amount;
    const std::string text = date.to_string();
    // Skipping comes after the totals are updated; done earlier, the first point in range would
    // miss older valuations.
    if ((from_date && text < *from_date) || (to_date && text > *to_date)) continue;
    // If the exact sum has no result, the net worth falls back to adding doubles. Normally 1000
    // owned and -300 owed give liabilities of 300 and a net worth of 700.
    const auto net_worth = assets.checked_add(owed_total);
    points.push_back(
        {text, round2(assets.to_double()), round2((-owed_total).to_double()),
         round2(net_worth ? net_worth->to_double() : assets.to_double() + owed_total.to_double())});
  }
  // Thinning follows the range cut, so a range starting on a Wednesday can keep that Wednesday as
  // its week's point.
  if (granularity == "weekly") return fold_net_worth_points(std::move(points), NetWorthPeriod::Week);
  if (granularity == "monthly") return fold_net_worth_points(std::move(points), NetWorthPeriod::Month);
  return points;
}

std::vector<model::NetWorthPoint> fold_net_worth_points(std::vector<model::NetWorthPoint> points,
                                                        NetWorthPeriod period) {
  std::set<std::string> seen;
  std::vector<model::NetWorthPoint> kept;
  for (auto& point : points) {
    // The insert succeeds only for a key not seen before, so repeats are dropped even when the
    // points of a period are not adjacent.
    if (seen.insert(period_key(point.date, period)).second) kept.push_back(std::move(point));
  }
  return kept;
}

}  // namespace zantel_lib::read_model
