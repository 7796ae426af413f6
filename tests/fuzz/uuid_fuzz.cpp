// The UUID reader, used for every identifier in backup documents and command arguments. Promises
// checked beyond not crashing: an accepted text is written as 36 lower-case hyphenated characters that
// read back to the same identifier, and a rejected text gets one of the reader's four fault texts.
#include <string>

#include "fuzz_check.h"
#include "platform/uuid/uuid.h"

namespace {

using zantel_fuzz::check;
using zantel_lib::platform::uuid::Uuid;

bool canonical(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool known_fault(const std::string& message) {
  for (const char* start : {"invalid character: ", "invalid length: ", "invalid group count: ",
                            "invalid group length in group "}) {
    if (message.starts_with(start)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zantel_fuzz::as_text(data, size);
  auto id = Uuid::parse(input);
  if (!id) {
    check(known_fault(id.error().message()), "a rejected text gets a known fault", id.error().message());
    return 0;
  }
  const std::string text = id->to_string();
  check(canonical(text), "an identifier is written in the canonical form", text);
  auto again = Uuid::parse(text);
  check(again && *again == *id, "a written identifier reads back the same", text);
  return 0;
}
