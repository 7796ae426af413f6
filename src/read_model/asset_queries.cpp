#include "read_model/asset_queries.h"

#include <fmt/format.h>

#include <algorithm>

#include "infra/repo/metadata_repo.h"
#include "model/currency_rules.h"
#include "platform/text/joined.h"
#include "read_model/query.h"
#include "read_model/row_mapping.h"

namespace zantel_lib::read_model {
namespace {

using platform::text::joined;

// The lists come in table order and are sorted here (by_market_value), so the engine neither copies the
// unread columns nor sorts whole rows.
constexpr std::string_view kSelect = "SELECT ";
constexpr std::string_view kFromAssets = " FROM assets ";
constexpr std::string_view kAssetSelect = joined<kSelect, kAssetColumns, kFromAssets>;
constexpr std::string_view kInTableOrder = "ORDER BY rowid";
constexpr std::string_view kListAssets = joined<kAssetSelect, kInTableOrder>;
// The active filter is first put to the engine, which leaves out the rows stored as "archived" or
// "hidden" (?1, ?2), so those are never mapped; any other spelling of theirs reads back as its status
// and is left out after mapping.
constexpr std::string_view kActiveInTableOrder = "WHERE status <> ?1 AND status <> ?2 ORDER BY rowid";
constexpr std::string_view kListActiveAssets = joined<kAssetSelect, kActiveInTableOrder>;
constexpr std::string_view kMatchesInTableOrder = "WHERE name LIKE ?1 OR tags LIKE ?1 ORDER BY rowid";
constexpr std::string_view kSearchAssets = joined<kAssetSelect, kMatchesInTableOrder>;
constexpr std::string_view kById = "WHERE id = ?1";
constexpr std::string_view kGetAsset = joined<kAssetSelect, kById>;
constexpr std::string_view kGetCategory = "SELECT * FROM asset_categories WHERE id = ?1";
constexpr std::string_view kGetInstitution = "SELECT * FROM institutions WHERE id = ?1";
constexpr std::string_view kListInstitutions = "SELECT * FROM institutions ORDER BY sort_order ASC";
constexpr std::string_view kListCategoriesOf =
    "SELECT * FROM asset_categories WHERE institution_id = ?1 ORDER BY sort_order ASC";
constexpr std::string_view kListCategories = "SELECT * FROM asset_categories ORDER BY sort_order ASC";
constexpr std::string_view kLoadMetadata = "SELECT key, value FROM app_metadata";
constexpr std::string_view kRateCurrencies =
    "SELECT DISTINCT currency_code FROM exchange_rates ORDER BY currency_code";

bool is(std::string_view text, const std::optional<std::string>& wanted) {
  return !wanted || text == *wanted;
}
// The row holds each level as it reads back.
template <class Level>
bool is(std::string_view text, const std::optional<Level>& wanted) {
  return !wanted || text == model::to_mcp_text(*wanted);
}

// The rows the filter lets through (all without one), highest stored market value first, NULL after
// every value, rows of equal value in table order: the order the engine's own sort gives (its sorter is
// stable), at the cost of one move per row. Every row the statement gives is mapped, so one that cannot
// be fails the list whether or not the filter would keep it.
Result<std::vector<model::AssetRow>> by_market_value(Connection& connection, std::string_view sql,
                                                     const std::vector<std::string>& params,
                                                     const std::optional<AssetFilter>& filter) {
  auto stmt = prepare_with_texts(connection, sql, params);
  if (!stmt) return fwd(stmt);
  struct Place {
    bool null;
    double value;
    model::AssetRow* row;
  };
  std::vector<Place> places;
  // Rows are read into blocks that never grow, so none moves before the final order is made.
  constexpr std::size_t kBlock = 256;
  std::vector<std::vector<model::AssetRow>> blocks;
  RowTexts texts;
  // A row the filter left out stays the last one read, and the next row is read into it.
  bool spare = false;
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) break;
    if (!spare) {
      if (blocks.empty() || blocks.back().size() == kBlock) blocks.emplace_back().reserve(kBlock);
      blocks.back().emplace_back();
    }
    model::AssetRow& row = blocks.back().back();
    if (auto read = read_asset_row(stmt->row(), texts, row); !read) return fwd(read);
    spare = filter && !matches(row, *filter);
    if (!spare) {
      const bool null = stmt->row().type(kAssetMarketValueColumn) == infra::db::ValueType::Null;
      places.push_back({null, row.current_market_value, &row});
    }
  }
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.null != b.null ? b.null : a.value > b.value;
  });
  std::vector<model::AssetRow> out;
  out.reserve(places.size());
  for (const auto& place : places) out.push_back(std::move(*place.row));
  return out;
}

}  // namespace

