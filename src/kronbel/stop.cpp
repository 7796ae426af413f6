/*
 * Builds the text of a fatal stop and throws it as a Stop; the Error overload passes its full
 * description on.
 */
#include "kronbel/stop.h"

namespace kronbel {

void fatal(std::string_view step, std::string_view cause) {
  std::string text(step);
  if (!text.empty()) text += ": ";
  text += cause;
  throw Stop{kFatalStatus, std::move(text)};
}

void fatal(std::string_view step, const zantel_lib::platform::Error& cause) {
  fatal(step, cause.full());
}

}  // namespace kronbel
