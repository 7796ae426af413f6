// Streaming pull reader over one JSON document text: the codecs ask for the next value and read it
// straight into records, with no tree in between. Strings are checked as UTF-8 and their escapes
// decoded; nesting deeper than 127 containers fails; every error ends with " at line L column C",
// the place where the reader stopped (1-based line, column counted in bytes). One thread at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/error/error.h"
#include "platform/json/field_naming.h"
#include "platform/json/kind.h"

namespace zantel_lib::platform::json {

class TextReader : public FieldNaming {
 public:
  static constexpr bool from_text = true;  // keys in document order, duplicate keys checked
  static constexpr int max_depth = 128;    // opening the 128th nested container fails

  explicit TextReader(std::string_view text) : p_(text.data()), n_(text.size()) {}

  // The kind of the next value, after white space; fails on end of text or a character that starts
  // no value. The read_* calls below expect the kind peek() reported.
  [[gnu::always_inline]] Result<Kind> peek();
  Result<void> read_null();
  Result<bool> read_bool();
  Result<Number> read_number();
  // Valid until the next call on this reader.
  Result<std::string_view> read_string();
  // The next string decoded over its own written text in `text`, the text this reader reads, writable;
  // the view is into `text`. No escape decodes longer than it is written, so each byte is written after
  // it has been read, and a long string (a whole document) needs no buffer of its own; the bytes behind
  // the reader are then no longer the document.
  Result<std::string_view> read_string_in_place(char* text);

  // Objects: begin_object(), then next_key() until it gives none (the key is valid until the member
  // value is read; the value must be read or skipped next), then end_object(). A key that is
  // `expected` (plain text: no quote, backslash or control byte) is matched where it stands, without a
  // scan for its end, and the view given is then `expected` itself.
  Result<void> begin_object();
  [[gnu::always_inline]] Result<std::optional<std::string_view>> next_key(std::string_view expected = {});
  Result<void> end_object();
  // Arrays: begin_array(), then next_element() until false (read one value after each true), then
  // end_array(), which fails with "trailing characters" when elements are left.
  Result<void> begin_array();
  [[gnu::always_inline]] Result<bool> next_element();
  Result<void> end_array();
  Result<void> skip_value();  // the value must still be well-formed
  // As skip_value, but each number is read as read_number reads it, so one out of range fails too.
  Result<void> check_value();

  // Enumerations: a string, or a one-member object whose key names the variant. After the name has
  // been matched, end_variant() reads the rest of the object form (a null value and "}").
  Result<VariantName<std::string_view>> begin_variant();
  Result<void> end_variant(bool in_object);

  // Only white space may follow the document's value.
  Result<void> finish();

  // Where the reader stands, and the text from such a place to here (a value just read, whole).
  std::size_t position() const { return pos_; }
  std::string_view text_since(std::size_t start) const { return {p_ + start, pos_ - start}; }

  // "invalid type: <the next value>, expected <expected>"; scalars are consumed to describe them.
  Error mismatch(std::string_view expected);
  // `message` with the position where the reader stands.
  Error error(std::string message) const;

