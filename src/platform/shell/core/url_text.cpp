/*
 * Splits a query string while it is still encoded and decodes only the value it picked, so an
 * escaped "%26" inside a value does not end the pair.
 */
#include "platform/shell/core/url_text.h"

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace zantel_lib::platform::shell {

std::string percent_decode(std::string_view text) {
  // A command's name, as every call carries it: nothing to decode or replace.
  if (text.find('%') == std::string_view::npos && text::is_ascii(text)) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, the letter "A", while the "%" of
    // "a%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = text::hex_value(text[i + 1]), lo = text::hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // Checked over the whole result, since one character may be spread over several escapes, as in
  // "%C3%A9".
  return text::valid_utf8(bytes);
}

std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    // The name is compared undecoded. A pair without "=" is all name and yields an empty value.
    if (pair.substr(0, eq) != name) continue;
    std::string value(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    // Done before decoding, so "%2B" still gives a real plus sign.
    for (char& c : value) {
      if (c == '+') c = ' ';
    }
    return percent_decode(value);
  }
  return std::nullopt;
}

}  // namespace zantel_lib::platform::shell
