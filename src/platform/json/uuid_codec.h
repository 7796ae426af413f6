// JSON form of UUIDs: written as the 36-character lower-case text, read from a string in any of the
// UUID parser's four forms. Stateless; any thread.
#pragma once

#include <string>

#include "platform/json/codec.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::platform::json {

template <>
struct Codec<uuid::Uuid> {
  static void write(Writer& w, const uuid::Uuid& v) { w.string(v.to_inline_text().view()); }
  template <Reader R>
  static Result<uuid::Uuid> read(R& r) {
    if (auto k = expect_kind(r, Kind::String, "a formatted UUID string"); !k) return fwd(k);
    auto text = r.read_string();
    if (!text) return fwd(text);
    auto id = uuid::Uuid::parse(*text);
    if (!id) return std::unexpected(r.error("UUID parsing failed: " + fault_in(id.error().message(), *text)));
    return *id;
  }
};

}  // namespace zantel_lib::platform::json