bool matches(const model::AssetRow& row, const AssetFilter& filter) {
  return is(row.category_id, filter.category_id) && is(row.status, filter.status) &&
         is(row.nature, filter.nature) && is(row.liquidity, filter.liquidity) && is(row.risk, filter.risk) &&
         is(row.currency, filter.currency);
}

Result<std::vector<model::AssetRow>> list_assets(Connection& connection,
                                                 const std::optional<AssetFilter>& filter) {
  using model::AssetStatus;
  if (!filter || filter->status != AssetStatus::Active)
    return by_market_value(connection, kListAssets, {}, filter);
  return by_market_value(connection, kListActiveAssets,
                         {std::string(model::to_db_text(AssetStatus::Archived)),
                          std::string(model::to_db_text(AssetStatus::Hidden))},
                         filter);
}

Result<void> visit_assets(Connection& connection, const std::function<void(const model::AssetRow&)>& visit) {
  auto stmt = connection.prepare(kListAssets);
  if (!stmt) return fwd(stmt);
  RowTexts texts;
  model::AssetRow row;
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) return {};
    if (auto read = read_asset_row(stmt->row(), texts, row); !read) return fwd(read);
    visit(row);
  }
}

Result<std::vector<model::AssetRow>> search_assets(Connection& connection, std::string_view keyword) {
  return by_market_value(connection, kSearchAssets, {fmt::format("%{}%", keyword)}, std::nullopt);
}

Result<std::optional<model::AssetRow>> get_asset(Connection& connection, std::string_view id) {
  return connection.query_optional(kGetAsset, {id}, map_asset_row);
}

Result<std::optional<model::CategoryRow>> get_category(Connection& connection, std::string_view id) {
  return connection.query_optional(kGetCategory, {id}, CategoryRows());
}

Result<std::optional<model::InstitutionRow>> get_institution(Connection& connection, std::string_view id) {
  return connection.query_optional(kGetInstitution, {id}, InstitutionRows());
}

Result<std::vector<model::InstitutionRow>> list_institutions(Connection& connection) {
  return connection.query_rows(kListInstitutions, {}, InstitutionRows());
}

Result<std::vector<model::CategoryRow>> list_categories(Connection& connection,
                                                        const std::optional<std::string>& institution_id) {
  if (institution_id) return connection.query_rows(kListCategoriesOf, {*institution_id}, CategoryRows());
  return connection.query_rows(kListCategories, {}, CategoryRows());
}

Result<std::unordered_map<std::string, std::string>> load_app_metadata(Connection& connection) {
  auto pairs = connection.query_rows(kLoadMetadata, {}, read_metadata_pair);
  if (!pairs) return fwd(pairs);
  std::unordered_map<std::string, std::string> out;
  for (auto& [key, value] : *pairs) {
    if (value) out.insert_or_assign(std::move(key), std::move(*value));
  }
  return out;
}

std::string get_base_currency(Connection& connection) {
  auto stored = infra::repo::metadata_repo::get_base_currency(connection);
  if (stored && *stored) return std::move(**stored);
  return std::string(model::kFallbackBaseCurrency);
}

Result<std::vector<std::string>> list_currencies(Connection& connection) {
  auto codes = connection.query_rows(kRateCurrencies, {}, read_currency_code);
  if (!codes) return codes;
  auto base = get_base_currency(connection);
  if (std::find(codes->begin(), codes->end(), base) == codes->end())
    codes->insert(codes->begin(), std::move(base));
  return codes;
}

}  // namespace zantel_lib::read_model
