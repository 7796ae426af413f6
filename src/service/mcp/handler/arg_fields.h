// The one declaration of each argument record: its name and, per field in declared order, the key, the
// member (whose type is the field's kind), whether it is required and its description for AI clients.
// The reader (the record mapping), the schema documents and the prompt argument lists all follow from
// it. Heavy (the record mapping): included only by the handler's reading and schema sources.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/json/record.h"
#include "service/mcp/handler/args.h"

namespace zantel_lib::service::mcp::handler {

// A record field with its description; reads exactly as the field it wraps.
template <class F>
struct ArgField : F {
  // Declared in the derived struct, so code written for F's members works unchanged on an
  // ArgField.
  std::string_view description;
};

// T and M are both deduced from the member pointer, so a field's kind follows the record's
// declaration and cannot drift from it. Changing the member's type in the record changes the field
// here without an edit.
template <class T, class M>
constexpr ArgField<platform::json::RequiredField<T, M>> required_arg(std::string_view key, M T::*member,
                                                                     std::string_view description) {
  // The inner braces initialise the wrapped field as the base class, and the description follows
  // as the wrapper's own member. This needs ArgField to stay an aggregate, so giving it a
  // constructor would break both helpers.
  return {{key, member}, description};
}

// Accepts only std::optional members, so marking a plain member as optional does not compile. X is
// the type inside the optional, and absence stays visible to the tool as an empty value.
template <class T, class X>
constexpr ArgField<platform::json::OptionalField<T, X>> optional_arg(std::string_view key,
                                                                     std::optional<X> T::*member,
                                                                     std::string_view description) {
  return {{key, member, false}, description};
}

}  // namespace zantel_lib::service::mcp::handler

