// The date and date-time readers: valuation and event dates, and the time stamps of backup documents
// and command arguments, in the lenient and the strict reading. Promises checked beyond not crashing:
//   - an accepted date is written as text that reads back to it, and its day count maps back to it;
//   - an accepted instant is written in the "Z" and "+00:00" forms that read back to it;
//   - what the strict reading accepts, the lenient one reads the same;
//   - a rejected text gets one of the readers' fault texts.
#include <string>

#include "fuzz_check.h"
#include "platform/time/date.h"
#include "platform/time/timestamp.h"

namespace {

using zantel_fuzz::check;
using zantel_lib::platform::time::Date;
using zantel_lib::platform::time::Timestamp;

bool known_fault(const std::string& message) {
  for (const char* fault : {"premature end of input", "input contains invalid characters", "trailing input",
                            "input is out of range"}) {
    if (message == fault) return true;
  }
  return false;
}

void check_date(const Date& date, std::string_view input) {
  const std::string text = date.to_string();
  auto again = Date::parse(text);
  check(again && *again == date, "a written date reads back the same", text);
  check(Date::from_days_since_epoch(date.days_since_epoch()) == date, "a date's day count maps back", input);
  check(date.days_since_monday() < 7, "a weekday is one of seven", input);
}

void check_instant(const Timestamp& instant, std::string_view input) {
  for (const std::string& text : {instant.to_rfc3339_z(), instant.to_rfc3339_utc_offset()}) {
    auto again = Timestamp::parse_rfc3339(text);
    check(again && *again == instant, "a written instant reads back the same", text);
  }
  check(instant.nanosecond() < 1'000'000'000, "the fraction is below one second", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zantel_fuzz::as_text(data, size);
  if (auto date = Date::parse(input)) {
    check_date(*date, input);
  } else {
    check(known_fault(date.error().message()), "a rejected date gets a known fault", date.error().message());
  }
  auto lenient = Timestamp::parse_rfc3339(input);
  if (lenient) {
    check_instant(*lenient, input);
  } else {
    check(known_fault(lenient.error().message()), "a rejected instant gets a known fault",
          lenient.error().message());
  }
  if (auto strict = Timestamp::parse_rfc3339_strict(input)) {
    check_instant(*strict, input);
    check(lenient && *lenient == *strict, "the lenient reading reads what the strict one reads", input);
  }
  return 0;
}
