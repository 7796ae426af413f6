#include "commands/parsed_args.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace zantel_lib::commands {

namespace {

// The prefix and the description make one message: the page shows it whole.
template <class T>
platform::Result<T> prefixed(platform::Result<T> parsed, std::string_view prefix) {
  if (parsed || prefix.empty()) return parsed;
  return platform::fail(fmt::format("{}{}", prefix, parsed.error().message()));
}

}  // namespace

platform::Result<platform::uuid::Uuid> parse_id(std::string_view text, std::string_view prefix) {
  return prefixed(platform::uuid::Uuid::parse(text), prefix);
}

platform::Result<platform::time::Date> parse_date(std::string_view text, std::string_view prefix) {
  return prefixed(platform::time::Date::parse(text), prefix);
}

}  // namespace zantel_lib::commands
