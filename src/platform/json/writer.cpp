/*
 * Builds JSON text by appending to one string, either call by call or from a whole nlohmann value.
 * Scalars, containers and keys first pass through before_value(), which uses the stack of open
 * containers and the after-key flag to decide whether a comma, a line break or nothing comes
 * first. Strings take a fast path when a word-wise scan finds nothing to escape. text_object()
 * goes further and fills a presized block, while generic() walks a nested value with its own stack
 * and drives the same public calls.
 */
#include "platform/json/writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/json/float_writer.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::json {

namespace {

bool is_written_as_is(unsigned char c) {
  return c >= 0x20 && c != '"' && c != '\\';
}

// Whether no byte of `s` is escaped, decided a word at a time: a byte below 0x20, a quote or a backslash
// sets its high bit in `marked`, and a word with none sets no bit at all. The last word may overlap
// bytes already taken.
bool is_plain(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const auto marks = [](std::uint64_t word) {
    const std::uint64_t quotes = word ^ (kOnes * '"'), backslashes = word ^ (kOnes * '\\');
    // Subtraction lifts the high bit of a matching byte: 0x1F - 0x20 gives 0xFF, and a quote XORed
    // to 0 minus 1 does too. `& ~word` drops bytes that had the high bit already, such as 0xC3 of
    // a UTF-8 sequence. A borrow can mark a neighbour wrongly, but only beside a byte that is
    // truly marked, so the yes-or-no answer holds.
    return ((word - kOnes * 0x20) | (quotes - kOnes) | (backslashes - kOnes)) & ~word;
  };
  const auto load = [p = s.data()](std::size_t at, std::size_t bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, p + at, bytes);
    return word;
  };
  const std::size_t n = s.size();
  std::uint64_t marked = 0;
  if (n >= 8) {
    // The strict `<` leaves the final word to the load below: 16 bytes are read at 0 and 8, 20
    // bytes at 0, 8 and 12.
    for (std::size_t at = 0; at + 8 < n; at += 8) marked |= marks(load(at, 8));
    marked |= marks(load(n - 8, 8));
  } else if (n >= 4) {
    // Two loads that may overlap, bytes 0..3 and 1..4 for a length of five. Both halves have to be
    // filled, because a zero byte left in the word would count as a control character.
    marked = marks(load(0, 4) | load(n - 4, 4) << 32);
  } else {
    // Up to three bytes are tested singly; `marked` stays 0, so an empty string is plain.
    for (const char c : s)
      if (!is_written_as_is(static_cast<unsigned char>(c))) return false;
  }
  return (marked & kHighs) == 0;
}

void append_escaped(std::string& out, std::string_view s) {
  out += '"';
  if (is_plain(s)) {
    out += s;
    out += '"';
    return;
  }
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (is_written_as_is(c)) continue;
    // Unescaped bytes are copied in runs. For `ab"c` the quote at 2 flushes `ab` and moves `run`
    // to 3, and the append after the loop adds `c`.
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Only control characters without a short form get here, all below 0x20, so the first two
        // of the four digits are 00.
        out += "\\u00";
        out += text::hex_digit(c >> 4);
        out += text::hex_digit(c);
    }
  }
  out.append(s, run);
  out += '"';
}

template <class I>
void append_integer(std::string& out, I v) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room. to_chars writes no terminator; `res.ptr` marks the end.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace

// The indent follows the number of open containers, so callers push or pop has_items_ before
// calling.
void Writer::newline_indent() {
  out_ += '\n';
  out_.append(2 * has_items_.size(), ' ');
}

