/*
 * Answers a resource URI with JSON text by trying the fixed URIs first and then the per-asset
 * forms under one prefix. One connection and one read scope cover the whole request. Each branch
 * runs its query, passes the rows through a computation where one is needed, and serializes the
 * outcome. Results have three states: text, none for an asset that does not exist, and an error
 * for a failed query or an unknown URI.
 */
#include "service/mcp/resources/read_resource.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/db/transaction.h"
#include "model/analysis_json.h"
#include "model/mcp_rows_json.h"
#include "platform/json/record.h"
#include "platform/json/writer.h"
#include "read_model/asset_queries.h"
#include "read_model/base_values.h"
#include "read_model/net_worth_history.h"
#include "read_model/portfolio_analysis.h"
#include "read_model/positions.h"
#include "read_model/rounding.h"
#include "read_model/snapshot_queries.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/resources/load_positions.h"

namespace zantel_lib::service::mcp::resources {
namespace {

using infra::db::Connection;
using Outcome = platform::Result<std::optional<std::string>>;

constexpr std::string_view kAssetPrefix = "zantel://asset/";
constexpr std::string_view kSnapshotsSuffix = "/snapshots";
constexpr std::string_view kXirrSuffix = "/xirr";

// For model types, which have a record form; JSON values assembled by hand go through
// generic_content instead.
template <class T>
Outcome content(const T& value) {
  return std::optional<std::string>(platform::json::to_text(value));
}

Outcome generic_content(const nlohmann::json& value) {
  return std::optional<std::string>(platform::json::write_value(value));
}

// Joins a query to its serializer: an error skips `make` and is passed on, so the lambdas in this
// file see only rows that loaded.
template <class T, class Make>
Outcome from(platform::Result<T> result, Make make) {
  if (!result) return fwd(result);
  return make(*result);
}

platform::Result<std::vector<model::AssetRow>> active_assets(Connection& connection) {
  read_model::AssetFilter filter;
  filter.status = model::AssetStatus::Active;
  return read_model::list_assets(connection, filter);
}

// The listing's result is handed over whole, error included, so a failed listing needs no check
// here.
platform::Result<std::vector<model::AssetRow>> active_assets_in_base(Connection& connection) {
  return read_model::in_base(connection, active_assets(connection));
}

// None when `uri` names no fixed resource.
std::optional<Outcome> read_fixed(Connection& connection, std::string_view uri) {
  if (uri == "zantel://portfolio/positions") {
    // Plain rows are enough, because load_positions does the conversion into the base currency
    // itself.
    auto assets = active_assets(connection);
    if (!assets) return fwd(assets);
    return from(load_positions(connection, std::move(*assets)), [](const auto& p) { return content(p); });
  }
  if (uri == "zantel://portfolio/summary")
    return from(active_assets_in_base(connection),
                [](const auto& a) { return content(read_model::compute_portfolio_summary(a)); });
  if (uri == "zantel://portfolio/assets")
    return from(read_model::in_base(connection, read_model::list_assets(connection, std::nullopt)),
                [](const auto& a) { return content(a); });
  if (uri == "zantel://portfolio/institutions")
    return from(read_model::list_institutions(connection), [](const auto& i) { return content(i); });
  if (uri == "zantel://portfolio/risk-matrix")
    return from(active_assets_in_base(connection),
                [](const auto& a) { return content(read_model::compute_risk_matrix(a)); });
  if (uri == "zantel://portfolio/liquidity-matrix")
    return from(active_assets_in_base(connection),
                [](const auto& a) { return content(read_model::compute_liquidity_matrix(a)); });
  if (uri == "zantel://portfolio/timeline")
    return from(
        read_model::get_net_worth_history(connection, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        [](const auto& p) { return content(p); });
  if (uri == "zantel://portfolio/life-events")
    return from(read_model::list_life_events(connection, std::nullopt, std::nullopt),
                [](const auto& e) { return content(e); });
  // The base currency comes back as plain text rather than a result, so this branch has no failure
  // to pass on.
  if (uri == "zantel://settings/base-currency")
    return generic_content(nlohmann::json{{"currency", read_model::get_base_currency(connection)}});
  if (uri == "zantel://settings/currencies")
    return from(read_model::list_currencies(connection), [](const auto& c) { return content(c); });
  return std::nullopt;
}

// A rate that could not be computed is written as null, so the key is present either way.
nlohmann::json rate_value(const std::optional<double>& rate) {
  return rate ? nlohmann::json(*rate) : nlohmann::json(nullptr);
}

platform::Result<std::optional<double>> asset_xirr(Connection& connection, const model::AssetRow& asset) {
  auto summary = read_model::summarize_valuations(connection, asset.id, asset.current_market_value);
  if (!summary) return fwd(summary);
  return summary->xirr;
}

// Reads the asset first because the XIRR needs its current market value, and because that
// separates "no such asset" (none) from "asset without a rate" ({"xirr":null}).
Outcome read_xirr(Connection& connection, std::string_view id) {
  auto asset = read_model::get_asset(connection, id);
  if (!asset) return fwd(asset);
  if (!*asset) return std::optional<std::string>();
  return from(asset_xirr(connection, **asset), [](const auto& rate) {
    return generic_content(nlohmann::json{{"xirr", rate_value(rate)}});
  });
}

// Builds the detail from several queries on the same connection. Failures of the asset,
// conversion, category or XIRR queries end it; a missing category or institution only leaves a
// null.
Outcome read_detail(Connection& connection, std::string_view id) {
  auto found = read_model::get_asset(connection, id);
  if (!found) return fwd(found);
  if (!*found) return std::optional<std::string>();
  auto& asset = **found;
  // convert_to_base takes a range, so the single row is wrapped in a span of one and changed in
  // place. It has to run before the base fields are copied into the detail below.
  if (auto converted = read_model::convert_to_base(connection, std::span(&asset, 1)); !converted)
    return fwd(converted);
  auto category = read_model::get_category(connection, asset.category_id);
  if (!category) return fwd(category);
  nlohmann::json institution = nullptr;
  // The institution is reached through the category, so without a category it stays null and is
  // not queried.
  if (*category) {
    // The detail stays readable without its institution.
    if (auto inst = read_model::get_institution(connection, (*category)->institution_id); inst && *inst)
      institution = platform::json::to_value(**inst);
  }
  auto rate = asset_xirr(connection, asset);
  if (!rate) return fwd(rate);

  nlohmann::json detail;
  detail["adjustedCostBasis"] = asset.adjusted_cost_basis;
  detail["adjustedCostBasisBase"] = asset.adjusted_cost_basis_base;
  // Absent attributes are written as {}, so a client can treat the field as an object without
  // testing for null.
  detail["attributes"] = asset.attributes.value_or(nlohmann::json::object());
  detail["baseMarketValue"] = asset.current_base_market_value;
  detail["category"] = *category ? platform::json::to_value(**category) : nlohmann::json(nullptr);
  detail["currency"] = asset.currency;
  detail["id"] = asset.id;
  detail["institution"] = std::move(institution);
  detail["latestSnapshotDate"] =
      asset.latest_snapshot_time ? nlohmann::json(*asset.latest_snapshot_time) : nlohmann::json(nullptr);
  detail["liquidity"] = asset.liquidity;
  detail["marketValue"] = asset.current_market_value;
  detail["name"] = asset.name;
  detail["nature"] = asset.nature;
  detail["quantity"] = asset.current_quantity;
  detail["risk"] = asset.risk;
  detail["status"] = asset.status;
  detail["tags"] = asset.tags;
  detail["unitPrice"] = asset.current_unit_price;
  // The rate passes through round4 here, while the separate XIRR resource gives it as computed.
  detail["xirr"] = *rate ? nlohmann::json(read_model::round4(**rate)) : nlohmann::json(nullptr);
  return generic_content(detail);
}

}  // namespace

platform::Result<std::optional<std::string>> read_resource(const McpServerState& state,
                                                           std::string_view uri) {
  // Declared before the scope and so destroyed after it: the read scope ends while its connection
  // is still leased.
  auto connection = db::open_connection(state);
  if (!connection) return fwd(connection);
  // Every statement of one answer reads the same snapshot of the data; the scope ends unwritten.
  auto scope = infra::db::Transaction::begin_read(*connection);
  if (!scope) return fwd(scope);

  // The outer optional only says whether the URI is a fixed one. A fixed URI whose query failed
  // still returns here, with its error, and does not fall through to the asset forms.
  if (auto fixed = read_fixed(*connection, uri)) return std::move(*fixed);

  if (uri.size() >= kAssetPrefix.size() && uri.starts_with(kAssetPrefix)) {
    const auto rest = uri.substr(kAssetPrefix.size());
    if (rest.size() >= kSnapshotsSuffix.size() && uri.ends_with(kSnapshotsSuffix)) {
      const auto id = rest.substr(0, rest.size() - kSnapshotsSuffix.size());
      // Existence of the asset is not checked here, so an unknown id does not give none as the
      // detail and XIRR forms do; the answer is whatever list the query returns.
      return from(read_model::list_snapshots(*connection, id, std::nullopt),
                  [](const auto& s) { return content(s); });
    }
    if (rest.size() >= kXirrSuffix.size() && uri.ends_with(kXirrSuffix))
      return read_xirr(*connection, rest.substr(0, rest.size() - kXirrSuffix.size()));
    // Must come last: whatever follows the prefix without a known suffix is taken whole as an id,
    // further slashes included.
    return read_detail(*connection, rest);
  }
  return platform::fail(fmt::format("Unknown resource URI: {}", uri));
}

}  // namespace zantel_lib::service::mcp::resources
