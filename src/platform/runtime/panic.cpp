/*
 * Turns a caught exception into text and records it twice, in the log and on standard error. The
 * public functions differ only in how they name the place and get the exception; all of them end
 * in write_panic.
 */
#include "platform/runtime/panic.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/log/log.h"

namespace zantel_lib::platform::runtime {

// Rethrowing is how the type behind an exception_ptr is found. A null pointer is answered first
// because it must not be rethrown.
std::string panic_payload(std::exception_ptr error) {
  if (!error) return std::string(kNonStringPanicPayload);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (std::string_view text) {
    return std::string(text);
  } catch (const char* text) {
    // A thrown null char pointer lands here too, and building a string from it would be undefined.
    return text ? std::string(text) : std::string(kNonStringPanicPayload);
  } catch (...) {
    return std::string(kNonStringPanicPayload);
  }
}

namespace {

void write_panic(std::string_view where, std::string_view payload) {
  log::error("panic", "panic at {}: {}", where, payload);
  // Standard error keeps the report when the log is off or not set up yet.
  fmt::print(stderr, "panic at {}: {}\n", where, payload);
  std::fflush(stderr);
}

}  // namespace

void log_panic(const std::source_location& where, std::string_view payload) {
  write_panic(fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column()), payload);
}

std::string report_panic(std::string_view where, std::exception_ptr error) {
  std::string payload = panic_payload(error);
  write_panic(where, payload);
  return payload;
}

void log_current_exception(const std::source_location& where) {
  log_panic(where, panic_payload(std::current_exception()));
}

}  // namespace zantel_lib::platform::runtime
