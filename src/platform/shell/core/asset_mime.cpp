/*
 * Picks a content type by trying the leading bytes first and the key's extension second, so a PNG
 * stored as x.jpg is still image/png.
 */
#include "platform/shell/core/asset_mime.h"

#include <array>
#include <utility>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kFontType = "application/font-woff";

// The explicit lengths keep zero bytes: from a plain literal the icon signature would be an empty
// view, which starts_with matches for every file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSignatures{{
    {std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
    {std::string_view("\xFF\xD8\xFF", 3), "image/jpeg"},
    {"wOFF", kFontType},
    {"wOF2", kFontType},
    {std::string_view("\0\0\1\0", 4), "image/vnd.microsoft.icon"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kExtensions{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"woff", kFontType},
    {"woff2", kFontType},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
}};

}  // namespace

std::string_view asset_mime_type(std::string_view key, std::string_view first_bytes) {
  for (const auto& [signature, type] : kSignatures) {
    if (first_bytes.starts_with(signature)) return type;
  }
  // Without a slash, npos + 1 wraps to 0 and the whole key is the name. Cutting the folders off
  // keeps the dot in /v1.2/readme from starting an extension.
  const std::string_view name = key.substr(key.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : kExtensions) {
      if (text::equals_ignoring_case(extension, known)) return type;
    }
  }
  return "text/html";
}

}  // namespace zantel_lib::platform::shell