void Writer::before_value() {
  // The value of a member follows its key directly; the comma and indent were written before the
  // key.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value has no container and so no separator.
  if (has_items_.empty()) return;
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  if (style_ == Style::Pretty) newline_indent();
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void Writer::integer(int64_t v) {
  before_value();
  append_integer(out_, v);
}

void Writer::unsigned_integer(uint64_t v) {
  before_value();
  append_integer(out_, v);
}

void Writer::number(double v) {
  before_value();
  append_float(out_, v, exponent_sign_);
}

void Writer::string(std::string_view v) {
  before_value();
  append_escaped(out_, v);
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  has_items_.push_back(false);
}

void Writer::key(std::string_view k) {
  // A key takes the place of a value in the enclosing object's list of members.
  before_value();
  append_escaped(out_, k);
  out_ += style_ == Style::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::end_object() {
  // The flag is read before the pop, and the pop comes before the indent, so that the brace lines
  // up with the line that opened the object. An empty object stays `{}`.
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (style_ == Style::Pretty && had_items) newline_indent();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  has_items_.push_back(false);
}

void Writer::end_array() {
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (style_ == Style::Pretty && had_items) newline_indent();
  out_ += ']';
}

// Works in two passes: the first adds up the exact size and checks that nothing needs escaping,
// the second copies into place. Otherwise the ordinary calls write the object.
void Writer::text_object(std::span<const TextMember> members) {
  // Each member is `"key":"text"` or `"key":null`, after `{` or `,`.
  std::size_t bytes = members.empty() ? 2 : 1;
  bool as_is = style_ == Style::Compact;
  for (const auto& member : members) {
    // The 4 covers two key quotes, the colon and the `{` or `,` in front; the initial 1 is the
    // closing brace. `"a":"xy"` counts 1 + 4 + 2 + 2 = 9. This sum must match the copying below
    // byte for byte.
    bytes += member.key.size() + 4 + (member.text ? member.text->size() + 2 : 4);
    as_is = as_is && is_plain(member.key) && (!member.text || member.plain || is_plain(*member.text));
  }
  if (!as_is) {
    begin_object();
    for (const auto& member : members) {
      key(member.key);
      member.text ? string(*member.text) : null();
    }
    end_object();
    return;
  }
  // May append a comma, so the start offset is taken afterwards; the pointer is taken after
  // resize(), which can move the buffer.
  before_value();
  const std::size_t from = out_.size();
  out_.resize(from + bytes);
  char* at = out_.data() + from;
  // std::copy, not memcpy: an empty text may have no data at all.
  const auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  *at++ = '{';
  for (const auto& member : members) {
    if (&member != members.data()) *at++ = ',';
    *at++ = '"';
    put(member.key);
    put("\":");
    if (member.text) {
      *at++ = '"';
      put(*member.text);
      *at++ = '"';
    } else {
      put("null");
    }
  }
  *at = '}';
}

void Writer::generic(const nlohmann::json& v) {
  // Iterative, so that no nesting depth of the value can exhaust the stack.
  struct Open {
    const nlohmann::json* container;
    nlohmann::json::const_iterator next;
  };
  std::vector<Open> open;
  // Non-null means a value is waiting to be written; null means the innermost open container
  // should advance.
  const nlohmann::json* value = &v;
  for (;;) {
    if (value) {
      switch (value->type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
          null();
          break;
        case nlohmann::json::value_t::boolean:
          boolean(value->get<bool>());
          break;
        case nlohmann::json::value_t::number_integer:
          integer(value->get<int64_t>());
          break;
        case nlohmann::json::value_t::number_unsigned:
          unsigned_integer(value->get<uint64_t>());
          break;
        case nlohmann::json::value_t::number_float:
          number(value->get<double>());
          break;
        case nlohmann::json::value_t::string:
          string(value->get_ref<const std::string&>());
          break;
        case nlohmann::json::value_t::binary:
          begin_array();
          // Binary data has no JSON form of its own and becomes an array of byte values.
          for (const auto byte : value->get_binary()) unsigned_integer(byte);
          end_array();
          break;
        case nlohmann::json::value_t::array:
          begin_array();
          open.push_back({value, value->cbegin()});
          break;
        case nlohmann::json::value_t::object:
          begin_object();
          open.push_back({value, value->cbegin()});
          break;
      }
      value = nullptr;
    }
    if (open.empty()) return;
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      if (top.container->is_object()) {
        end_object();
      } else {
        end_array();
      }
      open.pop_back();
      continue;
    }
    if (top.container->is_object()) key(top.next.key());
    value = &*top.next;
    // Advanced before the next turn, where a nested container's push_back may move the stack and
    // invalidate `top`.
    ++top.next;
  }
}

std::string write_value(const nlohmann::json& v, Style style, ExponentSign exponent_sign) {
  Writer w(style, exponent_sign);
  w.generic(v);
  return std::move(w).take();
}

}  // namespace zantel_lib::platform::json
