// The record of a "panic": an exception that reached a boundary (a command, a task, a thread's entry).
// Every boundary that catches one calls log_panic (or log_current_exception inside its catch block).
// Safe to call from any thread, also from several at once.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace zantel_lib::platform::runtime {

inline constexpr std::string_view kNonStringPanicPayload = "<non-string panic payload>";

// The text of an exception: what() of a std::exception, the text of a thrown string (std::string,
// std::string_view or a C string), and "<non-string panic payload>" for anything else.
std::string panic_payload(std::exception_ptr error);

// Writes "panic at {file}:{line}:{column}: {payload}" at error level with target "panic" (when the log
// lets errors through) and, whatever the log level, the same text to standard error.
void log_panic(const std::source_location& where, std::string_view payload);

// For a boundary that names itself instead of a source line (a command, a main-thread task): the same
// record with `where` as the place. Returns the payload; a null `error` has the non-string payload.
std::string report_panic(std::string_view where, std::exception_ptr error);

// For a catch block: log_panic with the payload of the exception being handled.
void log_current_exception(const std::source_location& where = std::source_location::current());

}  // namespace zantel_lib::platform::runtime
