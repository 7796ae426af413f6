// The JSON writer: builds compact or two-space-indented text value by value. Strings are written as
// UTF-8 with only `"`, `\` and the control characters escaped; floats by float_writer.h. A Writer is
// used by one thread at a time; the caller keeps begin/end calls balanced and calls key() before each
// member value of an object.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/float_writer.h"

namespace zantel_lib::platform::json {

// A member of an object of texts: its key and its string, none for null.
struct TextMember {
  std::string_view key;
  std::optional<std::string_view> text;
  // The caller has read the text as a form with no byte to escape (an id, a day, a number).
  bool plain = false;
};

enum class Style {
  Compact,  // no white space between tokens
  Pretty,   // one member or element a line, two spaces per level, "key": value, empty {} and []
};

class Writer {
 public:
  explicit Writer(Style style = Style::Compact, ExponentSign exponent_sign = ExponentSign::Minus)
      : style_(style), exponent_sign_(exponent_sign) {}

  void null();
  void boolean(bool v);
  void integer(int64_t v);
  void unsigned_integer(uint64_t v);
  void number(double v);  // float rules; non-finite becomes null
  void string(std::string_view v);
  // A generic value: object keys in the value's own (ascending byte) order, numbers and strings by
  // the rules above.
  void generic(const nlohmann::json& v);

  void begin_object();
  void key(std::string_view k);
  void end_object();
  void begin_array();
  void end_array();
  // An object of texts as begin_object(), then key() and string() or null() for each member, then
  // end_object() write it; in one piece when compact and nothing needs escaping, for long lists of rows.
  void text_object(std::span<const TextMember> members);

  // Room for `bytes` of text, so that a long answer whose size is known roughly is not regrown.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  const std::string& text() const { return out_; }
  std::string take() && { return std::move(out_); }

 private:
  void before_value();
  void newline_indent();

  Style style_;
  ExponentSign exponent_sign_;
  std::string out_;
  // One entry per open container: whether it already holds a member or element.
  std::vector<bool> has_items_;
  bool after_key_ = false;
};

// The text of a generic value by the writer's rules.
std::string write_value(const nlohmann::json& v, Style style = Style::Compact,
                        ExponentSign exponent_sign = ExponentSign::Minus);

}  // namespace zantel_lib::platform::json
