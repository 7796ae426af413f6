// Identifiers of every stored record: 128-bit UUIDs, made as version 4 from the kernel's random
// source, read in the four usual text forms and written as 36 lower-case hyphenated characters.
// A value type; every function is safe to call from any thread.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/text/inline_text.h"

namespace zantel_lib::platform::uuid {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID (all zeros).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  static constexpr Uuid nil() { return Uuid(); }
  // A random version-4 UUID from getrandom(2).
  static Uuid new_v4();

  // Reads 32 hex digits, the 8-4-4-4-12 hyphenated form, that form in braces, or that form after
  // "urn:uuid:"; digits of either case. A fault is described in one of the four texts
  // "invalid character: ...", "invalid length: ...", "invalid group count: ...",
  // "invalid group length in group ...".
  static Result<Uuid> parse(std::string_view text);

  // Whether `text` is what to_inline_text() writes for some UUID: the hyphenated form in lower case.
  static bool is_canonical(std::string_view text);

  constexpr bool is_nil() const { return bytes_ == Bytes{}; }
  constexpr const Bytes& bytes() const { return bytes_; }

  using Text = text::InlineText<36>;

  // "67e55044-10b1-426f-9247-bb680e5fe0c8"
  std::string to_string() const;
  // The same text without a heap allocation.
  Text to_inline_text() const;

  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace zantel_lib::platform::uuid

template <>
struct std::hash<zantel_lib::platform::uuid::Uuid> {
  std::size_t operator()(const zantel_lib::platform::uuid::Uuid& id) const noexcept;
};
