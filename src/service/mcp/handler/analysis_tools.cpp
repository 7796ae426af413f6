// The analysis tools: positions, one asset's detail and XIRR, the wealth timeline, and the summary and
// matrices over the active assets. Read only; each call on the connection lent to it, and a body of several
// statements inside one read scope.
#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/analysis_json.h"
#include "model/mcp_rows_json.h"
#include "read_model/asset_queries.h"
#include "read_model/base_values.h"
#include "read_model/net_worth_history.h"
#include "read_model/portfolio_analysis.h"
#include "read_model/positions.h"
#include "read_model/rounding.h"
#include "read_model/snapshot_queries.h"
#include "service/mcp/handler/tool_results.h"
#include "service/mcp/resources/load_positions.h"

namespace zantel_lib::service::mcp::handler {

namespace {

constexpr std::int64_t kDefaultHistoryCount = 2;

// JSON has no form for NaN or infinity, so such a figure reaches the client as null.
nlohmann::json finite_or_null(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

// Gives null both for a rate that could not be computed and for one that is not finite. Rounding
// happens here, at output, so callers pass the full value.
nlohmann::json rate_or_null(const std::optional<double>& rate) {
  return rate ? finite_or_null(read_model::round4(*rate)) : nlohmann::json(nullptr);
}

// Leaves every field but the status at its default; get_latest_positions narrows the result
// further.
read_model::AssetFilter active_assets() {
  read_model::AssetFilter filter;
  filter.status = model::AssetStatus::Active;
  return filter;
}

// Shared by the spliced records, the asset detail and the history entries, so the key stays the
// same in each answer.
constexpr char kBaseCurrencyKey[] = "baseCurrency";

// A record's compact text with the base currency's code as its first key, so that a client can name the
// currency of every figure beside it.
std::string with_base_currency(const std::string& object_text, std::string_view base) {
  // Works on the text instead of parsing it, which keeps the record's own key order. With base
  // USD, {"a":1} becomes {"baseCurrency":"USD","a":1}. The code goes through to_text, so it is
  // quoted as a JSON string.
  std::string out =
      "{\"" + std::string(kBaseCurrencyKey) + "\":" + platform::json::to_text(std::string(base));
  // An empty record has nothing to separate; a comma there would give {"baseCurrency":"USD",},
  // which is not valid JSON. The test needs compact text, with no space between the braces.
  if (object_text != "{}") out += ',';
  // Copies from index 1 to skip the record's opening brace, which out already has; the closing
  // brace comes along with the copy.
  out.append(object_text, 1);
  return out;
}

// Each record of the list with the base currency's key.
template <class T>
ToolAnswer records_in(const std::vector<T>& records, std::string_view base) {
  std::string text = "[";
  for (const auto& record : records) {
    // The text holds only the opening bracket until the first record is added, so a size above 1
    // means a comma is due. An empty list gives [].
    if (text.size() > 1) text += ',';
    text += with_base_currency(platform::json::to_text(record), base);
  }
  text += ']';
  return platform::mcp::ToolResult{std::move(text), false};
}

// The active assets in the base currency, handed to one computation that never fails.
template <class Compute>
ToolAnswer over_active_assets(const McpHandler& handler, Compute&& compute) {
  // The connection is declared before the scope, so the scope ends first, while the connection
  // still exists; keep this order in each tool here.
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto scope = begin_read(*connection);
  if (!scope) return std::unexpected(scope.error());
  // Read inside the scope, so the currency named in the answer and the rates used for the figures
  // come from the same state of the database.
  const std::string base = read_model::get_base_currency(*connection);
  // The result of list_assets goes into in_base unopened, so the one check below covers a failed
  // query as well as a failed conversion.
  auto assets = read_model::in_base(*connection, read_model::list_assets(*connection, active_assets()));
  if (!assets) return internal_error(assets.error().message());
  return platform::mcp::ToolResult{
      with_base_currency(platform::json::to_text(std::forward<Compute>(compute)(*assets)), base), false};
}

// The asset of an id, or the tool-level failure the client reads.
struct AssetLookup {
  // Exactly one of the two members is set. Callers test failure first and may then dereference
  // asset without a check.
  std::optional<model::AssetRow> asset;
  std::optional<ToolAnswer> failure;
};

AssetLookup find_asset(infra::db::Connection& connection, const std::string& id) {
  auto asset = read_model::get_asset(connection, id);
  if (!asset) return {std::nullopt, internal_error(asset.error().message())};
  // An id with no row is the client's to correct, so it is told which id was not found; a failed
  // query goes out as an internal error instead.
  if (!*asset) return {std::nullopt, tool_error("Asset not found: " + id)};
  return {std::move(**asset), std::nullopt};
}

// The match is exact and case-sensitive. An absent key, "marketValue" and any unknown text such as
// "PNL" all end at the market value order, so a misspelt key is not refused.
read_model::PositionSortKey sort_key(const std::optional<std::string>& text) {
  if (text == "name") return read_model::PositionSortKey::Name;
  if (text == "pnl") return read_model::PositionSortKey::Pnl;
  if (text == "xirr") return read_model::PositionSortKey::Xirr;
  if (text == "allocation") return read_model::PositionSortKey::Allocation;
  return read_model::PositionSortKey::MarketValue;
}

}  // namespace

ToolAnswer get_portfolio_summary(const McpHandler& handler) {
  // The computation runs while the read scope is still open and gets amounts already converted to
  // the base currency, so assets in different currencies can be added up.
  return over_active_assets(handler,
                            [](const auto& assets) { return read_model::compute_portfolio_summary(assets); });
}

ToolAnswer get_risk_matrix(const McpHandler& handler) {
  return over_active_assets(handler,
                            [](const auto& assets) { return read_model::compute_risk_matrix(assets); });
}

ToolAnswer get_liquidity_matrix(const McpHandler& handler) {
  return over_active_assets(handler,
                            [](const auto& assets) { return read_model::compute_liquidity_matrix(assets); });
}

ToolAnswer get_asset_xirr(const McpHandler& handler, AssetIdArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto scope = begin_read(*connection);
  if (!scope) return std::unexpected(scope.error());
  auto found = find_asset(*connection, args.asset_id);
  if (found.failure) return std::move(*found.failure);
  auto snapshots = read_model::list_snapshots(*connection, found.asset->id, std::nullopt);
  if (!snapshots) return internal_error(snapshots.error().message());
  // Too few snapshots and a rate that cannot be found are ordinary answers, not failures: both
  // return a null xirr with a message giving the reason.
  if (snapshots->size() < 2) {
    return json_result(
        nlohmann::json{{"message", fmt::format("Insufficient data: at least 2 snapshots are required to "
                                               "calculate XIRR (currently {})",
                                               snapshots->size())},
                       {"xirr", nullptr}});
  }
  // Passes the market value in the asset's own currency; no base conversion takes place in this
  // tool.
  const auto rate = read_model::calculate_xirr(*snapshots, found.asset->current_market_value);
  if (!rate) {
    return json_result(nlohmann::json{
        {"message",
         "Unable to calculate XIRR: the cash flow pattern may not meet the requirements, or the "
         "iteration did not converge"},
        {"xirr", nullptr}});
  }
  // The message and the number round separately from the same rate: 0.08517 reads as "8.52%" in
  // the message, while the field goes through rate_or_null.
  return json_result(nlohmann::json{
      {"message", fmt::format("Annualized internal rate of return (XIRR): {:.2f}%", *rate * 100)},
      {"xirr", rate_or_null(rate)}});
}

ToolAnswer get_asset_detail(const McpHandler& handler, AssetIdArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto scope = begin_read(*connection);
  if (!scope) return std::unexpected(scope.error());
  auto found = find_asset(*connection, args.asset_id);
  if (found.failure) return std::move(*found.failure);
  // A reference, so that set_base_values below changes this same row before the detail is built
  // from it.
  model::AssetRow& asset = *found.asset;

  nlohmann::json category = nullptr;
  nlohmann::json institution = nullptr;
  auto category_row = read_model::get_category(*connection, asset.category_id);
  if (!category_row) return internal_error(category_row.error().message());
  // The institution is reached only through the category. An asset whose category row is missing
  // gets null for both and is still answered.
  if (*category_row) {
    category = platform::json::to_value(**category_row);
    auto institution_row = read_model::get_institution(*connection, (*category_row)->institution_id);
    if (!institution_row) return internal_error(institution_row.error().message());
    if (*institution_row) institution = platform::json::to_value(**institution_row);
  }
  auto snapshots = read_model::list_snapshots(*connection, asset.id, std::nullopt);
  if (!snapshots) return internal_error(snapshots.error().message());
  // The last snapshot is taken as the newest, so this relies on list_snapshots returning them in
  // ascending date order; latest_date below relies on it too.
  const auto newest = snapshots->empty() ? std::nullopt : std::optional(snapshots->back());
  const std::string base = read_model::get_base_currency(*connection);
  // Must come before the detail is built, which reads the base market value and base cost basis
  // set here.
  read_model::set_base_values(asset, read_model::base_rate(*connection, asset, base, newest));

  nlohmann::json latest_date = nullptr;
  if (!snapshots->empty()) {
    latest_date = snapshots->back().snapshot_date;
  } else if (asset.latest_snapshot_time) {
    // With no snapshots, the time kept on the asset row stands in, if it has one; otherwise the
    // date stays null.
    latest_date = *asset.latest_snapshot_time;
  }
  const std::optional<double> rate =
      snapshots->empty() ? std::nullopt : read_model::calculate_xirr(*snapshots, asset.current_market_value);
  // A cost basis of 1500 over 40 units gives 37.5. A quantity of 0 or below gives 0, which also
  // avoids dividing by zero.
  const double average_cost = asset.current_quantity > 0
                                  ? read_model::round2(asset.adjusted_cost_basis / asset.current_quantity)
                                  : 0.0;

  // Each entry must stay a pair that starts with a string: nlohmann::json builds an object only
  // when all of them are, and an array otherwise.
  const nlohmann::json detail = {
      {"adjustedCostBasis", finite_or_null(asset.adjusted_cost_basis)},
      {"adjustedCostBasisBase", finite_or_null(asset.adjusted_cost_basis_base)},
      {"attributes", asset.attributes.value_or(nlohmann::json::object())},
      {"averageCostPerShare", finite_or_null(average_cost)},
      {kBaseCurrencyKey, base},
      {"baseMarketValue", finite_or_null(asset.current_base_market_value)},
      {"category", category},
      {"createdAt", asset.created_at ? nlohmann::json(*asset.created_at) : nlohmann::json(nullptr)},
      {"currency", asset.currency},
      {"id", asset.id},
      {"institution", institution},
      {"latestSnapshotDate", latest_date},
      {"liquidity", asset.liquidity},
      {"marketValue", finite_or_null(asset.current_market_value)},
      {"name", asset.name},
      {"nature", asset.nature},
      {"quantity", finite_or_null(asset.current_quantity)},
      {"risk", asset.risk},
      {"status", asset.status},
      {"tags", asset.tags},
      {"unitPrice", finite_or_null(asset.current_unit_price)},
      {"xirr", rate_or_null(rate)},
  };
  return json_result(detail);
}

ToolAnswer get_wealth_timeline(const McpHandler& handler, GetWealthTimelineArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  read_model::NetWorthFilter filter;
  filter.category_id = args.category_id;
  filter.institution_id = args.institution_id;
  // A returned value here is the refusal; otherwise the filter has taken in the three texts. It
  // runs before the read scope, so a bad filter costs no query.
  if (auto refused = read_tag_filters(filter, args.nature, args.liquidity, args.risk)) {
    return std::unexpected(std::move(*refused));
  }
  filter.currency = args.currency;
  auto scope = begin_read(*connection);
  if (!scope) return std::unexpected(scope.error());
  const std::string base = read_model::get_base_currency(*connection);
  // Absent dates are passed on as absent; only the granularity gets a default here.
  auto points = read_model::get_net_worth_history(*connection, args.from_date, args.to_date,
                                                  args.granularity.value_or("monthly"), filter);
  if (!points) return internal_error(points.error().message());
  return records_in(*points, base);
}

ToolAnswer get_latest_positions(const McpHandler& handler, GetLatestPositionsArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto scope = begin_read(*connection);
  if (!scope) return std::unexpected(scope.error());
  // Starts from active assets, so the nature and currency arguments can narrow the list but never
  // bring in archived or hidden ones.
  read_model::AssetFilter filter = active_assets();
  if (args.nature) {
    auto nature = parse_nature(*args.nature);
    if (!nature) return std::unexpected(nature.error());
    filter.nature = *nature;
  }
  filter.currency = args.currency;
  auto assets = read_model::list_assets(*connection, filter);
  if (!assets) return internal_error(assets.error().message());
  auto loaded = resources::load_positions(*connection, std::move(*assets));
  if (!loaded) return internal_error(loaded.error().message());
  // Sorting waits until the positions are loaded, because it orders positions rather than asset
  // rows.
  auto positions = read_model::sort_positions(std::move(*loaded), sort_key(args.sort_by));
  const std::string base = read_model::get_base_currency(*connection);
  // Without history the records are spliced as text and baseCurrency comes first. With history
  // they pass through nlohmann::json, which sorts its keys, so clients should not depend on the
  // key order.
  if (!args.include_history.value_or(false)) return records_in(positions, base);

  // An absent count gives 2, and 0 or -3 is raised to 1, so each position asks for at least one
  // snapshot.
  const std::int64_t count =
      args.history_count ? std::max<std::int64_t>(*args.history_count, 1) : kDefaultHistoryCount;
  nlohmann::json answer = nlohmann::json::array();
  for (const auto& position : positions) {
    // One query per position, all within the same read scope. A single failure drops the whole
    // answer instead of returning some positions without history.
    auto history = read_model::latest_snapshots(*connection, position.id, count);
    if (!history) return internal_error(history.error().message());
    std::reverse(history->begin(), history->end());  // newest first
    nlohmann::json entry = platform::json::to_value(position);
    entry[kBaseCurrencyKey] = base;
    entry["snapshotHistory"] = platform::json::to_value(*history);
    answer.push_back(std::move(entry));
  }
  return json_result(answer);
}

}  // namespace zantel_lib::service::mcp::handler
