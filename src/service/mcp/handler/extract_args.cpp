/*
 * Turns the JSON arguments of a tool or prompt call into a typed record, or into an invalid-params
 * error. Both extract_args overloads have take_arguments detach the JSON from the call, pass it to
 * deserialize_args and put their own wording before its message. The templates are defined here
 * and not in the header, so the list at the end decides which records other sources can link
 * against.
 */
#include "service/mcp/handler/extract_args.h"

#include <nlohmann/json.hpp>

#include "service/mcp/handler/arg_fields.h"

namespace zantel_lib::service::mcp::handler {

namespace json = platform::json;
namespace rpc = platform::mcp;

template <class T>
platform::Result<T> deserialize_args(const nlohmann::json& value) {
  // Checked before the mapping so that an array or a number is reported against the record's name.
  if (!value.is_object()) {
    json::ValueReader r(value);
    return std::unexpected(r.mismatch(json::struct_expectation(json::Describe<T>::name)));
  }
  return json::from_value<T>(value);
}

namespace {

// The call's arguments, taken out of it; an empty object when it carries none.
const nlohmann::json& take_arguments(const nlohmann::json*& arguments, bool& present) {
  // Static because a reference to it is returned and must outlive this function.
  static const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json* taken = arguments;
  // Clearing the call's pointer makes a second extraction see no arguments; the JSON itself is
  // untouched.
  arguments = nullptr;
  present = taken != nullptr;
  return present ? *taken : empty;
}

}  // namespace

template <class T>
rpc::Answer<T> extract_args(rpc::ToolCall& call) {
  bool present = false;
  auto read = deserialize_args<T>(take_arguments(call.arguments, present));
  if (!read)
    return rpc::rpc_error(rpc::kInvalidParams, "failed to deserialize parameters: " + read.error().message());
  return std::move(*read);
}

template <class T>
rpc::Answer<T> extract_args(rpc::PromptCall& call) {
  bool present = false;
  auto read = deserialize_args<T>(take_arguments(call.arguments, present));
  if (!read) {
    // With asset_id required, a call without arguments gets the "Missing" wording, while a sent {}
    // gets "Failed to parse".
    return rpc::rpc_error(rpc::kInvalidParams,
                          (present ? "Failed to parse parameters: " : "Missing required parameters: ") +
                              read.error().message());
  }
  return std::move(*read);
}

// A new record needs its own line below, or its users fail to link.
#define ZANTEL_ARGS(T, Call)                                                     \
  template platform::Result<T> deserialize_args<T>(const nlohmann::json& value); \
  template rpc::Answer<T> extract_args<T>(rpc::Call & call);

ZANTEL_ARGS(ListCategoriesArgs, ToolCall)
ZANTEL_ARGS(ListAssetsArgs, ToolCall)
ZANTEL_ARGS(GetLatestPositionsArgs, ToolCall)
ZANTEL_ARGS(AssetIdArgs, ToolCall)
ZANTEL_ARGS(GetAssetSnapshotsArgs, ToolCall)
ZANTEL_ARGS(GetWealthTimelineArgs, ToolCall)
ZANTEL_ARGS(GetExchangeRateArgs, ToolCall)
ZANTEL_ARGS(DateRangeArgs, ToolCall)
ZANTEL_ARGS(SearchAssetsArgs, ToolCall)
ZANTEL_ARGS(UpsertSnapshotArgs, ToolCall)
ZANTEL_ARGS(CreateAssetArgs, ToolCall)
ZANTEL_ARGS(UpdateAssetArgs, ToolCall)
ZANTEL_ARGS(AddLifeEventArgs, ToolCall)
ZANTEL_ARGS(AnalyzeAssetPerformancePromptArgs, PromptCall)
ZANTEL_ARGS(RebalanceSuggestionPromptArgs, PromptCall)
ZANTEL_ARGS(GenerateInvestmentReportPromptArgs, PromptCall)
#undef ZANTEL_ARGS

}  // namespace zantel_lib::service::mcp::handler
