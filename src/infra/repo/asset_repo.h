// The SQL of the account hierarchy: institutions, asset categories and assets, with the row mappings and
// their fallbacks for unusable stored values. Each function runs on the caller's connection and thread,
// inside the caller's transaction when one is open, and keeps nothing between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/asset.h"
#include "model/institution.h"
#include "model/position_walk.h"
#include "platform/time/date.h"

namespace zantel_lib::infra::repo::asset_repo {

using db::Connection;
using db::Result;
using platform::uuid::Uuid;

// Institutions. Writes by record or id wrap the engine's error in "Failed to <verb> institution".
Result<void> create_institution(Connection& connection, const model::Institution& institution);
Result<void> update_institution(Connection& connection, const model::Institution& institution);
Result<void> delete_institution(Connection& connection, const Uuid& id);
Result<void> delete_all_institutions(Connection& connection);
// By sort_order; equal orders come as the engine returns them.
Result<std::vector<model::Institution>> get_institutions(Connection& connection);

// Categories. Writes by record or id wrap the engine's error in "Failed to <verb> category".
Result<void> create_category(Connection& connection, const model::AssetCategory& category);
Result<void> update_category(Connection& connection, const model::AssetCategory& category);
Result<void> delete_category(Connection& connection, const Uuid& id);
Result<void> delete_all_categories(Connection& connection);
Result<std::vector<model::AssetCategory>> get_all_categories(Connection& connection);
Result<std::vector<model::AssetCategory>> get_categories_by_institution(Connection& connection,
                                                                        const Uuid& institution_id);
// Exact, case-sensitive comparison of names.
Result<bool> category_name_exists(Connection& connection, const Uuid& institution_id, std::string_view name);
Result<std::int64_t> count_categories_in_institution(Connection& connection, const Uuid& institution_id);

// Assets. Writes by record or id wrap the engine's error in "Failed to <verb> asset"; created_at is never
// written (the column default sets it).
Result<void> create_asset(Connection& connection, const model::Asset& asset);
Result<void> update_asset(Connection& connection, const model::Asset& asset);
// The fields a replay of the asset's valuations derives, and its status; the rest of the row stays.
Result<void> update_asset_position(Connection& connection, const Uuid& id,
                                   const model::Position<platform::time::Date>& position,
                                   model::AssetStatus status);
Result<void> delete_asset(Connection& connection, const Uuid& id);
Result<void> delete_all_assets(Connection& connection);
Result<std::optional<model::Asset>> get_asset(Connection& connection, const Uuid& id);
// The asset's status as get_asset reads it, without the rest of its row; none for an unknown asset.
Result<std::optional<model::AssetStatus>> get_asset_status(Connection& connection, const Uuid& id);
Result<std::vector<model::Asset>> get_all_assets(Connection& connection);
// Every asset whose status does not read as archived (nor is NULL), by category id text, then name.
Result<std::vector<model::Asset>> get_active_assets(Connection& connection);
Result<std::vector<model::Asset>> get_assets_by_category(Connection& connection, const Uuid& category_id);
Result<bool> asset_name_exists(Connection& connection, const Uuid& category_id, std::string_view name);
// Whether a whole-portfolio line or a dated valuation names the asset.
Result<bool> asset_has_snapshots(Connection& connection, const Uuid& asset_id);
Result<std::int64_t> count_assets_in_category(Connection& connection, const Uuid& category_id);
// A row of the 21 asset columns in the order of the asset SELECTs.
Result<model::Asset> map_asset_row(const db::Row& row);

// The stored enumeration texts, read with their fallbacks (the texts themselves belong to the model).
inline model::InstitutionType parse_institution_type(std::string_view text) {
  return model::institution_type_from_text(text);
}
inline model::AssetStatus parse_status(std::string_view text) {
  return model::status_from_db_text(text);
}
inline model::AssetNature parse_nature(std::string_view text) {
  return model::nature_from_db_text(text);
}
inline model::AssetLiquidity parse_liquidity(std::string_view text) {
  return model::liquidity_from_db_text(text);
}
inline model::AssetRisk parse_risk(std::string_view text) {
  return model::risk_from_db_text(text);
}

}  // namespace zantel_lib::infra::repo::asset_repo
