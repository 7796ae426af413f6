#include "platform/http/answer_head.h"

#include <boost/beast/http/status.hpp>
#include <charconv>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::http {

namespace {

namespace bhttp = boost::beast::http;

constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kConnection = "Connection";
constexpr std::string_view kContentLength = "Content-Length";

void append_number(std::string& out, std::size_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(": ").append(value).append("\r\n");
}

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
  std::size_t size = 32 + reason.size() + kContentType.size() + content_type.size() + room;
  for (const auto& [name, value] : headers) size += name.size() + value.size() + 4;
  std::string out;
  out.reserve(size);
  out.append("HTTP/1.1 ");
  append_number(out, status);
  out.append(" ").append(reason).append("\r\n");
  if (!content_type.empty() && !replaced_later(headers, 0, kContentType, keep_alive, length.has_value()))
    append_field(out, kContentType, content_type);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto& [name, value] = headers[i];
    if (!replaced_later(headers, i + 1, name, keep_alive, length.has_value())) append_field(out, name, value);
  }
  if (!keep_alive) append_field(out, kConnection, "close");
  if (length) {
    out.append(kContentLength).append(": ");
    append_number(out, *length);
    out.append("\r\n");
  }
  out.append("\r\n");
  return out;
}

}  // namespace zantel_lib::platform::http
