// The JSON Schema documents of the argument records (dialect 2020-12), generated from their field
// declarations: the root document (with "title" and "$schema") that the prompt catalogue reads, the
// input schema (without "title" and "description") that a tool publishes, and the shared empty-object
// schema of the tools without arguments. Each is built once per process on first use, then shared
// read-only; any thread.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace zantel_lib::service::mcp::handler {

inline constexpr const char* kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// Instantiated for the sixteen records of args.h.
template <class T>
const nlohmann::json& root_argument_schema();

// Instantiated for the thirteen tool records. Throws std::logic_error "Invalid input schema for `{}`:
// {}" should the root document fail the input-schema check, a defect no record has.
template <class T>
std::shared_ptr<const nlohmann::json> input_schema();

// {"properties":{},"type":"object"}.
std::shared_ptr<const nlohmann::json> empty_object_schema();

// Why a root document is no input schema (its top-level "type" must be the text "object"), or none.
std::optional<std::string> input_schema_problem(const nlohmann::json& root);

}  // namespace zantel_lib::service::mcp::handler
