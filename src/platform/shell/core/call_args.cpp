#include "platform/shell/core/call_args.h"

#include <fmt/format.h>

#include <algorithm>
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

std::optional<std::string_view> decode_call_args_text_member(std::string& text, std::string_view key) {
  if (blank(text)) return std::nullopt;
  json::TextReader r(text);
  std::optional<std::string_view> found;
  std::size_t written_at = 0, written_end = 0;  // where the found member's text was written
  // A member decoded in place that gives way to a later one (or to none) has its written text blanked:
  // the text then reads as it came but for that value, which the later member replaces anyway.
  const auto give_way = [&] {
    if (found) std::fill(text.begin() + written_at, text.begin() + written_end, ' ');
    found.reset();
  };
  const auto none = [&] {
    give_way();
    return std::nullopt;
  };
  if (auto kind = r.peek(); !kind || *kind != json::Kind::Object) return none();
  if (!r.begin_object()) return none();
  for (;;) {
    auto name = r.next_key();
    if (!name) return none();
    if (!*name) break;
    if (**name == key) {
      give_way();
      auto kind = r.peek();
      if (!kind) return none();
      if (*kind == json::Kind::String) {
        written_at = r.position() + 1;
        auto member = r.read_string_in_place(text.data());
        if (!member) return none();
        written_end = r.position() - 1;
        found = *member;
        continue;
      }
    }
    if (!r.skip_value()) return none();
  }
  return found;
}

}  // namespace zantel_lib::platform::shell
