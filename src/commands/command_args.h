// How the dispatcher reads a command's arguments: one reader per argument kind (the injected
// application handle and managed states, and the JSON values under their keys), read in table order
// until the first failure, whose text rejects the call before the body runs. Used by the command
// table on the thread that runs the command.
#pragma once

#include <fmt/format.h>

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/app_state.h"
#include "commands/command_frame.h"
#include "platform/json/record.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/invocation.h"
#include "service/mcp_service.h"
#include "service/settings_service.h"

namespace zantel_lib::commands::args {

// A call's arguments as the readers see them: the generic value (for a call from the page, read from
// its text when a reader first asks for it) and, for a call made from text, that text.
class Arguments {
 public:
  Arguments(const nlohmann::json& value) : value_(&value) {}      // NOLINT(google-explicit-constructor)
  Arguments(platform::shell::Invocation& call) : call_(&call) {}  // NOLINT(google-explicit-constructor)

  const nlohmann::json& value() const { return call_ != nullptr ? call_->args() : *value_; }
  // The checked text the value is read from, or null; the call's last reader may decode in it and take it.
  std::string* text() const {
    return call_ != nullptr && call_->args_from_text() ? &call_->args_text_to_take() : nullptr;
  }
  // That text, taken: the value can no longer be read from it.
  std::string take_text() const { return call_->take_args_text(); }

 private:
  const nlohmann::json* value_ = nullptr;
  platform::shell::Invocation* call_ = nullptr;
};

// One call as the readers see it: the name, the arguments and the application.
struct Call {
  std::string_view command;
  Arguments arguments;
  const platform::shell::AppHandle& app;
};

template <class T>
using Read = std::expected<T, std::string>;

// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// ---- injected values, never read from the arguments object ----

struct AppHandleArg {
  using value_type = std::reference_wrapper<const platform::shell::AppHandle>;
  Read<value_type> read(const Call& call) const { return std::cref(call.app); }
};

// A managed state registered by setup; `key` names it in the error of a state not registered.
template <class State>
struct StateArg {
  using value_type = std::reference_wrapper<State>;
  std::string_view key;
  Read<value_type> read(const Call& call) const {
    State* state = call.app.try_state<State>();
    if (state == nullptr) {
      return std::unexpected(
          fmt::format("state not managed for field `{}` on command `{}`. You must call `.manage()` before "
                      "using this command",
                      key, call.command));
    }
    return std::ref(*state);
  }
};

inline constexpr AppHandleArg app_handle{};
inline constexpr StateArg<AppState> state{"state"};
inline constexpr StateArg<service::settings_service::SettingsService> settings_service{"settingsService"};
inline constexpr StateArg<service::mcp_service::McpService> mcp_service{"service"};

// ---- JSON values under their keys ----

// A value of type T (a text, a record, a list of records...) that must be present.
template <class T>
struct Required {
  using value_type = T;
  std::string_view key;
  Read<T> read(const Call& call) const {
    const nlohmann::json& arguments = call.arguments.value();
    const auto it = arguments.find(key);
    if (it == arguments.end()) {
      return std::unexpected(invalid_args(
          key, call.command, fmt::format("command {} missing required key {}", call.command, key)));
    }
    auto value = platform::json::from_value<T>(*it);
    if (!value) return std::unexpected(invalid_args(key, call.command, value.error().message()));
    return std::move(*value);
  }
};

// A value of type T, or none when the key is absent or null.
template <class T>
struct Optional {
  using value_type = std::optional<T>;
  std::string_view key;
  Read<value_type> read(const Call& call) const {
    const nlohmann::json& arguments = call.arguments.value();
    const auto it = arguments.find(key);
    if (it == arguments.end()) return value_type();
    auto value = platform::json::from_value<value_type>(*it);
    if (!value) return std::unexpected(invalid_args(key, call.command, value.error().message()));
    return std::move(*value);
  }
};

// A text that must be present, read without a copy of it: for a call made from text, decoded in place
// in that text, which it then takes (so it reads last; no generic value is built), else in place in the
// generic value; so a long one (a whole document) is neither built into a tree nor copied.
struct TextInPlace {
  static constexpr bool takes_text = true;
  struct Text {
    std::string call_text;  // the call's text, the member decoded within it at `at`
    std::size_t at = 0, size = 0;
    std::string_view in_value;           // else the member in the generic value
    operator std::string_view() const {  // NOLINT(google-explicit-constructor)
      return call_text.empty() ? in_value : std::string_view(call_text).substr(at, size);
    }
  };
  using value_type = Text;
  std::string_view key;
  Read<value_type> read(const Call& call) const {
    if (std::string* text = call.arguments.text()) {
      if (auto member = platform::shell::decode_call_args_text_member(*text, key)) {
        const auto at = static_cast<std::size_t>(member->data() - text->data());
        return Text{call.arguments.take_text(), at, member->size(), {}};
      }
    }
    const nlohmann::json& arguments = call.arguments.value();
    const auto it = arguments.find(key);
    if (it != arguments.end() && it->is_string()) return Text{{}, 0, 0, it->get_ref<const std::string&>()};
    auto refused = Required<std::string>{key}.read(call);
    if (!refused) return std::unexpected(std::move(refused.error()));
    return std::unexpected(invalid_args(key, call.command, "not a text"));
  }
};

template <class T>
constexpr Required<T> required(std::string_view key) {
  return {key};
}
template <class T>
constexpr Optional<T> optional(std::string_view key) {
  return {key};
}
constexpr Required<std::string> text(std::string_view key) {
  return {key};
}
constexpr TextInPlace text_in_place(std::string_view key) {
  return {key};
}
constexpr Optional<std::string> optional_text(std::string_view key) {
  return {key};
}
constexpr Optional<bool> optional_bool(std::string_view key) {
  return {key};
}
// 0 to 65535; a negative, fractional or larger number is refused.
constexpr Optional<std::uint16_t> optional_port(std::string_view key) {
  return {key};
}

// ---- binding ----

namespace detail {
template <class Body, class Values>
Outcome read_then_call(const Call&, Body& body, Values& values) {
  return std::apply(body, std::move(values));
}
template <class Body, class Values, class Reader, class... Rest>
Outcome read_then_call(const Call& call, Body& body, Values& values, const Reader& reader,
                       const Rest&... rest) {
  auto value = reader.read(call);
  if (!value) return std::unexpected(std::move(value.error()));
  auto more = std::tuple_cat(std::move(values), std::tuple<typename Reader::value_type>(std::move(*value)));
  return read_then_call(call, body, more, rest...);
}
// Whether a reader takes the call's text (its takes_text is true), which leaves none for the readers
// after it.
template <class Reader>
concept TakesCallText = requires {
  requires Reader::takes_text;
};

// Whether no reader but the last takes the call's text.
template <class... Readers>
consteval bool text_taken_last() {
  const bool takes[] = {false, TakesCallText<Readers>...};  // the readers from [1], the last at the end
  for (std::size_t i = 1; i + 1 < std::size(takes); ++i)
    if (takes[i]) return false;
  return true;
}
}  // namespace detail

// Reads the arguments in order and calls `body` with their values; the first failing reader's text
// is the outcome and the body does not run.
template <class Body, class... Readers>
Outcome with_args(const Call& call, Body&& body, const Readers&... readers) {
  static_assert(detail::text_taken_last<Readers...>(), "a reader that takes the call's text reads last");
  std::tuple<> none;
  return detail::read_then_call(call, body, none, readers...);
}

}  // namespace zantel_lib::commands::args