 private:
  // Called before every value and key: kept in its caller (the compiler would make it a call).
  [[gnu::always_inline]] void skip_ws() {
    while (pos_ < n_ && is_ws(p_[pos_])) ++pos_;
  }
  // The first test settles the common case: in compact text a value follows its separator at once.
  static bool is_ws(char c) {
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\n' || c == '\r' || c == '\t');
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  // Whether the `n` bytes at `a` and `b` are the same: kept inline for the short texts of keys, by
  // words that may overlap, where a call to memcmp would cost more than the compare.
  static bool same_bytes(const char* a, const char* b, std::size_t n);
  // The end of the plain run of a string's text from `i`: its first quote, backslash, control or
  // non-ASCII byte, or the end of text.
  std::size_t plain_end(std::size_t i) const;
  Error error_at(std::string_view message, std::size_t index) const;
  Error here(std::string_view message) const { return error_at(message, pos_); }
  // Positioned on the character just looked at (or the end of text).
  Error peeked(std::string_view message) const { return error_at(message, pos_ < n_ ? pos_ + 1 : n_); }
  Result<void> open();
  Result<void> literal(std::string_view word);
  // The string from `start`, its text from `at` on not yet looked at: escapes, UTF-8 checks, errors.
  // Unless `keep`, the checks alone: the decoded text is not gathered and the view is not its text.
  // Given `in_place`, where the string's text starts in a writable copy, it is decoded there instead.
  Result<std::string_view> read_string_slow(std::size_t start, std::size_t at, bool keep = true,
                                            char* in_place = nullptr);
  // A string checked as read_string checks it, its text not gathered.
  Result<void> skip_string();
  // An escape other than the one-character ones (a \u escape, or one refused), `i` just past its
  // backslash; `i` moves past it. Its text is written at `*out`, which moves past it, unless `out` is
  // null (a string only checked).
  Result<void> read_escape(std::size_t& i, char** out);
  // The code point of a \u escape (a surrogate pair as one), `i` just past the "u".
  Result<uint32_t> read_unicode_escape(std::size_t& i);
  Result<uint32_t> read_hex4(std::size_t& i);
  Result<Number> read_number_slow(std::size_t start);
  // The number from `start` whose integer part, of value `v`, ends at the point at `point`.
  Result<Number> read_fraction(std::size_t start, uint64_t v, std::size_t point);
  Result<bool> scan_number();  // true when the number has integer form
  // The walk of skip_value and check_value, which differ only in how a number is passed over.
  template <bool read_numbers>
  Result<void> walk_value();

  const char* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::array<bool, max_depth> first_{};  // per open container: no member or element read yet
  std::string scratch_;
};

// ---- hot paths, inline ----

namespace detail {
// The kind of value each character starts; -1 for the characters that start none.
inline constexpr std::array<int8_t, 256> value_start = [] {
  std::array<int8_t, 256> t{};
  t.fill(-1);
  t['n'] = static_cast<int8_t>(Kind::Null);
  t['t'] = t['f'] = static_cast<int8_t>(Kind::Bool);
  t['"'] = static_cast<int8_t>(Kind::String);
  t['['] = static_cast<int8_t>(Kind::Array);
  t['{'] = static_cast<int8_t>(Kind::Object);
  t['-'] = static_cast<int8_t>(Kind::Number);
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(Kind::Number);
  return t;
}();
}  // namespace detail

inline Result<Kind> TextReader::peek() {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
  const int8_t kind = detail::value_start[static_cast<unsigned char>(p_[pos_])];
  if (kind < 0) return std::unexpected(peeked("expected value"));
  return static_cast<Kind>(kind);
}

inline Result<void> TextReader::read_null() {
  return literal("null");
}

inline Result<bool> TextReader::read_bool() {
  const bool v = p_[pos_] == 't';
  auto r = literal(v ? "true" : "false");
  if (!r) return fwd(r);
  return v;
}

inline Result<Number> TextReader::read_number() {
  // Fast paths: a plain integer that fits 64 bits, and a plain fraction; everything else takes the
  // general scanner.
  const std::size_t start = pos_;
  const bool negative = p_[pos_] == '-';
  std::size_t i = pos_ + (negative ? 1 : 0);
  if (i + 1 < n_ && p_[i] == '0' && p_[i + 1] == '.') return read_fraction(start, 0, i + 1);
  if (i >= n_ || p_[i] < '1' || p_[i] > '9') return read_number_slow(start);
  uint64_t v = 0;
  while (i < n_ && is_digit(p_[i])) {
    const unsigned d = static_cast<unsigned>(p_[i] - '0');
    if (v > (UINT64_MAX - d) / 10) return read_number_slow(start);
    v = v * 10 + d;
    ++i;
  }
  if (i < n_ && p_[i] == '.') return read_fraction(start, v, i);
  if (i < n_ && (p_[i] == 'e' || p_[i] == 'E')) return read_number_slow(start);
  if (negative && v > (uint64_t{1} << 63)) return read_number_slow(start);
  pos_ = i;
  if (!negative) return Number::of_unsigned(v);
  return Number::of_signed(v == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(v));
}

namespace detail {
// Bytes that end the plain run of a string: the quote, the backslash, control characters, non-ASCII.
inline constexpr std::array<bool, 256> string_stop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  t['"'] = t['\\'] = true;
  return t;
}();
}  // namespace detail

inline std::size_t TextReader::plain_end(std::size_t i) const {
#if defined(__SSE2__)
  // Sixteen bytes at a time. As signed bytes, those from 0x80 up are negative, so one compare below
  // 0x20 finds them and the control characters alike.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (i + 16 <= n_) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, backslash)),
                                      _mm_cmplt_epi8(w, space));
    if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(stop)); found != 0)
      return i + static_cast<std::size_t>(std::countr_zero(found));
    i += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte's top bit is set in `stop` when it is a quote, a backslash, below
    // 0x20 or from 0x80 up. Borrows only set bits above a byte already set, so the lowest is exact.
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t tops = ones * 0x80;
    while (i + 8 <= n_) {
      uint64_t w = 0;
      std::memcpy(&w, p_ + i, 8);
      const uint64_t quote = w ^ (ones * '"');
      const uint64_t backslash = w ^ (ones * '\\');
      const uint64_t stop =
          ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | (w - ones * 0x20) | w;
      if ((stop & tops) != 0) return i + static_cast<std::size_t>(std::countr_zero(stop & tops) / 8);
      i += 8;
    }
  }
  while (i < n_ && !detail::string_stop[static_cast<unsigned char>(p_[i])]) ++i;
  return i;
}

