// The baselines' own reading of a backup document: a pull reader over the text that hands out each
// string in place (copied only when it holds an escape), numbers and literals as their text, and any
// value's raw slice. What a plain program needs to bind the document's values; nothing of the product.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plain_sqlite.h"

namespace plain {

// One member value: a string's text, a number's or literal's text, or an array's or object's raw slice.
struct Value {
  enum Kind { Null, String, Number, True, False, Raw } kind = Null;
  std::string_view raw;   // in the document
  std::string unescaped;  // a string with escapes, decoded
  bool escaped = false;
  std::string_view text() const { return escaped ? std::string_view(unescaped) : raw; }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Calls `member(key)` for each member of the object at hand; `member` reads the value.
  template <class F>
  void object(F&& member) {
    expect('{');
    if (peek() == '}') {
      ++p_;
      return;
    }
    for (;;) {
      Value key;
      read_string(key);
      expect(':');
      member(key.text());
      if (peek() == ',') {
        ++p_;
        continue;
      }
      expect('}');
      return;
    }
  }

  template <class F>
  void array(F&& item) {
    expect('[');
    if (peek() == ']') {
      ++p_;
      return;
    }
    for (;;) {
      item();
      if (peek() == ',') {
        ++p_;
        continue;
      }
      expect(']');
      return;
    }
  }

  void value(Value& out) {
    out.unescaped.clear();
    out.escaped = false;
    const char c = peek();
    if (c == '"') return read_string(out);
    const char* start = p_;
    if (c == '{' || c == '[') {
      skip();
      out.kind = Value::Raw;
    } else if (c == 'n' || c == 't' || c == 'f') {
      out.kind = c == 'n' ? Value::Null : c == 't' ? Value::True : Value::False;
      p_ += c == 'f' ? 5 : 4;
    } else {
      while (p_ < end_ &&
             (std::string_view("+-.eE").find(*p_) != std::string_view::npos || (*p_ >= '0' && *p_ <= '9')))
        ++p_;
      out.kind = Value::Number;
    }
    out.raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
  }

  void skip() {
    const char c = peek();
    if (c == '{') {
      object([&](std::string_view) { skip(); });
    } else if (c == '[') {
      array([&] { skip(); });
    } else {
      Value ignored;
      value(ignored);
    }
  }

 private:
  char peek() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    if (p_ == end_) die("the document ends early");
    return *p_;
  }
  void expect(char c) {
    if (peek() != c) die(std::string("the document lacks a ") + c);
    ++p_;
  }
  void read_string(Value& out) {
    expect('"');
    out.kind = Value::String;
    const char* start = p_;
    while (p_ < end_ && *p_ != '"' && *p_ != '\\') ++p_;
    if (p_ < end_ && *p_ == '"') {
      out.raw = std::string_view(start, static_cast<std::size_t>(p_++ - start));
      return;
    }
    out.unescaped.assign(start, p_);
    while (p_ < end_ && *p_ != '"') {
      if (*p_ != '\\') {
        out.unescaped += *p_++;
        continue;
      }
      const char e = *++p_;
      ++p_;
      switch (e) {
        case 'n':
          out.unescaped += '\n';
          break;
        case 't':
          out.unescaped += '\t';
          break;
        case 'r':
          out.unescaped += '\r';
          break;
        case 'b':
          out.unescaped += '\b';
          break;
        case 'f':
          out.unescaped += '\f';
          break;
        case 'u': {
          unsigned code = static_cast<unsigned>(std::stoul(std::string(p_, 4), nullptr, 16));
          p_ += 4;
          if (code >= 0xD800 && code < 0xDC00 && p_ + 6 <= end_ && p_[0] == '\\' && p_[1] == 'u') {
            const unsigned low = static_cast<unsigned>(std::stoul(std::string(p_ + 2, 4), nullptr, 16));
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            p_ += 6;
          }
          append_utf8(out.unescaped, code);
          break;
        }
        default:
          out.unescaped += e;
      }
    }
    ++p_;
    out.escaped = true;
  }
  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  const char* p_;
  const char* end_;
};

}  // namespace plain
