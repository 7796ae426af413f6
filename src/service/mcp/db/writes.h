// The MCP side's own writes: a new asset with its first valuation, a valuation with the page's
// recomputation of the asset's position (position_update.h), a change of an asset's name, tags, attributes or
// status, and a new life event. Inputs are checked first (zero-padded dates, plain decimal texts, finite
// numbers); each write is all or nothing. The caller's connection and thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/enums.h"
#include "platform/error/error.h"

namespace zantel_lib::service::mcp::db {

using infra::db::Connection;
using platform::Result;

struct CreateAssetInput {
  std::string category_id;
  std::string name;
  std::string currency;
  model::AssetNature nature = model::AssetNature::Asset;
  model::AssetLiquidity liquidity = model::AssetLiquidity::Medium;
  model::AssetRisk risk = model::AssetRisk::Medium;
  std::optional<double> initial_quantity;
  std::optional<double> initial_unit_price;
  std::optional<double> initial_market_value;
  std::optional<std::vector<std::string>> tags;
  std::optional<nlohmann::json> attributes;  // an object
  // The first valuation's rate into the base currency, a positive plain decimal text: needed only when
  // the asset gets one (writes_first_valuation), and then its absence fails the write.
  std::optional<std::string> first_valuation_rate;
};

struct UpsertSnapshotInput {
  std::string asset_id;
  std::string snapshot_date;  // "YYYY-MM-DD"
  double amount = 0;
  std::string currency;
  std::string exchange_rate;  // plain decimal texts, stored as given
  std::string quantity;
  std::string unit_price;
  std::optional<std::string> note;
};

struct AssetChanges {
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> tags;
  std::optional<nlohmann::json> attributes;
  std::optional<model::AssetStatus> status;
};

struct InsertLifeEventInput {
  std::string event_date;  // "YYYY-MM-DD"
  std::string title;
  std::optional<std::string> description;
};

// Whether create_asset writes a first valuation: when a market value was given or quantity and unit price
// are both above 0.
bool writes_first_valuation(const CreateAssetInput& input);
// The new asset's id. The first valuation is dated today (the local date), its amount quantity × unit
// price, which is also the asset's market value.
Result<std::string> create_asset(Connection& connection, const CreateAssetInput& input);
// The valuation's id (the existing row's when that asset already has one on that date). The amount stored
// is quantity × unit price, whatever amount was sent; a rate not above 0 or a converted amount beyond the
// decimal range is refused with nothing stored (model/valuation_rules.h).
Result<std::string> upsert_snapshot(Connection& connection, const UpsertSnapshotInput& input);
// False when there was nothing to change; true once the update ran, whether or not the id exists.
Result<bool> update_asset(Connection& connection, const std::string& asset_id, const AssetChanges& changes);
// The new event's id.
Result<std::string> insert_life_event(Connection& connection, const InsertLifeEventInput& input);

}  // namespace zantel_lib::service::mcp::db
