// The log facade: every module writes records (level, target, message) through these functions.
// The program installs the real sink at start (stdout + rotating file); until then records go to
// standard error. Safe to call from any thread.
//
// A record is one line: write() escapes every control character and line separator of the target and
// the message before any sink sees them, whoever calls it, so no input can forge a record.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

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

// The sink receives `target` and `message` with line feed and carriage return as \n and \r, and every
// other control character (C0, DEL, C1) and the line and paragraph separators U+2028 and U+2029 as a
// \u escape of its code point.
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void at(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(level)) write(level, target, fmt::format(format, std::forward<Args>(args)...));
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
