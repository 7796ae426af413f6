// JSON forms of dates ("YYYY-MM-DD") and UTC date-times (RFC 3339 with "Z", read with any offset and
// converted to UTC); a text that does not parse fails with the date parser's description and the text.
// Stateless; any thread.
#pragma once

#include <string>

#include "platform/json/codec.h"
#include "platform/time/date.h"
#include "platform/time/timestamp.h"

namespace zantel_lib::platform::json {

template <>
struct Codec<time::Date> {
  static void write(Writer& w, const time::Date& v) { w.string(v.to_inline_text().view()); }
  template <Reader R>
  static Result<time::Date> read(R& r) {
    if (auto k = expect_kind(r, Kind::String, "a formatted date string"); !k) return fwd(k);
    auto text = r.read_string();
    if (!text) return fwd(text);
    auto date = time::Date::parse(*text);
    if (!date) return std::unexpected(r.error(fault_in(date.error().message(), *text)));
    return *date;
  }
};

template <>
struct Codec<time::Timestamp> {
  static void write(Writer& w, const time::Timestamp& v) { w.string(v.to_rfc3339_z()); }
  template <Reader R>
  static Result<time::Timestamp> read(R& r) {
    if (auto k = expect_kind(r, Kind::String, "an RFC 3339 formatted date and time string"); !k)
      return fwd(k);
    auto text = r.read_string();
    if (!text) return fwd(text);
    auto instant = time::Timestamp::parse_rfc3339(*text);
    if (!instant) return std::unexpected(r.error(fault_in(instant.error().message(), *text)));
    return *instant;
  }
};

}  // namespace zantel_lib::platform::json
