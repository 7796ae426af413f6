// The argument records of the MCP tools and prompts, as their bodies receive them. They only carry what
// the caller sent: no defaults, no trimming, enumeration words and dates still text; an optional member
// is none when its key was missing or null. Read by extract_args.h, described by schemas.h (both from
// the one field list in arg_fields.h). Plain values; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zantel_lib::service::mcp::handler {

// A free JSON object (extended attributes), its members in ascending byte order of their names.
using JsonObject = std::map<std::string, nlohmann::json>;

struct ListCategoriesArgs {
  std::optional<std::string> institution_id;
};

struct ListAssetsArgs {
  std::optional<std::string> category_id;
  std::optional<std::string> status;
  std::optional<std::string> nature;
  std::optional<std::string> liquidity;
  std::optional<std::string> risk;
  std::optional<std::string> currency;
};

struct GetLatestPositionsArgs {
  std::optional<bool> include_history;
  std::optional<int64_t> history_count;
  std::optional<std::string> sort_by;
  std::optional<std::string> nature;
  std::optional<std::string> currency;
};

struct AssetIdArgs {
  std::string asset_id;
};

struct GetAssetSnapshotsArgs {
  std::string asset_id;
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
  std::optional<int64_t> limit;
};

struct GetWealthTimelineArgs {
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
  std::optional<std::string> granularity;
  std::optional<std::string> category_id;
  std::optional<std::string> institution_id;
  std::optional<std::string> nature;
  std::optional<std::string> liquidity;
  std::optional<std::string> risk;
  std::optional<std::string> currency;
};

struct GetExchangeRateArgs {
  std::string from_currency;
  std::string to_currency;
  std::optional<std::string> date;
};

struct DateRangeArgs {
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
};

struct SearchAssetsArgs {
  std::string keyword;
};

struct UpsertSnapshotArgs {
  std::string asset_id;
  std::string snapshot_date;
  double amount = 0;
  std::string currency;
  std::string exchange_rate;  // decimal texts, digit for digit as sent
  std::string quantity;
  std::string unit_price;
  std::optional<std::string> note;
};

struct CreateAssetArgs {
  std::string category_id;
  std::string name;
  std::string currency;
  std::string nature;
  std::string liquidity;
  std::string risk;
  std::optional<double> initial_quantity;
  std::optional<double> initial_unit_price;
  std::optional<double> initial_market_value;
  std::optional<std::vector<std::string>> tags;
  std::optional<JsonObject> attributes;
};

struct UpdateAssetArgs {
  std::string asset_id;
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> tags;
  std::optional<JsonObject> attributes;
  std::optional<std::string> status;
};

struct AddLifeEventArgs {
  std::string event_date;
  std::string title;
  std::optional<std::string> description;
};

struct AnalyzeAssetPerformancePromptArgs {
  std::string asset_id;
};

struct RebalanceSuggestionPromptArgs {
  std::optional<std::string> target_allocation;
};

struct GenerateInvestmentReportPromptArgs {
  std::optional<std::string> period;
  std::optional<std::string> include_charts;  // text, as the caller wrote it
};

}  // namespace zantel_lib::service::mcp::handler
