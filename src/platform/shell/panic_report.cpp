/*
 * Recovers an exception's text by rethrowing it into typed handlers, then logs it.
 */
#include "platform/shell/panic_report.h"

#include "platform/log/log.h"

namespace zantel_lib::platform::shell {

std::string panic_message(std::exception_ptr error) {
  try {
    // `error` must hold an exception: rethrowing a null exception_ptr is undefined.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    // A thrown literal lands here: throw "disk full" returns "disk full".
    return s;
  } catch (...) {
    return "<non-string panic payload>";
  }
}

std::string report_panic(std::string_view where, std::exception_ptr error) {
  std::string message = panic_message(error);
  log::error("panic", "panic at {}: {}", where, message);
  return message;
}

}  // namespace zantel_lib::platform::shell
