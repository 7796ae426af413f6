// Read queries of the MCP data layer over the account hierarchy and the metadata table: filtered and
// searched asset lists, single rows by id, institution and category lists, the base currency and the
// known currencies. Each borrows the caller's connection for the call; never writes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/enums.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

using infra::db::Connection;
using platform::Result;

// Each present field must hold: ids and codes compare exactly with the stored text, the levels with the
// text the row reads back as, so every stored spelling of a level matches it ("fixed" and "low" are both
// Low, "fluid" and "very_high" both VeryHigh).
struct AssetFilter {
  std::optional<std::string> category_id;
  std::optional<model::AssetStatus> status;
  std::optional<model::AssetNature> nature;
  std::optional<model::AssetLiquidity> liquidity;
  std::optional<model::AssetRisk> risk;
  std::optional<std::string> currency;
};

bool matches(const model::AssetRow& row, const AssetFilter& filter);

// Highest stored market value first.
Result<std::vector<model::AssetRow>> list_assets(Connection& connection,
                                                 const std::optional<AssetFilter>& filter);
// Every stored asset in table order, each handed to `visit` as it is read (its texts live until the call
// returns). A row that cannot be mapped fails the read as it fails list_assets; the rows before it were
// visited.
Result<void> visit_assets(Connection& connection, const std::function<void(const model::AssetRow&)>& visit);
// Name or stored tags text LIKE "%keyword%" (the keyword's own % and _ act as wildcards); every status.
Result<std::vector<model::AssetRow>> search_assets(Connection& connection, std::string_view keyword);
Result<std::optional<model::AssetRow>> get_asset(Connection& connection, std::string_view id);
Result<std::optional<model::CategoryRow>> get_category(Connection& connection, std::string_view id);
Result<std::optional<model::InstitutionRow>> get_institution(Connection& connection, std::string_view id);
Result<std::vector<model::InstitutionRow>> list_institutions(Connection& connection);
Result<std::vector<model::CategoryRow>> list_categories(Connection& connection,
                                                        const std::optional<std::string>& institution_id);
// Keys with a NULL value are left out.
Result<std::unordered_map<std::string, std::string>> load_app_metadata(Connection& connection);
// The base currency as every conversion reads it: the stored code, else model::kFallbackBaseCurrency
// (also on a database error).
std::string get_base_currency(Connection& connection);
// Distinct stored rate currencies ascending, with the base currency first when it is not among them.
Result<std::vector<std::string>> list_currencies(Connection& connection);

}  // namespace zantel_lib::read_model
