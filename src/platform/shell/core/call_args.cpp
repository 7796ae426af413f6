#include "platform/shell/core/call_args.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/json/generic.h"
#include "platform/json/record.h"
#include "platform/json/text_reader.h"

namespace zantel_lib::platform::shell {

namespace {

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

Result<CheckedArgs> read_call_args(std::string_view command, std::string_view text) {
  if (blank(text)) return CheckedArgs{};
  json::TextReader r(text);
  auto kind = r.peek();
  if (!kind) return fwd(kind);
  if (auto checked = r.check_value(); !checked) return fwd(checked);
  if (auto f = r.finish(); !f) return fwd(f);
  if (*kind != json::Kind::Object)
    return fail(fmt::format("the arguments of command {} must be a JSON object", command));
  return CheckedArgs{};
}

nlohmann::json call_args_value(std::string_view text) {
  if (blank(text)) return nlohmann::json::object();
  auto args = json::from_text<nlohmann::json>(text);
  return args ? std::move(*args) : nlohmann::json::object();
}

std::optional<std::string> call_args_text_member(std::string_view text, std::string_view key) {
  if (blank(text)) return std::nullopt;
  json::TextReader r(text);
  if (auto kind = r.peek(); !kind || *kind != json::Kind::Object) return std::nullopt;
  if (!r.begin_object()) return std::nullopt;
  std::optional<std::string> found;
  for (;;) {
    auto name = r.next_key();
    if (!name) return std::nullopt;
    if (!*name) break;
    if (**name == key) {
      auto kind = r.peek();
      if (!kind) return std::nullopt;
      if (*kind == json::Kind::String) {
        auto member = r.read_owned_string();
        if (!member) return std::nullopt;
        found = std::move(*member);
        continue;
      }
      found.reset();
    }
    if (!r.skip_value()) return std::nullopt;
  }
  return found;
}

}  // namespace zantel_lib::platform::shell