namespace zantel_lib::platform::json {

namespace mcp_args = service::mcp::handler;

// The specialisations sit in this namespace because a template can only be specialised in its own
// namespace or one that encloses it.
template <>
struct Describe<mcp_args::ListCategoriesArgs> {
  using T = mcp_args::ListCategoriesArgs;
  // A separate literal, not derived from the type, so renaming the struct leaves this text as it
  // was until it is edited too.
  static constexpr std::string_view name = "ListCategoriesArgs";
  // A tuple, because each field has its own type. It is inline so that several sources can include
  // the header without defining it twice.
  static inline const auto fields = std::make_tuple(mcp_args::optional_arg(
      "institutionId", &T::institution_id, "Institution ID (optional; returns all categories when omitted)"));
};

template <>
struct Describe<mcp_args::ListAssetsArgs> {
  using T = mcp_args::ListAssetsArgs;
  static constexpr std::string_view name = "ListAssetsArgs";
  // The default named for status is only text for the client: an omitted status arrives as an
  // empty optional, and the code that reads it has to apply the default.
  static inline const auto fields = std::make_tuple(
      mcp_args::optional_arg("categoryId", &T::category_id, "Filter by category ID"),
      mcp_args::optional_arg("status", &T::status,
                             "Filter by status (Active / Archived / Hidden; defaults to Active)"),
      mcp_args::optional_arg("nature", &T::nature, "Filter by nature (Asset / Liability)"),
      mcp_args::optional_arg("liquidity", &T::liquidity,
                             "Filter by liquidity (VeryHigh / High / Medium / Low)"),
      mcp_args::optional_arg("risk", &T::risk, "Filter by risk level (Low / Medium / High)"),
      mcp_args::optional_arg("currency", &T::currency, "Filter by currency (e.g., CNY, HKD, USD)"));
};

template <>
struct Describe<mcp_args::GetLatestPositionsArgs> {
  using T = mcp_args::GetLatestPositionsArgs;
  static constexpr std::string_view name = "GetLatestPositionsArgs";
  // The defaults in these texts mirror get_latest_positions: value_or(false) for the history,
  // kDefaultHistoryCount for the count and the fall-through of sort_key for the order. Change both
  // sides together. historyCount has no effect unless includeHistory is true.
  static inline const auto fields = std::make_tuple(
      mcp_args::optional_arg(
          "includeHistory", &T::include_history,
          "Also return the latest N historical snapshots per asset for trend analysis (default false)"),
      mcp_args::optional_arg("historyCount", &T::history_count,
                             "Number of historical snapshots to return when includeHistory=true (default 2)"),
      mcp_args::optional_arg("sortBy", &T::sort_by,
                             "Sort field (name / marketValue / pnl / xirr / allocation; default marketValue "
                             "descending)"),
      mcp_args::optional_arg("nature", &T::nature, "Filter by nature (Asset / Liability; default all)"),
      mcp_args::optional_arg("currency", &T::currency, "Filter by currency (default all)"));
};

// Shared by get_asset_detail and get_asset_xirr, so a change of key or text here shows in both
// tools.
template <>
struct Describe<mcp_args::AssetIdArgs> {
  using T = mcp_args::AssetIdArgs;
  static constexpr std::string_view name = "AssetIdArgs";
  static inline const auto fields =
      std::make_tuple(mcp_args::required_arg("assetId", &T::asset_id, "Asset ID"));
};

template <>
struct Describe<mcp_args::GetAssetSnapshotsArgs> {
  using T = mcp_args::GetAssetSnapshotsArgs;
  static constexpr std::string_view name = "GetAssetSnapshotsArgs";
  // The date form and the limit of 100 are stated for the client only; nothing in this declaration
  // checks the one or applies the other.
  static inline const auto fields = std::make_tuple(
      mcp_args::required_arg("assetId", &T::asset_id, "Asset ID"),
      mcp_args::optional_arg("fromDate", &T::from_date, "Start date (YYYY-MM-DD)"),
      mcp_args::optional_arg("toDate", &T::to_date, "End date (YYYY-MM-DD)"),
      mcp_args::optional_arg("limit", &T::limit, "Maximum number of records to return (default 100)"));
};

template <>
struct Describe<mcp_args::GetWealthTimelineArgs> {
  using T = mcp_args::GetWealthTimelineArgs;
  static constexpr std::string_view name = "GetWealthTimelineArgs";
  // Nature, liquidity and risk are plain text here and are checked later by read_tag_filters,
  // which can refuse the call. The category, institution and currency filters are passed on as
  // sent. "Default monthly" must match the value_or in get_wealth_timeline.
  static inline const auto fields = std::make_tuple(
      mcp_args::optional_arg("fromDate", &T::from_date, "Start date (YYYY-MM-DD)"),
      mcp_args::optional_arg("toDate", &T::to_date, "End date (YYYY-MM-DD)"),
      mcp_args::optional_arg("granularity", &T::granularity,
                             "Data granularity (daily / weekly / monthly; default monthly)"),
      mcp_args::optional_arg("categoryId", &T::category_id, "Filter by asset category (optional)"),
      mcp_args::optional_arg("institutionId", &T::institution_id, "Filter by institution (optional)"),
      mcp_args::optional_arg("nature", &T::nature, "Filter by nature (optional: Asset / Liability)"),
      mcp_args::optional_arg("liquidity", &T::liquidity, "Filter by liquidity (optional)"),
      mcp_args::optional_arg("risk", &T::risk, "Filter by risk level (optional)"),
      mcp_args::optional_arg("currency", &T::currency, "Filter by currency (optional, e.g., CNY, HKD, USD)"));
};

template <>
struct Describe<mcp_args::GetExchangeRateArgs> {
  using T = mcp_args::GetExchangeRateArgs;
  static constexpr std::string_view name = "GetExchangeRateArgs";
  // The two currencies differ only by key, so take care to pair each key with its own member:
  // swapping the pointers would still compile and would reverse the direction of the rate.
  static inline const auto fields = std::make_tuple(
      mcp_args::required_arg("fromCurrency", &T::from_currency, "Source currency (e.g., CNY, HKD, USD)"),
      mcp_args::required_arg("toCurrency", &T::to_currency, "Target currency (e.g., CNY, HKD, USD)"),
      mcp_args::optional_arg("date", &T::date, "Query date (YYYY-MM-DD); defaults to the latest rate"));
};

template <>
struct Describe<mcp_args::DateRangeArgs> {
  using T = mcp_args::DateRangeArgs;
  static constexpr std::string_view name = "DateRangeArgs";
  // Each end is optional by itself, so a client may send only a start, only an end, or neither.
  static inline const auto fields =
      std::make_tuple(mcp_args::optional_arg("fromDate", &T::from_date, "Start date (YYYY-MM-DD)"),
                      mcp_args::optional_arg("toDate", &T::to_date, "End date (YYYY-MM-DD)"));
};

template <>
struct Describe<mcp_args::SearchAssetsArgs> {
  using T = mcp_args::SearchAssetsArgs;
  static constexpr std::string_view name = "SearchAssetsArgs";
  // The only field, and required, so a search cannot be asked for without a keyword.
  static inline const auto fields =
      std::make_tuple(mcp_args::required_arg("keyword", &T::keyword, "Search keyword"));
};

template <>
struct Describe<mcp_args::UpsertSnapshotArgs> {
  using T = mcp_args::UpsertSnapshotArgs;
  static constexpr std::string_view name = "UpsertSnapshotArgs";
  // The asset id and the date together name the valuation, so sending the same pair again replaces
  // it. The amount is required although upsert_snapshot stores quantity × unit price: an amount of
  // 90 sent with quantity 10 and unit price 8 is stored as 80.
  static inline const auto fields = std::make_tuple(
      mcp_args::required_arg("assetId", &T::asset_id, "Asset ID"),
      mcp_args::required_arg("snapshotDate", &T::snapshot_date, "Snapshot date (YYYY-MM-DD)"),
      mcp_args::required_arg("amount", &T::amount, "Total market value of the asset (in original currency)"),
      mcp_args::required_arg("currency", &T::currency, "Currency (e.g., CNY, HKD)"),
      mcp_args::required_arg("exchangeRate", &T::exchange_rate,
                             "Exchange rate (relative to the base currency)"),
      mcp_args::required_arg("quantity", &T::quantity, "Quantity / number of shares"),
      mcp_args::required_arg("unitPrice", &T::unit_price, "Unit price"),
      mcp_args::optional_arg("note", &T::note, "Note (optional)"));
};

template <>
struct Describe<mcp_args::CreateAssetArgs> {
  using T = mcp_args::CreateAssetArgs;
  static constexpr std::string_view name = "CreateAssetArgs";
  // Nature, liquidity and risk are required here, although CreateAssetInput has defaults for them,
  // so a client has to choose. The three initial figures may come in any combination and
  // holding_of fills in the rest. The first valuation's rate has no key, so whoever calls
  // create_asset has to supply it.
  static inline const auto fields = std::make_tuple(
      mcp_args::required_arg("categoryId", &T::category_id, "ID of the owning category"),
      mcp_args::required_arg("name", &T::name, "Asset name"),
      mcp_args::required_arg("currency", &T::currency, "Currency (e.g., CNY, HKD, USD)"),
      mcp_args::required_arg("nature", &T::nature, "Nature: Asset or Liability"),
      mcp_args::required_arg("liquidity", &T::liquidity, "Liquidity (VeryHigh / High / Medium / Low)"),
      mcp_args::required_arg("risk", &T::risk, "Risk level (Low / Medium / High)"),
      mcp_args::optional_arg("initialQuantity", &T::initial_quantity, "Initial quantity (default 1)"),
      mcp_args::optional_arg("initialUnitPrice", &T::initial_unit_price,
                             "Initial unit price (defaults to the initial market value)"),
      mcp_args::optional_arg("initialMarketValue", &T::initial_market_value,
                             "Initial market value (defaults to quantity * unitPrice when omitted)"),
      mcp_args::optional_arg("tags", &T::tags, "Custom tags"),
      mcp_args::optional_arg("attributes", &T::attributes,
                             "Extended attributes (e.g., ticker_symbol, maturity_date, interest_rate)"));
};

template <>
struct Describe<mcp_args::UpdateAssetArgs> {
  using T = mcp_args::UpdateAssetArgs;
  static constexpr std::string_view name = "UpdateAssetArgs";
  // Only the id is required. Each omitted field leaves its column alone, and an id sent by itself
  // changes nothing. Tags and attributes replace the stored value whole, so a client that wants to
  // add one tag must send the full list.
  static inline const auto fields = std::make_tuple(
      mcp_args::required_arg("assetId", &T::asset_id, "Asset ID"),
      mcp_args::optional_arg("name", &T::name, "New name (optional)"),
      mcp_args::optional_arg("tags", &T::tags, "New tag list (optional)"),
      mcp_args::optional_arg("attributes", &T::attributes, "New extended attributes (optional)"),
      mcp_args::optional_arg("status", &T::status, "New status (optional: Active / Archived / Hidden)"));
};

template <>
struct Describe<mcp_args::AddLifeEventArgs> {
  using T = mcp_args::AddLifeEventArgs;
  static constexpr std::string_view name = "AddLifeEventArgs";
  // Of the two descriptions in the last field, T::description is the event's own text and the
  // final argument is the help shown to the client. insert_life_event checks the date, so the
  // zero-padded form is needed: 2024-03-05, not 2024-3-5.
  static inline const auto fields =
      std::make_tuple(mcp_args::required_arg("eventDate", &T::event_date, "Event date (YYYY-MM-DD)"),
                      mcp_args::required_arg("title", &T::title, "Event title"),
                      mcp_args::optional_arg("description", &T::description, "Event description (optional)"));
};

// Has the same key as AssetIdArgs but is a record of its own, so the prompt's wording can change
// without touching the tools that take an asset id.
template <>
struct Describe<mcp_args::AnalyzeAssetPerformancePromptArgs> {
  using T = mcp_args::AnalyzeAssetPerformancePromptArgs;
  static constexpr std::string_view name = "AnalyzeAssetPerformancePromptArgs";
  static inline const auto fields =
      std::make_tuple(mcp_args::required_arg("assetId", &T::asset_id, "The ID of the asset to analyze"));
};

template <>
struct Describe<mcp_args::RebalanceSuggestionPromptArgs> {
  using T = mcp_args::RebalanceSuggestionPromptArgs;
  static constexpr std::string_view name = "RebalanceSuggestionPromptArgs";
  // The raw literal lets the JSON example keep its quotes without escapes. It ends at the first
  // closing parenthesis followed by a quote, so the parenthesis before that one belongs to the
  // text, and new wording must not contain that pair.
  static inline const auto fields = std::make_tuple(
      mcp_args::optional_arg("targetAllocation", &T::target_allocation,
                             R"(Target allocation JSON (e.g., {"stock": 0.6, "bond": 0.4}))"));
};

template <>
struct Describe<mcp_args::GenerateInvestmentReportPromptArgs> {
  using T = mcp_args::GenerateInvestmentReportPromptArgs;
  static constexpr std::string_view name = "GenerateInvestmentReportPromptArgs";
  // The period is described by a list of words, but the declaration does not restrict it to them.
  // An omitted includeCharts arrives empty rather than true, so the reader of the record must
  // apply the stated default.
  static inline const auto fields = std::make_tuple(
      mcp_args::optional_arg("period", &T::period, "Reporting period: weekly, monthly, quarterly, yearly"),
      mcp_args::optional_arg("includeCharts", &T::include_charts,
                             "Whether to include chart descriptions (default true)"));
};

}  // namespace zantel_lib::platform::json
