#include "platform/runtime/panic.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/log/log.h"

namespace zantel_lib::platform::runtime {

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
    return text ? std::string(text) : std::string(kNonStringPanicPayload);
  } catch (...) {
    return std::string(kNonStringPanicPayload);
  }
}

void log_panic(const std::source_location& where, std::string_view payload) {
  const std::string location = fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
  log::error("panic", "panic at {}: {}", location, payload);
  // Standard error keeps the report when the log is off or not set up yet.
  fmt::print(stderr, "panic at {}: {}\n", location, payload);
  std::fflush(stderr);
}

void log_current_exception(const std::source_location& where) {
  log_panic(where, panic_payload(std::current_exception()));
}

}  // namespace zantel_lib::platform::runtime