inline bool TextReader::same_bytes(const char* a, const char* b, std::size_t n) {
  const auto same = [&]<class Word>(std::size_t at, Word) {
    Word x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
  };
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8)
      if (!same(k, uint64_t{})) return false;
    return same(n - 8, uint64_t{});
  }
  if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

inline Result<std::string_view> TextReader::read_string() {
  const std::size_t start = pos_ + 1;
  const std::size_t i = plain_end(start);
  if (i < n_ && p_[i] == '"') {
    pos_ = i + 1;
    return std::string_view(p_ + start, i - start);
  }
  return read_string_slow(start, i);
}

inline Result<void> TextReader::open() {
  if (depth_ + 1 >= max_depth) return std::unexpected(peeked("recursion limit exceeded"));
  ++pos_;
  first_[depth_++] = true;
  return {};
}

inline Result<void> TextReader::begin_object() {
  return open();
}
inline Result<void> TextReader::begin_array() {
  return open();
}

inline Result<std::optional<std::string_view>> TextReader::next_key(std::string_view expected) {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing an object"));
  char c = p_[pos_];
  if (c == '}') return std::nullopt;
  bool& first = first_[depth_ - 1];
  if (first) {
    first = false;
  } else if (c == ',') {
    ++pos_;
    skip_ws();
    if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
    c = p_[pos_];
  } else {
    return std::unexpected(peeked("expected `,` or `}`"));
  }
  if (c != '"') return std::unexpected(peeked(c == '}' ? "trailing comma" : "key must be a string"));
  std::string_view key = expected;
  if (const std::size_t close = pos_ + 1 + expected.size();
      close < n_ && p_[close] == '"' && same_bytes(p_ + pos_ + 1, expected.data(), expected.size())) {
    pos_ = close + 1;
  } else {
    auto read = read_string();
    if (!read) return fwd(read);
    key = *read;
  }
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing an object"));
  if (p_[pos_] != ':') return std::unexpected(peeked("expected `:`"));
  ++pos_;
  return key;
}

inline Result<void> TextReader::end_object() {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing an object"));
  if (p_[pos_] == '}') {
    ++pos_;
    --depth_;
    return {};
  }
  return std::unexpected(peeked(p_[pos_] == ',' ? "trailing comma" : "trailing characters"));
}

inline Result<bool> TextReader::next_element() {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a list"));
  const char c = p_[pos_];
  if (c == ']') return false;
  bool& first = first_[depth_ - 1];
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return std::unexpected(peeked("expected `,` or `]`"));
  ++pos_;
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
  if (p_[pos_] == ']') return std::unexpected(peeked("trailing comma"));
  return true;
}

inline Result<void> TextReader::end_array() {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a list"));
  if (p_[pos_] == ']') {
    ++pos_;
    --depth_;
    return {};
  }
  if (p_[pos_] == ',') {
    ++pos_;
    skip_ws();
    if (pos_ < n_ && p_[pos_] == ']') return std::unexpected(peeked("trailing comma"));
  }
  return std::unexpected(peeked("trailing characters"));
}

}  // namespace zantel_lib::platform::json
