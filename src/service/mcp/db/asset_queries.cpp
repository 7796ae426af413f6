/*
 * Reads assets, categories, institutions, metadata and currency codes from the database. Both
 * asset lists go through by_market_value, which reads the rows in table order and sorts them in
 * memory; list_assets then drops those that fail matches. The other queries run fixed statements
 * through the connection with a row reader, and values from callers are bound as parameters.
 * Database errors come back in the Result, except in get_base_currency, which falls back to a
 * default.
 */
#include "service/mcp/db/asset_queries.h"

#include <fmt/format.h>

#include <algorithm>

#include "infra/repo/metadata_repo.h"
#include "model/currency_rules.h"
#include "service/mcp/db/query.h"
#include "service/mcp/db/row_mapping.h"

namespace zantel_lib::service::mcp::db {
namespace {

// The lists name the columns the asset row reads, the sort key first, and come in table order; they are
// sorted here (by_market_value), so the engine neither copies the unread columns nor sorts whole rows.
constexpr std::string_view kAssetList =
    "SELECT current_market_value, id, category_id, name, currency, current_quantity, current_unit_price, "
    "status, nature, liquidity, risk, tags, attributes, adjusted_cost_basis, last_snapshot_value, "
    "last_snapshot_time, latest_snapshot_time, created_at FROM assets ";
// Index of current_market_value in kAssetList. If that column moves, this number must follow, or
// the NULL test looks at another column.
constexpr int kMarketValueColumn = 0;
const std::string kListAssets = std::string(kAssetList) + "ORDER BY rowid";
// ?1 stands in both conditions, so the one bound pattern is tested against name and tags alike.
const std::string kSearchAssets =
    std::string(kAssetList) + "WHERE name LIKE ?1 OR tags LIKE ?1 ORDER BY rowid";
constexpr std::string_view kGetAsset = "SELECT * FROM assets WHERE id = ?1";
constexpr std::string_view kGetCategory = "SELECT * FROM asset_categories WHERE id = ?1";
constexpr std::string_view kGetInstitution = "SELECT * FROM institutions WHERE id = ?1";
constexpr std::string_view kListInstitutions = "SELECT * FROM institutions ORDER BY sort_order ASC";
constexpr std::string_view kListCategoriesOf =
    "SELECT * FROM asset_categories WHERE institution_id = ?1 ORDER BY sort_order ASC";
constexpr std::string_view kListCategories = "SELECT * FROM asset_categories ORDER BY sort_order ASC";
constexpr std::string_view kLoadMetadata = "SELECT key, value FROM app_metadata";
constexpr std::string_view kRateCurrencies =
    "SELECT DISTINCT currency_code FROM exchange_rates ORDER BY currency_code";

// An unset filter field matches every row. For fields given as text this overload wins over the
// template below, which first converts a level to its text.
bool is(const std::string& text, const std::optional<std::string>& wanted) {
  return !wanted || text == *wanted;
}
// The row holds each level as it reads back.
template <class Level>
bool is(const std::string& text, const std::optional<Level>& wanted) {
  return !wanted || text == model::to_mcp_text(*wanted);
}

// Highest stored market value first, NULL after every value, rows of equal value in table order: the
// order the engine's own sort gives (its sorter is stable), at the cost of one move per row.
Result<std::vector<model::AssetRow>> by_market_value(Connection& connection, std::string_view sql,
                                                     const std::vector<std::string>& params) {
  auto stmt = prepare_with_texts(connection, sql, params);
  if (!stmt) return fwd(stmt);
  // Only these small records are sorted; `row` is the index of the full row in `rows`, which stays
  // put until the order is known.
  struct Place {
    bool null;
    double value;
    std::size_t row;
  };
  std::vector<Place> places;
  std::vector<model::AssetRow> rows;
  AssetRows read;
  // The NULL flag has to come from the raw column, because the mapped row yields only a number.
  // places.size() is read before the push, so it is this row's own index.
  auto map = [&](const infra::db::Row& row) {
    places.push_back({row.type(kMarketValueColumn) == infra::db::ValueType::Null, 0, places.size()});
    return read(row);
  };
  auto done = for_each_row(*stmt, map, [&](model::AssetRow&& row) {
    // places.back() is this row's record only as long as for_each_row hands over each row before
    // it maps the next.
    places.back().value = row.current_market_value;
    rows.push_back(std::move(row));
  });
  if (!done) return fwd(done);
  // With values 5, NULL, 9, 5 in rows 0 to 3, the order becomes 2, 0, 3, 1: the 9, the two 5s in
  // table order, then NULL.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.null != b.null ? b.null : a.value > b.value;
  });
  std::vector<model::AssetRow> out;
  out.reserve(rows.size());
  // Each index occurs once, so no row is moved from twice.
  for (const auto& place : places) out.push_back(std::move(rows[place.row]));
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
  auto rows = by_market_value(connection, kListAssets, {});
  if (!rows || !filter) return rows;
  // Filtering after the sort keeps the order, as erase_if leaves the remaining rows in sequence.
  std::erase_if(*rows, [&](const model::AssetRow& row) { return !matches(row, *filter); });
  return rows;
}

Result<std::vector<model::AssetRow>> search_assets(Connection& connection, std::string_view keyword) {
  // The percent signs allow a match anywhere in the text: "fund" becomes "%fund%", and an empty
  // keyword gives "%%", which matches any text.
  return by_market_value(connection, kSearchAssets, {fmt::format("%{}%", keyword)});
}

Result<std::optional<model::AssetRow>> get_asset(Connection& connection, std::string_view id) {
  return connection.query_optional(kGetAsset, {id}, AssetRows());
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
    // A key whose value is NULL is left out, so a caller sees it as absent.
    if (value) out.insert_or_assign(std::move(key), std::move(*value));
  }
  return out;
}

std::string get_base_currency(Connection& connection) {
  auto stored = infra::repo::metadata_repo::get_base_currency(connection);
  // A failed read and a missing setting look the same to the caller: both give the fallback.
  if (stored && *stored) return std::move(**stored);
  return std::string(model::kFallbackBaseCurrency);
}

Result<std::vector<std::string>> list_currencies(Connection& connection) {
  auto codes = connection.query_rows(kRateCurrencies, {}, read_currency_code);
  if (!codes) return codes;
  auto base = get_base_currency(connection);
  // The base currency may have no stored rate, so it goes in front when missing: EUR, USD with
  // base CNY gives CNY, EUR, USD. If present, it keeps its sorted place.
  if (std::find(codes->begin(), codes->end(), base) == codes->end())
    codes->insert(codes->begin(), std::move(base));
  return codes;
}

}  // namespace zantel_lib::service::mcp::db
