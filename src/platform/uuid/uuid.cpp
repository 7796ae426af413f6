#include "platform/uuid/uuid.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::uuid {

namespace {

constexpr std::string_view kUrnPrefix = "urn:uuid:";
// Where each group of the hyphenated form starts, and how long it is.
constexpr std::size_t kGroupStart[5] = {0, 9, 14, 19, 24};
constexpr std::size_t kGroupLength[5] = {8, 4, 4, 4, 12};

// Where the two digits of each byte start: in the simple form and in the 8-4-4-4-12 form.
constexpr std::size_t kSimplePairs[16] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
constexpr std::size_t kHyphenatedPairs[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// The value of a hex digit, or -1: of either case as read, of lower case only as written.
constexpr int any_case_digit(char c) {
  return text::hex_value(c);
}
constexpr int lower_case_digit(char c) {
  return c >= 'A' && c <= 'F' ? -1 : text::hex_value(c);
}

// The 16 bytes whose digit pairs start at `pairs`; none when any of them is no `digit`.
template <int (*digit)(char) = any_case_digit>
std::optional<Uuid> from_pairs(std::string_view text, const std::size_t (&pairs)[16]) {
  Uuid::Bytes bytes{};
  int bad = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = digit(text[pairs[i]]);
    const int low = digit(text[pairs[i] + 1]);
    bad |= high | low;  // negative once any digit is not one
    bytes[i] = static_cast<std::uint8_t>((high & 0xF) << 4 | (low & 0xF));
  }
  if (bad < 0) return std::nullopt;
  return Uuid(bytes);
}

template <int (*digit)(char) = any_case_digit>
std::optional<Uuid> from_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  for (std::size_t group = 1; group < 5; ++group) {
    if (text[kGroupStart[group] - 1] != '-') return std::nullopt;
  }
  return from_pairs<digit>(text, kHyphenatedPairs);
}

// The well-formed texts; anything else is handed to describe_fault.
std::optional<Uuid> parse_exact(std::string_view text) {
  switch (text.size()) {
    case 32:
      return from_pairs(text, kSimplePairs);
    case 36:
      return from_hyphenated(text);
    case 38:
      if (text.front() == '{' && text.back() == '}') return from_hyphenated(text.substr(1, 36));
      return std::nullopt;
    case 45:
      if (text.starts_with(kUrnPrefix)) return from_hyphenated(text.substr(kUrnPrefix.size()));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The whole UTF-8 character starting at `text[0]` (never empty), or U+FFFD for a broken sequence,
// so that a fault names the character the user typed.
std::string_view character_at(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  if (length == 0 || length > text.size()) return "\xEF\xBF\xBD";
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return "\xEF\xBF\xBD";
  }
  return text.substr(0, length);
}

// Explains why `text` is no UUID: the first character that is neither a hex digit nor a hyphen,
// else a wrong digit count (no hyphens, no wrapper), else a wrong group count, else the first group
// of wrong length.
std::string describe_fault(std::string_view text) {
  std::string_view inner = text;
  std::size_t offset = 0;
  bool wrapped = true;
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
    inner = text.substr(1, text.size() - 2);
    offset = 1;
  } else if (text.starts_with(kUrnPrefix)) {
    inner = text.substr(kUrnPrefix.size());
    offset = kUrnPrefix.size();
  } else {
    wrapped = false;
  }

  std::size_t hyphens = 0;
  std::size_t hyphen_at[4] = {};
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '-') {
      if (hyphens < 4) hyphen_at[hyphens] = i;
      ++hyphens;
    } else if (!text::is_hex_digit(inner[i])) {
      return fmt::format(
          "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found "
          "`{}` "
          "at {}",
          character_at(inner.substr(i)), offset + i + 1);
    }
  }

  if (hyphens == 0 && !wrapped) {
    return fmt::format("invalid length: expected length 32 for simple format, found {}", text.size());
  }
  if (hyphens != 4) return fmt::format("invalid group count: expected 5, found {}", hyphens + 1);
  for (std::size_t group = 0; group < 4; ++group) {
    if (hyphen_at[group] != kGroupStart[group + 1] - 1) {
      return fmt::format("invalid group length in group {}: expected {}, found {}", group,
                         kGroupLength[group], hyphen_at[group] - kGroupStart[group]);
    }
  }
  // The first four groups are right, so the last one is not.
  return fmt::format("invalid group length in group 4: expected 12, found {}", inner.size() - kGroupStart[4]);
}

}  // namespace

Uuid Uuid::new_v4() {
  Bytes bytes;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without the kernel's random source no identifier can be made safely.
      std::fprintf(stderr, "getrandom failed: %s\n", std::strerror(errno));
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

Result<Uuid> Uuid::parse(std::string_view text) {
  if (auto parsed = parse_exact(text)) return *parsed;
  return fail(describe_fault(text));
}

bool Uuid::is_canonical(std::string_view text) {
  return from_hyphenated<lower_case_digit>(text).has_value();
}

Uuid::Text Uuid::to_inline_text() const {
  Text out;
  char* p = out.data();
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
    *p++ = text::hex_digit(bytes_[i] >> 4);
    *p++ = text::hex_digit(bytes_[i]);
  }
  out.set_size(Text::capacity);
  return out;
}

std::string Uuid::to_string() const {
  return to_inline_text().str();
}

}  // namespace zantel_lib::platform::uuid

std::size_t std::hash<zantel_lib::platform::uuid::Uuid>::operator()(
    const zantel_lib::platform::uuid::Uuid& id) const noexcept {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, id.bytes().data(), 8);
  std::memcpy(&low, id.bytes().data() + 8, 8);
  return std::hash<std::uint64_t>{}(high ^ (low * 0x9E3779B97F4A7C15ULL));
}
