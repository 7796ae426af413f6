// Assets: level 3 of the account hierarchy, their 21 stored fields and the fallbacks of their row mapping.
#include "infra/repo/asset_repo.h"
#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"
#include "platform/json/record.h"

namespace zantel_lib::infra::repo::asset_repo {

namespace {

// Stores, changes, deletes and reads asset rows through the caller's connection. Whole-record
// writes share one path that prepares the text, binds the id and the other 19 fields by position,
// and steps once, while a replay's results go through a narrower UPDATE. Reads that return whole
// assets pass their SELECT to the connection's query helpers with one row mapping, which picks
// columns by number. The column lists, the binding order and the mapping therefore have to change
// together. Nothing is held here between calls; compiled statements stay with the connection.
constexpr std::string_view kInsertAsset =
    "INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
    "current_market_value, status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, "
    "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
    "cumulative_withdrawn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
    "?17, "
    "?18, ?19, ?20)";
// The 19 fields stand in the same order as in the INSERT but start at ?1, with the id last as ?20,
// so one binding routine serves both texts. For example, category_id is ?2 there and ?1 here, and
// cumulative_withdrawn is ?20 there and ?19 here.
constexpr std::string_view kUpdateAsset =
    "UPDATE assets SET category_id = ?1, name = ?2, currency = ?3, current_quantity = ?4, current_unit_price "
    "= ?5, "
    "current_market_value = ?6, status = ?7, tags = ?8, nature = ?9, liquidity = ?10, risk = ?11, attributes "
    "= ?12, "
    "adjusted_cost_basis = ?13, last_snapshot_value = ?14, last_snapshot_time = ?15, latest_snapshot_time = "
    "?16, "
    "realized_pnl = ?17, cumulative_invested = ?18, cumulative_withdrawn = ?19 WHERE id = ?20";
// Only the fields a replay derives, so a concurrent edit of name, category, tags and the like survives.
constexpr std::string_view kUpdatePosition =
    "UPDATE assets SET current_quantity = ?1, current_unit_price = ?2, current_market_value = ?3, status = "
    "?4, adjusted_cost_basis = ?5, last_snapshot_value = ?6, last_snapshot_time = ?7, latest_snapshot_time = "
    "?8, realized_pnl = ?9, cumulative_invested = ?10, cumulative_withdrawn = ?11 WHERE id = ?12";
// An id that matches no row is no error to the engine: the statement runs to its end and changes
// nothing.
constexpr std::string_view kDeleteAsset = "DELETE FROM assets WHERE id = ?1";
constexpr std::string_view kDeleteAllAssets = "DELETE FROM assets";
// EXISTS yields one row holding 0 or 1 even when nothing matches, so query_one does not run into
// its no-rows error here. Archived assets count too, since the status is not tested.
constexpr std::string_view kAssetNameExists =
    "SELECT EXISTS(SELECT 1 FROM assets WHERE category_id = ?1 AND name = ?2)";
constexpr std::string_view kAssetHasPortfolioLines =
    "SELECT EXISTS(SELECT 1 FROM snapshot_records WHERE asset_id = ?1)";
constexpr std::string_view kAssetHasValuations =
    "SELECT EXISTS(SELECT 1 FROM asset_snapshots WHERE asset_id = ?1)";
constexpr std::string_view kSelectStatus = "SELECT status FROM assets WHERE id = ?1";
constexpr std::string_view kCountAssets = "SELECT COUNT(*) FROM assets WHERE category_id = ?1";

// The 21 columns in the order map_asset_row reads them by position.
constexpr std::string_view kSelectAsset =
    "SELECT id, category_id, name, currency, current_quantity, current_unit_price, current_market_value, "
    "status, "
    "tags, nature, liquidity, risk, attributes, created_at, adjusted_cost_basis, last_snapshot_value, "
    "last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, cumulative_withdrawn "
    "FROM assets WHERE id = ?1";
// There is no ORDER BY, so callers cannot rely on the order of the assets.
constexpr std::string_view kSelectAssetsByCategory =
    "SELECT id, category_id, name, currency, current_quantity, current_unit_price, current_market_value, "
    "status, "
    "tags, nature, liquidity, risk, attributes, created_at, adjusted_cost_basis, last_snapshot_value, "
    "last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, cumulative_withdrawn "
    "FROM assets WHERE category_id = ?1";
constexpr std::string_view kSelectAllAssets =
    "SELECT a.id, a.category_id, a.name, a.currency, a.current_quantity, a.current_unit_price, "
    "a.current_market_value, a.status, a.tags, a.nature, a.liquidity, a.risk, a.attributes, a.created_at, "
    "a.adjusted_cost_basis, a.last_snapshot_value, a.last_snapshot_time, a.latest_snapshot_time, "
    "a.realized_pnl, "
    "a.cumulative_invested, a.cumulative_withdrawn\n"
    "             FROM assets a";
// A NULL status is left out as well: NULL != 'archived' evaluates to NULL, which WHERE does not
// accept as true.
constexpr std::string_view kSelectActiveAssets =
    "SELECT a.id, a.category_id, a.name, a.currency, a.current_quantity, a.current_unit_price, "
    "a.current_market_value, a.status, a.tags, a.nature, a.liquidity, a.risk, a.attributes, a.created_at, "
    "a.adjusted_cost_basis, a.last_snapshot_value, a.last_snapshot_time, a.latest_snapshot_time, "
    "a.realized_pnl, "
    "a.cumulative_invested, a.cumulative_withdrawn\n"
    "             FROM assets a\n"
    "             WHERE a.status != 'archived'\n"
    "             ORDER BY a.category_id, a.name";

// A column that cannot be read as text gives `fallback` (the fallback's own text is then parsed). Valid
// until the row's statement steps again.
std::string_view text_or(const db::Row& row, int index, std::string_view fallback) {
  // The getter's error is dropped, so NULL or a number in the column leads to the fallback instead
  // of failing the row. A text that is present but unknown is passed on unchanged, and the parser
  // decides what it means.
  return row.get_text_view(index).value_or(fallback);
}

// Binds the 19 stored fields other than id, in column order, from ?first on.
Result<void> bind_fields(db::Statement& statement, const model::Asset& asset, int first) {
  // Params refer to their texts, which must outlive the list.
  const std::string category_id = asset.category_id.to_string();
  const std::string tags = platform::json::to_text(asset.tags);
  // The order here must follow the column lists of both the INSERT and the UPDATE; swapping two
  // entries of the same type would store them in each other's columns without an error. An absent
  // optional binds NULL, so an update clears the stored value and does not keep the old one.
  const std::initializer_list<db::Param> fields = {category_id,
                                                   asset.name,
                                                   asset.currency,
                                                   asset.current_quantity,
                                                   asset.current_unit_price,
                                                   asset.current_market_value,
                                                   model::to_db_text(asset.status),
                                                   tags,
                                                   model::to_db_text(asset.nature),
                                                   model::to_db_text(asset.liquidity),
                                                   model::to_db_text(asset.risk),
                                                   asset.attributes,
                                                   asset.adjusted_cost_basis,
                                                   asset.last_snapshot_value,
                                                   asset.last_snapshot_time,
                                                   asset.latest_snapshot_time,
                                                   asset.realized_pnl,
                                                   asset.cumulative_invested,
                                                   asset.cumulative_withdrawn};
  int index = first;
  for (const db::Param& field : fields) {
    // This bind makes the engine copy each text, which lets the local strings above end before the
    // statement is stepped. Binding in place, as bind_all does, would leave the statement pointing
    // at freed memory.
    if (auto bound = statement.bind(index++, field); !bound) return bound;
  }
  return {};
}

// Prepares `sql`, binds the id at `id_index` and the other fields from `first_field`, and runs it.
Result<void> write_asset(Connection& connection, std::string_view sql, const model::Asset& asset,
                         int id_index, int first_field) {
  // The statement is on loan for the length of this function. Each return, early ones included,
  // destroys it, which resets it and clears its bindings before the next borrower gets it.
  auto statement = connection.prepare(sql);
  if (!statement) return fwd(statement);
  // The id text is a temporary that ends with this line; the engine's own copy is what the step
  // reads.
  if (auto bound = statement->bind(id_index, asset.id.to_string()); !bound) return bound;
  if (auto bound = bind_fields(*statement, asset, first_field); !bound) return bound;
  // One step carries out the whole write. Neither text yields rows, so the flag it returns is of
  // no interest and only a failure is passed on.
  auto done = statement->step();
  if (!done) return fwd(done);
  return {};
}

}  // namespace

Result<void> create_asset(Connection& connection, const model::Asset& asset) {
  // The id is ?1 and the fields fill ?2 to ?20 (2 + 19 - 1 = 20).
  return platform::with_context(write_asset(connection, kInsertAsset, asset, 1, 2), "Failed to create asset");
}

Result<void> update_asset(Connection& connection, const model::Asset& asset) {
  // The fields fill ?1 to ?19 and the id takes ?20.
  return platform::with_context(write_asset(connection, kUpdateAsset, asset, 20, 1),
                                "Failed to update asset");
}

Result<void> update_asset_position(Connection& connection, const Uuid& id,
                                   const model::Position<platform::time::Date>& position,
                                   model::AssetStatus status) {
  // Gives an absent date as an absent optional, which binds NULL. The strings made in the call
  // below live until its full expression ends, so the parameters may refer to them while the
  // statement runs.
  const auto text = [](const std::optional<platform::time::Date>& date) {
    return date ? std::optional(date->to_string()) : std::nullopt;
  };
  const auto& p = position;
  // The values follow the numbering of kUpdatePosition: status is ?4, cost_basis goes to
  // adjusted_cost_basis as ?5, and the id closes the list as ?12. Here too an absent value
  // overwrites the stored one with NULL.
  return platform::with_context(
      execute(connection, kUpdatePosition,
              {p.quantity, p.unit_price, p.market_value, model::to_db_text(status), p.cost_basis,
               p.last_snapshot_value, text(p.last_snapshot_time), text(p.latest_snapshot_time),
               p.realized_pnl, p.invested, p.withdrawn, id.to_string()}),
      "Failed to update asset");
}

Result<void> delete_asset(Connection& connection, const Uuid& id) {
  return platform::with_context(execute(connection, kDeleteAsset, {id.to_string()}),
                                "Failed to delete asset");
}

Result<void> delete_all_assets(Connection& connection) {
  return execute(connection, kDeleteAllAssets);
}

Result<std::optional<model::Asset>> get_asset(Connection& connection, const Uuid& id) {
  // The parameter is a view into a temporary text, which lasts until the query has finished within
  // this expression. An unknown id gives an empty optional; a row that cannot be mapped gives an
  // error.
  return connection.query_optional(kSelectAsset, {id.to_inline_text().view()}, map_asset_row);
}

Result<std::optional<model::AssetStatus>> get_asset_status(Connection& connection, const Uuid& id) {
  return connection.query_optional(kSelectStatus, {id.to_string()},
                                   [](const db::Row& row) -> Result<model::AssetStatus> {
                                     auto text = row.get_text_view(0);
                                     // A status that is NULL or not text is an error, which keeps
                                     // it apart from the empty result for an unknown asset.
                                     if (!text) return fwd(text);
                                     return parse_status(*text);
                                   });
}

Result<std::vector<model::Asset>> get_all_assets(Connection& connection) {
  return connection.query_rows(kSelectAllAssets, {}, map_asset_row);
}

Result<std::vector<model::Asset>> get_active_assets(Connection& connection) {
  auto assets = connection.query_rows(kSelectActiveAssets, {}, map_asset_row);
  // The statement leaves out only the canonical text; another spelling of it reads back as archived.
  if (assets)
    std::erase_if(*assets, [](const model::Asset& a) { return a.status == model::AssetStatus::Archived; });
  return assets;
}

Result<std::vector<model::Asset>> get_assets_by_category(Connection& connection, const Uuid& category_id) {
  return connection.query_rows(kSelectAssetsByCategory, {category_id.to_inline_text().view()}, map_asset_row);
}

Result<bool> asset_name_exists(Connection& connection, const Uuid& category_id, std::string_view name) {
  return connection.query_one(kAssetNameExists, {category_id.to_string(), name},
                              [](const db::Row& row) { return row.get_bool(0); });
}

Result<bool> asset_has_snapshots(Connection& connection, const Uuid& asset_id) {
  const std::string id = asset_id.to_string();
  const auto exists = [](const db::Row& row) { return row.get_bool(0); };
  auto in_portfolio = connection.query_one(kAssetHasPortfolioLines, {id}, exists);
  // An error or a hit ends the search here; the valuations are queried only when no portfolio line
  // names the asset. The two queries are sure to see the same state of the data only inside a
  // caller's transaction.
  if (!in_portfolio || *in_portfolio) return in_portfolio;
  return connection.query_one(kAssetHasValuations, {id}, exists);
}

Result<std::int64_t> count_assets_in_category(Connection& connection, const Uuid& category_id) {
  return connection.query_one(kCountAssets, {category_id.to_string()},
                              [](const db::Row& row) { return row.get_int64(0); });
}

// Columns count from 0 and parameters from 1, and created_at (column 13) has no parameter. So
// attributes is column 12 and ?13 in the INSERT, while adjusted_cost_basis is 14 in both.
Result<model::Asset> map_asset_row(const db::Row& row) {
  ColumnReader columns(row);
  model::Asset asset;
  // Read in this order, so that of several unreadable columns the first here gives the error.
  asset.id = columns.uuid_or_nil(0);
  asset.category_id = columns.uuid_or_nil(1);
  // The texts only parsed are read in place: get_all_assets and the asset tree map every asset here.
  asset.status = parse_status(columns.text_view(7));
  const std::string_view tags = columns.text_view(8);
  // A text that does not parse as a list of strings gives an empty list and the asset still loads.
  // Saving that record with update_asset then replaces the stored text with the empty list.
  asset.tags = platform::json::from_text<std::vector<std::string>>(tags).value_or(std::vector<std::string>());
  // These three bypass the column reader, so an unreadable value takes its default and does not
  // fail the row.
  asset.nature = parse_nature(text_or(row, 9, "asset"));
  asset.liquidity = parse_liquidity(text_or(row, 10, "very_high"));
  asset.risk = parse_risk(text_or(row, 11, "low"));
  asset.name = columns.text(2);
  asset.currency = columns.text(3);
  asset.current_quantity = columns.real(4);
  asset.current_unit_price = columns.real(5);
  asset.current_market_value = columns.real(6);
  asset.attributes = columns.optional_text(12);
  asset.created_at = columns.optional_text(13);
  // Read from the row directly: NULL or text becomes 0.0, and a stored INTEGER 5 reads as 5.0. The
  // same holds for the three totals at the end, whereas last_snapshot_value stays optional, so
  // that no value remains distinct from zero.
  asset.adjusted_cost_basis = row.get_double(14).value_or(0.0);
  asset.last_snapshot_value = columns.optional_real(15);
  asset.last_snapshot_time = columns.optional_text(16);
  asset.latest_snapshot_time = columns.optional_text(17);
  asset.realized_pnl = row.get_double(18).value_or(0.0);
  asset.cumulative_invested = row.get_double(19).value_or(0.0);
  asset.cumulative_withdrawn = row.get_double(20).value_or(0.0);
  // Errors met by the column reader come out here, in place of the asset, so the mapping above
  // needs no check after each column.
  return columns.finish(std::move(asset));
}

}  // namespace zantel_lib::infra::repo::asset_repo
