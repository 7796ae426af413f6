/*
 * Reads JSON from the n_ bytes at p_, with pos_ as the cursor the methods share and advance. A
 * caller peeks at the kind, then makes the matching read; containers are walked by begin, next and
 * end calls, as walk_value does. On a fault pos_ is set first and the error built after it,
 * because the error's line and column come from the position. Strings without escapes are returned
 * as views of the input, decoded ones as views of scratch_ or of a given buffer, so a view of
 * scratch_ lasts until its next use.
 */
#include "platform/json/text_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/json/messages.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"
#include "platform/text/utf8.h"

namespace zantel_lib::platform::json {

namespace {

// `cp` as UTF-8 at `out`, which moves past it.
void put_utf8(char*& out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Whether a number text that does not fit a double is too large (rather than too small): the power
// of ten of its first significant digit is positive.
bool overflows(std::string_view number) {
  // The exponent saturates at a bound no text length reaches, so the sum below cannot overflow
  // and a saturated exponent still decides the sign.
  constexpr int64_t bound = int64_t{1} << 62;
  // For "0.001e400" the exponent is 400, the digits are "0001", point is 1 and first is 3, which
  // gives 400 + 1 - 3 - 1 = 397: too large. The text must have passed scan_number, so an "e" has
  // digits after it.
  int64_t exponent = 0;
  if (const auto e = number.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view exp = number.substr(e + 1);
    const bool negative_exp = exp.front() == '-';
    if (exp.front() == '+' || negative_exp) exp.remove_prefix(1);
    for (const char c : exp) exponent = exponent < bound / 10 ? exponent * 10 + (c - '0') : bound;
    if (negative_exp) exponent = -exponent;
    number = number.substr(0, e);
  }
  if (number.front() == '-') number.remove_prefix(1);
  const std::size_t point = std::min(number.find('.'), number.size());
  std::string digits(number.substr(0, point));
  if (point < number.size()) digits.append(number.substr(point + 1));
  const std::size_t first = digits.find_first_not_of('0');
  // Nothing but zeros has no significant digit and cannot be too large.
  if (first == std::string::npos) return false;
  return exponent + static_cast<int64_t>(point) - static_cast<int64_t>(first) - 1 > 0;
}

// What each one-character escape stands for, by the character after the backslash; 0 for the others.
constexpr std::array<char, 256> simple_escapes = [] {
  std::array<char, 256> t{};
  t['"'] = '"';
  t['\\'] = '\\';
  t['/'] = '/';
  t['b'] = '\b';
  t['f'] = '\f';
  t['n'] = '\n';
  t['r'] = '\r';
  t['t'] = '\t';
  return t;
}();

}  // namespace

Error TextReader::error_at(std::string_view message, std::size_t index) const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (p_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return Error(std::string(message) + " at line " + std::to_string(line) + " column " +
               std::to_string(index - line_start));
}

Error TextReader::error(std::string message) const {
  return here(message);
}

// The first character is stepped over unchecked, so the caller must have matched it already. "nul"
// at the end of the text is an EOF error, "nulx" is "expected ident".
Result<void> TextReader::literal(std::string_view word) {
  ++pos_;
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (pos_ >= n_) return std::unexpected(here("EOF while parsing a value"));
    if (p_[pos_++] != word[k]) return std::unexpected(here("expected ident"));
  }
  return {};
}

// `start` is the first byte after the opening quote and `at` the first byte not yet looked at;
// those between must be plain. With `keep` false and no `in_place` the string is only checked, and
// the view returned is the raw text with its escapes, not the value.
Result<std::string_view> TextReader::read_string_slow(std::size_t start, std::size_t at, bool keep,
                                                      char* in_place) {
  const auto* u = reinterpret_cast<const unsigned char*>(p_);
  // A string with escapes is decoded into the scratch buffer, sized at its first escape from the written
  // length, which no escape decodes beyond: a long one (a whole document) is then neither regrown nor
  // copied again. A string without escapes is only checked. Given `in_place`, it is decoded there.
  char* out = in_place;
  char* o = in_place;
  // `run` starts the stretch of input not yet copied to the output; it is flushed at each escape
  // and at the closing quote.
  std::size_t run = start;
  std::size_t i = at;
  for (;;) {
    i = plain_end(i);
    if (i >= n_) {
      pos_ = n_;
      return std::unexpected(here("EOF while parsing a string"));
    }
    const unsigned char c = u[i];
    if (c == '"') {
      pos_ = i + 1;
      if (out == nullptr) return std::string_view(p_ + start, i - start);
      // Decoded in place, a run is moved back over the escapes before it (and stays where it is
      // when there were none).
      if (o != p_ + run) std::memmove(o, p_ + run, i - run);
      const std::size_t size = static_cast<std::size_t>(o - out) + (i - run);
      if (out == in_place) return std::string_view(out, size);
      // The buffer was sized for the written length, so it is cut to what was decoded.
      scratch_.resize(size);
      return std::string_view(scratch_);
    }
    if (c >= 0x80) {
      // Non-ASCII bytes are checked one sequence at a time but stay in the current run, to be
      // copied with it.
      const std::size_t len = text::utf8_sequence_length(std::string_view(p_ + i, n_ - i));
      if (len == 0) {
        pos_ = i;
        return std::unexpected(peeked("invalid unicode code point"));
      }
      i += len;
      continue;
    }
    if (c != '\\') {
      pos_ = i + 1;
      return std::unexpected(here("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (keep && out == nullptr) {
      // Looks ahead for the closing quote. Stepping two past a backslash keeps an escaped quote
      // from ending the search: a\"b before its closing quote reserves 4 bytes for the 3 decoded.
      std::size_t end = i;
      while (end < n_ && p_[end] != '"') end = plain_end(end + (p_[end] == '\\' ? 2 : 1));
      scratch_.resize(std::min(end, n_) - start);
      out = o = scratch_.data();
    }
    if (out != nullptr) {
      // memmove rather than memcpy, since in place the source and target may overlap.
      if (o != p_ + run) std::memmove(o, p_ + run, i - run);
      o += i - run;
    }
    // The one-character escapes, by far the most common (a document's quotes), without a call.
    if (const char simple = i + 1 < n_ ? simple_escapes[u[i + 1]] : 0; simple != 0) {
      if (out != nullptr) *o++ = simple;
      i += 2;
    } else {
      // A null pointer tells read_escape to check the escape without writing it; otherwise it
      // moves `at` past the bytes written.
      char* at = o;
      if (auto escaped = read_escape(++i, out != nullptr ? &at : nullptr); !escaped) return fwd(escaped);
      o = at;
    }
    run = i;
  }
}

Result<void> TextReader::skip_string() {
  const std::size_t i = plain_end(pos_ + 1);
  if (i < n_ && p_[i] == '"') {
    pos_ = i + 1;
    return {};
  }
  // Passing `keep` as false checks escapes and UTF-8 without touching scratch_, so a view held
  // there stays valid.
  auto s = read_string_slow(pos_ + 1, i, false);
  if (!s) return fwd(s);
  return {};
}

// `text` must be the start of the same buffer the reader reads, in writable form. The value is
// written over the string's own bytes, so a string with escapes cannot be read a second time.
Result<std::string_view> TextReader::read_string_in_place(char* text) {
  return read_string_slow(pos_ + 1, pos_ + 1, true, text + pos_ + 1);
}

Result<void> TextReader::read_escape(std::size_t& i, char** out) {
  if (i >= n_) {
    pos_ = n_;
    return std::unexpected(here("EOF while parsing a string"));
  }
  // The one-character escapes were handled by the caller, so what is left is either "u" or
  // invalid.
  if (p_[i++] != 'u') {
    pos_ = i;
    return std::unexpected(here("invalid escape"));
  }
  auto cp = read_unicode_escape(i);
  if (!cp) return fwd(cp);
  if (out != nullptr) put_utf8(*out, *cp);
  return {};
}

Result<uint32_t> TextReader::read_unicode_escape(std::size_t& i) {
  const auto lone_surrogate = [&]() {
    pos_ = i;
    return std::unexpected(here("invalid unicode code point"));
  };
  // A trailing surrogate with no leading one before it is refused, and a code outside the
  // surrogate range is complete by itself.
  auto cp = read_hex4(i);
  if (!cp) return cp;
  if (*cp >= 0xDC00 && *cp <= 0xDFFF) return lone_surrogate();
  if (*cp < 0xD800 || *cp > 0xDBFF) return cp;
  // A leading surrogate must be followed by an escaped trailing one.
  if (i >= n_ || (p_[i] == '\\' && i + 1 >= n_)) {
    pos_ = n_;
    return std::unexpected(here("EOF while parsing a string"));
  }
  if (p_[i] != '\\' || p_[i + 1] != 'u') return lone_surrogate();
  i += 2;
  auto low = read_hex4(i);
  if (!low) return low;
  if (*low < 0xDC00 || *low > 0xDFFF) return lone_surrogate();
  return 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
}

Result<uint32_t> TextReader::read_hex4(std::size_t& i) {
  // Fewer than four characters left is reported as the end of the text, even when one of them is
  // no hex digit.
  if (i + 4 > n_) {
    pos_ = n_;
    return std::unexpected(here("EOF while parsing a string"));
  }
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const int h = text::hex_value(p_[i++]);
    if (h < 0) {
      pos_ = i;
      return std::unexpected(here("invalid escape"));
    }
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  return v;
}

// Checks the grammar and moves pos_ past the number without converting it; the result says whether
// it had neither fraction nor exponent. What follows is left to the caller, so "12x" stops before
// the "x". A leading zero must stand alone: "01" fails.
Result<bool> TextReader::scan_number() {
  if (p_[pos_] == '-') ++pos_;
  if (pos_ >= n_) return std::unexpected(here("EOF while parsing a value"));
  const char c = p_[pos_++];
  if (c == '0') {
    if (pos_ < n_ && is_digit(p_[pos_])) return std::unexpected(peeked("invalid number"));
  } else if (is_digit(c)) {
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  } else {
    return std::unexpected(here("invalid number"));
  }
  bool integer = true;
  if (pos_ < n_ && p_[pos_] == '.') {
    integer = false;
    ++pos_;
    if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
    if (!is_digit(p_[pos_])) return std::unexpected(peeked("invalid number"));
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  if (pos_ < n_ && (p_[pos_] == 'e' || p_[pos_] == 'E')) {
    integer = false;
    ++pos_;
    if (pos_ < n_ && (p_[pos_] == '+' || p_[pos_] == '-')) ++pos_;
    if (pos_ >= n_) return std::unexpected(here("EOF while parsing a value"));
    if (!is_digit(p_[pos_++])) return std::unexpected(here("invalid number"));
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  return integer;
}

// `v` holds the digits before the point, without the sign, and `point` is the index of the point.
// For "3.25", v goes from 3 to 325 with two digits after the point, and 325 / 100 is the result.
Result<Number> TextReader::read_fraction(std::size_t start, uint64_t v, std::size_t point) {
  // Clinger's fast path: digits that fit a double's 53 bits are exact, so are the powers of ten up to
  // 10^22, and one division of the two rounds as the whole text would. Longer digits are converted
  // as found; an exponent, and every fault, is left to the general scanner.
  const auto& powers = text::kExactPowersOfTen;
  constexpr uint64_t exact = uint64_t{1} << 53;
  std::size_t i = point + 1;
  // Eight digits at a time while no overflow can follow, by the bytes' digit values combined in pairs,
  // fours and eights.
  while (v < 100000000000 && i + 8 <= n_) {
    uint64_t w = 0;
    std::memcpy(&w, p_ + i, 8);
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0;
    // A byte is a digit when its high half is 3 both before and after adding 6: ":" is 0x3A and
    // becomes 0x40, so it fails.
    if (((w & high) | (((w + 0x0606060606060606) & high) >> 4)) != 0x3333333333333333) break;
    w -= 0x3030303030303030;
    // Relies on little-endian order, with the first digit in the lowest byte. "12345678" gives the
    // pairs 12, 34, 56 and 78 in alternate bytes; the multiplication below then sums 12000000 +
    // 5600 and 340000 + 78 in the upper 32 bits.
    w = w * 10 + (w >> 8);
    constexpr uint64_t pair = 0x000000FF000000FF;
    w = ((w & pair) * (100 + (uint64_t{1000000} << 32)) +
         ((w >> 16) & pair) * (1 + (uint64_t{10000} << 32))) >>
        32;
    v = v * 100000000 + (w & 0xFFFFFFFF);
    i += 8;
  }
  // Stops once v passes 2^53, which also keeps v from overflowing; the digits left over are only
  // stepped across.
  for (; i < n_ && is_digit(p_[i]) && v <= exact; ++i) v = v * 10 + static_cast<unsigned>(p_[i] - '0');
  const bool fits = v <= exact;
  while (i < n_ && is_digit(p_[i])) ++i;
  const std::size_t after = i - point - 1;
  // Starts again from the first character, so "3." gets its error and an exponent its full
  // conversion there.
  if (after == 0 || (i < n_ && (p_[i] == 'e' || p_[i] == 'E'))) return read_number_slow(start);
  double d = 0;
  if (fits && after < std::size(powers)) {
    d = static_cast<double>(v) / powers[after];
    // Negating the double, not the integer, keeps the sign of "-0.0".
    if (p_[start] == '-') d = -d;
  } else if (std::from_chars(p_ + start, p_ + i, d).ec != std::errc()) {
    return read_number_slow(start);  // out of range, which it tells too large from too small
  }
  pos_ = i;
  return Number::of_float(d);
}

// Goes back to `start`, so it can be called wherever a faster path gave up.
Result<Number> TextReader::read_number_slow(std::size_t start) {
  pos_ = start;
  auto integer = scan_number();
  if (!integer) return fwd(integer);
  const std::string_view text(p_ + start, pos_ - start);
  const bool negative = text.front() == '-';
  if (*integer) {
    uint64_t v = 0;
    bool fits = true;
    for (const char c : text.substr(negative ? 1 : 0)) {
      const unsigned d = static_cast<unsigned>(c - '0');
      // Tests before multiplying: 18446744073709551615 still fits, while a last digit of 6 makes
      // the limit one smaller than v and sends the number to the float conversion.
      if (v > (UINT64_MAX - d) / 10) {
        fits = false;
        break;
      }
      v = v * 10 + d;
    }
    if (fits) {
      if (!negative) return Number::of_unsigned(v);
      // -0 and integers below the 64-bit signed range are floats.
      if (v == 0 || v > (uint64_t{1} << 63)) return Number::of_float(-static_cast<double>(v));
      // 2^63 has no positive int64_t, so -9223372036854775808 is given directly instead of by
      // negation.
      return Number::of_signed(v == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(v));
    }
  }
  double d = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike: 1e400 is an error, while 1e-400 becomes
    // zero with its sign kept.
    if (overflows(text)) return std::unexpected(here("number out of range"));
    d = negative ? -0.0 : 0.0;
  }
  return Number::of_float(d);
}

// Steps over one value of any kind, calling itself for nested ones, and checks its syntax on the
// way. `read_numbers` decides whether numbers are also converted, which is where one out of range
// fails; scanning alone accepts 1e400.
template <bool read_numbers>
Result<void> TextReader::walk_value() {
  auto kind = peek();
  if (!kind) return fwd(kind);
  switch (*kind) {
    case Kind::Null:
      return read_null();
    case Kind::Bool: {
      auto b = read_bool();
      if (!b) return fwd(b);
      return {};
    }
    case Kind::Number: {
      if constexpr (read_numbers) {
        auto n = read_number();
        if (!n) return fwd(n);
      } else {
        auto n = scan_number();
        if (!n) return fwd(n);
      }
      return {};
    }
    case Kind::String:
      return skip_string();
    case Kind::Array: {
      if (auto b = begin_array(); !b) return b;
      for (;;) {
        auto more = next_element();
        if (!more) return fwd(more);
        if (!*more) break;
        if (auto v = walk_value<read_numbers>(); !v) return v;
      }
      return end_array();
    }
    case Kind::Object:
      break;
  }
  if (auto b = begin_object(); !b) return b;
  for (;;) {
    auto key = next_key();
    if (!key) return fwd(key);
    if (!*key) break;
    if (auto v = walk_value<read_numbers>(); !v) return v;
  }
  return end_object();
}

Result<void> TextReader::skip_value() {
  return walk_value<false>();
}

Result<void> TextReader::check_value() {
  return walk_value<true>();
}

// Accepts "a" or {"a":null}. For the second form it stops after the key, and end_variant must be
// called with the returned flag to consume the rest. The name is a view that a later string read
// may overwrite, so it should be used before going on.
Result<VariantName<std::string_view>> TextReader::begin_variant() {
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
  const bool in_object = p_[pos_] == '{';
  if (in_object) {
    if (auto o = open(); !o) return fwd(o);
    skip_ws();
    if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing a value"));
    if (p_[pos_] != '"') return std::unexpected(mismatch("variant identifier"));
  } else if (p_[pos_] != '"') {
    return std::unexpected(peeked("expected value"));
  }
  auto name = read_string();
  if (!name) return fwd(name);
  return VariantName<std::string_view>{*name, in_object};
}

Result<void> TextReader::end_variant(bool in_object) {
  if (!in_object) return {};
  skip_ws();
  if (pos_ >= n_) return std::unexpected(peeked("EOF while parsing an object"));
  if (p_[pos_] != ':') return std::unexpected(peeked("expected `:`"));
  ++pos_;
  auto kind = peek();
  if (!kind) return fwd(kind);
  if (*kind != Kind::Null) return std::unexpected(mismatch("unit"));
  if (auto n = read_null(); !n) return n;
  skip_ws();
  if (pos_ >= n_) return std::unexpected(here("EOF while parsing an object"));
  // One member is the limit: {"a":null,"b":null} fails at the comma.
  if (p_[pos_] != '}') return std::unexpected(here("expected value"));
  ++pos_;
  // Gives back the nesting level taken when begin_variant opened the object.
  --depth_;
  return {};
}

// Call after the value has been read, as from_text does; nothing but whitespace may remain.
Result<void> TextReader::finish() {
  skip_ws();
  if (pos_ < n_) return std::unexpected(peeked("trailing characters"));
  return {};
}

// Reads a scalar in full to describe it, so the position falls after it and a malformed one
// returns its own syntax error instead. Arrays and objects are named without being entered.
Error TextReader::mismatch(std::string_view expected) {
  auto kind = peek();
  if (!kind) return std::move(kind.error());
  std::string met;
  switch (*kind) {
    case Kind::Null: {
      if (auto n = read_null(); !n) return std::move(n.error());
      met = "null";
      break;
    }
    case Kind::Bool: {
      auto b = read_bool();
      if (!b) return std::move(b.error());
      met = describe_bool(*b);
      break;
    }
    case Kind::Number: {
      auto n = read_number();
      if (!n) return std::move(n.error());
      met = describe_number(*n);
      break;
    }
    case Kind::String: {
      auto s = read_string();
      if (!s) return std::move(s.error());
      met = describe_string(*s);
      break;
    }
    case Kind::Array:
      met = "sequence";
      break;
    case Kind::Object:
      met = "map";
      break;
  }
  return here(invalid_type(met, expected));
}

}  // namespace zantel_lib::platform::json
