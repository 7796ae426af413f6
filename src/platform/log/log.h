// The log facade: every module writes records (level, target, message) through these functions.
// The program installs the real sink at start (stdout + rotating file); until then records go to
// standard error. Safe to call from any thread.
//
// A record is one line: every text argument is taken for caller text (names, dates, notes, messages
// that quote them) and has its control characters escaped, so no input can forge a record. Text the
// program itself lays out over several lines goes in as Verbatim.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/error/error.h"

namespace zantel_lib::platform::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };
// The most verbose level that passes; Off lets nothing through.
enum class Filter { Off = 0, Error, Warn, Info, Debug, Trace };

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Replaces the sink and returns the previous one.
Sink set_sink(Sink sink);
void set_filter(Filter filter);
Filter filter();
bool enabled(Level level);

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

void write(Level level, std::string_view target, std::string_view message);

// `text` with line feed and carriage return as \n and \r, and every other control character (C0, DEL,
// C1) as a \u escape of its code point.
std::string escape_control(std::string_view text);

// Program-made text that keeps its line breaks in a record.
struct Verbatim {
  std::string text;
};
// The error with its chain of causes (Error::full), each message escaped, the layout kept.
Verbatim chain(const Error& error);

namespace detail {
template <class T>
decltype(auto) guard(const T& arg) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return escape_control(std::string_view(arg));
  } else {
    return (arg);
  }
}
template <class... Guarded>
std::string format_guarded(fmt::string_view format, const Guarded&... args) {
  return fmt::vformat(format, fmt::make_format_args(args...));
}
}  // namespace detail

template <class... Args>
void at(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(level)) write(level, target, detail::format_guarded(format, detail::guard(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Trace, target, format, std::forward<Args>(args)...);
}

}  // namespace zantel_lib::platform::log

template <>
struct fmt::formatter<zantel_lib::platform::log::Verbatim> : fmt::formatter<fmt::string_view> {
  template <class Context>
  auto format(const zantel_lib::platform::log::Verbatim& verbatim, Context& context) const {
    return fmt::formatter<fmt::string_view>::format(verbatim.text, context);
  }
};
