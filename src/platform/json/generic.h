// Codec of the generic value nlohmann::json: written by the writer's number and escape rules with
// its keys in ascending byte order; read from text as a whole value (a repeated key keeps the later
// value) or taken as is from a parsed value. Callers that use it include <nlohmann/json.hpp>.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/json/codec.h"

namespace zantel_lib::platform::json {

template <>
struct Codec<nlohmann::json> {
  static void write(Writer& w, const nlohmann::json& v);
  static Result<nlohmann::json> read(TextReader& r);
  static Result<nlohmann::json> read(ValueReader& r);
};

}  // namespace zantel_lib::platform::json
