// The read-only lookups: the stored records as they are, filtered as the arguments ask.
#include <nlohmann/json.hpp>

#include "model/mcp_rows_json.h"
#include "read_model/asset_queries.h"
#include "read_model/base_values.h"
#include "read_model/exchange_rates.h"
#include "read_model/snapshot_queries.h"
#include "service/mcp/handler/tool_results.h"

namespace zantel_lib::service::mcp::handler {

namespace {

// Stands in only for a limit that was not sent; it is no ceiling, so a sent 500 goes through as
// 500.
constexpr std::int64_t kDefaultSnapshotLimit = 100;
constexpr std::string_view kRateSource = "zantel Database";

// Unicode white space, for the emptiness test of a search keyword.
bool is_blank(std::string_view text) {
  // Walks the text one white-space character at a time, as raw UTF-8 bytes. Empty text never
  // enters the loop and counts as blank. For the bytes C2 A0 20, the first pass matches a two-byte
  // entry and moves i to 2, the space moves it to 3, and the answer is true.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    // U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
    static constexpr std::string_view two_byte[] = {"\xC2\x85", "\xC2\xA0"};
    static constexpr std::string_view three_byte[] = {
        "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
        "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    std::size_t width = 0;
    for (const auto space : two_byte) width = rest.starts_with(space) ? 2 : width;
    for (const auto space : three_byte) width = rest.starts_with(space) ? 3 : width;
    // The first character outside the lists settles it, and so does a cut-off sequence such as a
    // lone C2, since starts_with needs all the bytes of an entry.
    if (width == 0) return false;
    i += width;
  }
  return true;
}

// Runs `query` on the call's connection and answers its rows.
template <class Query>
ToolAnswer rows_of(const McpHandler& handler, Query&& query) {
  // The connection is a local that outlives both the query and the conversion to JSON. The query
  // runs before this function returns, which is why the callers' lambdas may capture their
  // arguments by reference.
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto rows = std::forward<Query>(query)(*connection);
  if (!rows) return internal_error(rows.error().message());
  return json_result(*rows);
}

}  // namespace

ToolAnswer list_institutions(const McpHandler& handler) {
  return rows_of(handler, [](auto& connection) { return read_model::list_institutions(connection); });
}

ToolAnswer list_categories(const McpHandler& handler, ListCategoriesArgs args) {
  return rows_of(handler, [&](auto& connection) {
    return read_model::list_categories(connection, args.institution_id);
  });
}

ToolAnswer list_assets(const McpHandler& handler, ListAssetsArgs args) {
  auto connection = open_call_connection(handler);
  // Opened before the arguments are checked, so a failure to open is reported ahead of a bad
  // status or tag.
  if (!connection) return std::unexpected(connection.error());
  read_model::AssetFilter filter;
  filter.category_id = args.category_id;
  // Stays in force when no status was sent; a status that parses replaces it.
  filter.status = model::AssetStatus::Active;  // as the tool's description says
  if (args.status) {
    auto status = parse_status(*args.status);
    if (!status) return std::unexpected(status.error());
    filter.status = *status;
  }
  // A value here means refusal, the reverse of the other checks. Status is parsed earlier, so when
  // both are bad the caller hears about the status.
  if (auto refused = read_tag_filters(filter, args.nature, args.liquidity, args.risk)) {
    return std::unexpected(std::move(*refused));
  }
  filter.currency = args.currency;
  // The listing's result goes into in_base unchecked; the single test below is the only one made
  // for both steps.
  auto rows = read_model::in_base(*connection, read_model::list_assets(*connection, filter));
  if (!rows) return internal_error(rows.error().message());
  return json_result(*rows);
}

ToolAnswer search_assets(const McpHandler& handler, SearchAssetsArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  // Only the test ignores white space; a keyword such as " gold " is searched with its spaces.
  if (is_blank(args.keyword)) return tool_error("Keyword must not be empty");
  auto rows = read_model::in_base(*connection, read_model::search_assets(*connection, args.keyword));
  if (!rows) return internal_error(rows.error().message());
  return json_result(*rows);
}

ToolAnswer get_asset_snapshots(const McpHandler& handler, GetAssetSnapshotsArgs args) {
  return rows_of(handler, [&](auto& connection) {
    // The dates are handed on as the text that was sent, and a zero or negative limit is passed on
    // unchanged too.
    return read_model::list_snapshots(
        connection, args.asset_id,
        read_model::SnapshotFilter{args.from_date, args.to_date, args.limit.value_or(kDefaultSnapshotLimit)});
  });
}

ToolAnswer get_life_events(const McpHandler& handler, DateRangeArgs args) {
  return rows_of(handler, [&](auto& connection) {
    return read_model::list_life_events(connection, args.from_date, args.to_date);
  });
}

ToolAnswer get_exchange_rate(const McpHandler& handler, GetExchangeRateArgs args) {
  auto connection = open_call_connection(handler);
  if (!connection) return std::unexpected(connection.error());
  auto rate = read_model::get_exchange_rate(*connection, args.from_currency, args.to_currency, args.date);
  if (!rate) return internal_error(rate.error().message());
  // Two layers: the outer result fails when the query fails, the inner one is empty when the query
  // worked but found no rate. They must be tested in this order, and only then may the rate be
  // read.
  if (!*rate) {
    return tool_error("No exchange rate data found for " + args.from_currency + " to " + args.to_currency);
  }
  const nlohmann::json answer = {{"date", (*rate)->date}, {"rate", (*rate)->rate}, {"source", kRateSource}};
  return json_result(answer);
}

}  // namespace zantel_lib::service::mcp::handler
