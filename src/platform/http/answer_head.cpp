/*
 * Builds an answer's head in a single allocation: answer_head first adds up the most bytes it can
 * need, then a Cursor writes the pieces into that room and the string is cut to what was written.
 * Because the Cursor does not check for room, each piece written must have been counted in that
 * sum.
 */
#include "platform/http/answer_head.h"

#include <boost/beast/http/status.hpp>
#include <charconv>
#include <cstring>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::http {

namespace {

namespace bhttp = boost::beast::http;

constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kConnection = "Connection";
constexpr std::string_view kContentLength = "Content-Length";

// Writes pieces into room made beforehand, without a check for room at each one.
class Cursor {
 public:
  explicit Cursor(char* at) : at_(at) {}
  Cursor& put(std::string_view text) {
    if (text.empty()) return *this;  // an empty view may point nowhere, which memcpy may not be given
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
  }
  Cursor& number(std::size_t value) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars cannot run out of
    // room here.
    at_ = std::to_chars(at_, at_ + kMostDigits, value).ptr;
    return *this;
  }
  Cursor& field(std::string_view name, std::string_view value) {
    return put(name).put(": ").put(value).put("\r\n");
  }
  char* at() const { return at_; }

  static constexpr std::size_t kMostDigits = 20;  // of a std::size_t

 private:
  char* at_;
};

// Whether a header named `name` comes after `from` in `headers`, or is one the server writes itself
// after them, so that this one gives way to it.
bool replaced_later(const HeaderList& headers, std::size_t from, std::string_view name, bool keep_alive,
                    bool has_length) {
  for (std::size_t i = from; i < headers.size(); ++i) {
    if (text::equals_ignoring_case(headers[i].first, name)) return true;
  }
  return (!keep_alive && text::equals_ignoring_case(name, kConnection)) ||
         (has_length && text::equals_ignoring_case(name, kContentLength));
}

}  // namespace

std::string answer_head(unsigned status, std::string_view content_type, const HeaderList& headers,
                        bool keep_alive, std::optional<std::size_t> length, std::size_t room) {
  const std::string_view reason = bhttp::obsolete_reason(bhttp::int_to_status(status));
  constexpr std::string_view kField = ": \r\n", kVersion = "HTTP/1.1 ", kClose = "close";
  // An upper bound: it counts headers that may be left out and the Connection and Content-Length
  // lines even when they are not written. Status 200 with reason "OK", no type, no headers,
  // keep-alive and length 5 counts 109 bytes and writes 38.
  std::size_t most = kVersion.size() + Cursor::kMostDigits + 1 + reason.size() + 2;
  most += kContentType.size() + kField.size() + content_type.size();
  for (const auto& [name, value] : headers) most += name.size() + kField.size() + value.size();
  most += kConnection.size() + kField.size() + kClose.size();
  most += kContentLength.size() + kField.size() + Cursor::kMostDigits + 2;
  std::string out;
  // Reserved before the resize, so that appending a body of up to `room` bytes needs no second
  // allocation.
  out.reserve(most + room);
  out.resize_and_overwrite(most, [&](char* start, std::size_t) {
    Cursor to(start);
    to.put(kVersion).number(status).put(" ").put(reason).put("\r\n");
    if (!content_type.empty() && !replaced_later(headers, 0, kContentType, keep_alive, length.has_value()))
      to.field(kContentType, content_type);
    for (std::size_t i = 0; i < headers.size(); ++i) {
      const auto& [name, value] = headers[i];
      // The search starts behind the header itself, so of several with one name the last is
      // written, at its own place in the order.
      if (!replaced_later(headers, i + 1, name, keep_alive, length.has_value())) to.field(name, value);
    }
    if (!keep_alive) to.field(kConnection, kClose);
    if (length) to.put(kContentLength).put(": ").number(*length).put("\r\n");
    to.put("\r\n");
    return static_cast<std::size_t>(to.at() - start);
  });
  return out;
}

}  // namespace zantel_lib::platform::http
