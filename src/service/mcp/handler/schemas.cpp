/*
 * Generates JSON Schema documents from the field declarations that Describe holds for a record.
 * argument_schema runs add_property over the fields, the overload deciding between required and
 * optional treatment; root_argument_schema adds the title and dialect, and input_schema checks
 * that root and hands out a trimmed copy. Each finished document sits in a function-local static,
 * one per record type, which the language initialises once even when threads race for it.
 */
#include "service/mcp/handler/schemas.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "service/mcp/handler/arg_fields.h"

namespace zantel_lib::service::mcp::handler {

namespace {

namespace pj = platform::json;

// The schema of a field's kind, before it admits null.
template <class V>
nlohmann::json kind_schema() {
  if constexpr (std::is_same_v<V, std::string>) {
    return {{"type", "string"}};
  } else if constexpr (std::is_same_v<V, bool>) {
    return {{"type", "boolean"}};
  } else if constexpr (std::is_same_v<V, int64_t>) {
    return {{"format", "int64"}, {"type", "integer"}};
  } else if constexpr (std::is_same_v<V, double>) {
    return {{"format", "double"}, {"type", "number"}};
  } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
    return {{"items", {{"type", "string"}}}, {"type", "array"}};
  } else {
    // A field of any other type stops the build here, so a new kind needs its own branch first.
    static_assert(std::is_same_v<V, JsonObject>);
    return {{"additionalProperties", true}, {"type", "object"}};
  }
}

template <class T, class M>
void add_property(nlohmann::json& doc, const ArgField<pj::RequiredField<T, M>>& f) {
  nlohmann::json s = kind_schema<M>();
  s["description"] = std::string(f.description);
  doc["properties"][std::string(f.key)] = std::move(s);
  // Pushing onto the missing member turns null into an array, so "required" appears with the first
  // required field and keeps declaration order.
  doc["required"].push_back(std::string(f.key));
}

template <class T, class X>
void add_property(nlohmann::json& doc, const ArgField<pj::OptionalField<T, X>>& f) {
  nlohmann::json s = kind_schema<X>();
  // An optional int64 field ends up with "format":"int64", "type":["integer","null"] and
  // "default":null, and its key is not added to "required".
  s["type"] = nlohmann::json::array({s["type"], "null"});
  s["description"] = std::string(f.description);
  s["default"] = nullptr;
  doc["properties"][std::string(f.key)] = std::move(s);
}

// The document without "title" and "$schema"; "required" only when a field is required.
template <class T>
nlohmann::json argument_schema() {
  nlohmann::json doc = {{"type", "object"}};
  std::apply([&](const auto&... f) { (add_property(doc, f), ...); }, pj::Describe<T>::fields);
  return doc;
}

}  // namespace

template <class T>
const nlohmann::json& root_argument_schema() {
  static const nlohmann::json root = [] {
    nlohmann::json doc = argument_schema<T>();
    if (!doc.contains("title")) doc["title"] = std::string(pj::Describe<T>::name);
    doc["$schema"] = kSchemaDialect;
    return doc;
  }();
  return root;
}

std::optional<std::string> input_schema_problem(const nlohmann::json& root) {
  const auto type = root.find("type");
  if (type == root.end()) return "schema is missing the `type` member; MCP requires root type \"object\"";
  // The get_ref below throws on anything but a string, so this test must come first:
  // ["object","null"] is reported here, "array" by the next test.
  if (!type->is_string())
    return fmt::format("unexpected form of `type`: {}; expected \"object\"", type->dump());
  if (type->get_ref<const std::string&>() != "object") {
    return fmt::format("MCP requires root type \"object\", found \"{}\"",
                       type->get_ref<const std::string&>());
  }
  return std::nullopt;
}

template <class T>
std::shared_ptr<const nlohmann::json> input_schema() {
  static const std::shared_ptr<const nlohmann::json> schema = [] {
    const nlohmann::json& root = root_argument_schema<T>();
    if (auto problem = input_schema_problem(root)) {
      // A throw leaves the static uninitialised, so a later call builds and checks again.
      throw std::logic_error(
          fmt::format("Invalid input schema for `zantel_lib::service::mcp::handler::{}`: {}",
                      pj::Describe<T>::name, *problem));
    }
    // The shared root must keep its title for its other readers, hence the copy. Only top-level
    // members are erased; the descriptions of the properties remain, as does "$schema".
    nlohmann::json copy = root;
    copy.erase("title");
    copy.erase("description");
    return std::make_shared<const nlohmann::json>(std::move(copy));
  }();
  return schema;
}

std::shared_ptr<const nlohmann::json> empty_object_schema() {
  static const auto schema = std::make_shared<const nlohmann::json>(
      nlohmann::json{{"properties", nlohmann::json::object()}, {"type", "object"}});
  return schema;
}

// The templates are defined in this source file, so each record must be instantiated here or its
// users fail to link. Tool records get both documents, prompt records just the root.
#define ZANTEL_ROOT(T) template const nlohmann::json& root_argument_schema<T>();
#define ZANTEL_TOOL(T) \
  ZANTEL_ROOT(T)       \
  template std::shared_ptr<const nlohmann::json> input_schema<T>();

ZANTEL_TOOL(ListCategoriesArgs)
ZANTEL_TOOL(ListAssetsArgs)
ZANTEL_TOOL(GetLatestPositionsArgs)
ZANTEL_TOOL(AssetIdArgs)
ZANTEL_TOOL(GetAssetSnapshotsArgs)
ZANTEL_TOOL(GetWealthTimelineArgs)
ZANTEL_TOOL(GetExchangeRateArgs)
ZANTEL_TOOL(DateRangeArgs)
ZANTEL_TOOL(SearchAssetsArgs)
ZANTEL_TOOL(UpsertSnapshotArgs)
ZANTEL_TOOL(CreateAssetArgs)
ZANTEL_TOOL(UpdateAssetArgs)
ZANTEL_TOOL(AddLifeEventArgs)
ZANTEL_ROOT(AnalyzeAssetPerformancePromptArgs)
ZANTEL_ROOT(RebalanceSuggestionPromptArgs)
ZANTEL_ROOT(GenerateInvestmentReportPromptArgs)
#undef ZANTEL_TOOL
#undef ZANTEL_ROOT

}  // namespace zantel_lib::service::mcp::handler
