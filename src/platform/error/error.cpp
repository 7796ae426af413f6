#include "platform/error/error.h"

#include <fmt/format.h>

namespace zantel_lib::platform {

namespace {

// Appends `text` with `indent` before each of its lines after the first.
void append_indented(std::string& out, const std::string& text, std::string_view indent) {
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
}

}  // namespace

std::string Error::full() const {
  std::string out = messages_.front();
  if (messages_.size() == 1) return out;
  out += "\n\nCaused by:";
  if (messages_.size() == 2) {
    out += "\n    ";
    append_indented(out, messages_[1], "    ");
    return out;
  }
  for (std::size_t i = 1; i < messages_.size(); ++i) {
    out += fmt::format("\n{:>5}: ", i - 1);
    append_indented(out, messages_[i], "       ");
  }
  return out;
}

}  // namespace zantel_lib::platform
