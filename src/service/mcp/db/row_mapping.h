// The row records of the MCP data layer and how one result row becomes one: columns looked up by
// name, tag texts normalised to their UpperCamelCase spellings, JSON columns parsed leniently.
// Pure functions over a row of the caller's statement; the caller's thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "infra/db/sqlite.h"
#include "model/enums.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::service::mcp::db {

using infra::db::Row;
using model::AssetRow;
using model::CategoryRow;
using model::ExchangeRateRow;
using model::InstitutionRow;
using model::LifeEventRow;
using model::SnapshotRow;
using platform::Result;

// Stored tag texts, compared after lower-casing; any other text gives Active, Asset, Medium, Medium.
model::AssetStatus parse_status(std::string_view text);
model::AssetNature parse_nature(std::string_view text);
model::AssetLiquidity parse_liquidity(std::string_view text);
model::AssetRisk parse_risk(std::string_view text);

// Each fails with the error of the first required column that cannot be read.
Result<InstitutionRow> map_institution_row(const Row& row);
Result<CategoryRow> map_category_row(const Row& row);
Result<AssetRow> map_asset_row(const Row& row);
Result<SnapshotRow> map_snapshot_row(const Row& row);
Result<LifeEventRow> map_life_event_row(const Row& row);
Result<ExchangeRateRow> map_exchange_rate_row(const Row& row);

// Positional reads of rows that make no record.
Result<std::pair<std::string, std::optional<std::string>>> read_metadata_pair(const Row& row);
Result<std::string> read_currency_code(const Row& row);

}  // namespace zantel_lib::service::mcp::db
