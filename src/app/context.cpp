/*
 * Builds the one value that describes the application to the shell, from constants here and the
 * shell's grant tables. Only the version needs work: its text is cut at the first two dots and
 * each piece goes through one strict number reader, so a bad piece fails the whole build. The
 * result keeps the address of the caller's asset table, which must outlive it.
 */
#include "app/context.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "app/app_paths.h"
#include "platform/shell/core/grants.h"
#include "zantel_version.h"

namespace zantel_lib::app {

namespace {

constexpr std::string_view kProductName = "zantel";
constexpr std::string_view kDevUrl = "http://localhost:1420/";

constexpr platform::shell::WindowConfig kMainWindow{
    .label = "main",
    .page = "index.html",
    .title = kProductName,
    .width = 1400,
    .height = 860,
    .min_width = 900,
    .min_height = 640,
};

// One number of a version: digits only, no leading zero unless it is "0".
std::optional<int> version_number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  // from_chars would take a leading minus, so "-1" has to be turned away here.
  if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow an int: 2147483648 ends here as nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  const std::size_t first = text.find('.');
  // Without a first dot, npos is passed on as it is; npos + 1 would wrap to 0 and search from the
  // start.
  const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = version_number(text.substr(0, first));
  // In "1.20.3" the dots are at 1 and 4, so this takes 2 characters from 2, "20".
  const auto minor = version_number(text.substr(first + 1, second - first - 1));
  const auto patch = version_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  return SemanticVersion{*major, *minor, *patch};
}

AppContext generate_context(const platform::shell::AssetTable& assets) {
  const auto version = parse_semantic_version(kVersion);
  if (!version)
    throw std::logic_error("the application version " + std::string(kVersion) + " does not parse");
  return AppContext{
      .product_name = kProductName,
      .version = kVersion,
      .identifier = kIdentifier,
      .window = kMainWindow,
      .package = {.name = kProductName,
                  .version = *version,
                  .description = "zantel - A Local-First Personal Wealth Management Application",
                  .package_name = kProductName},
      .build = {.dev_url = kDevUrl, .frontend_dist = "../dist"},
      .capability = {.window = kMainWindow.label,
                     .operations = platform::shell::main_window_grants(),
                     .file_allow = platform::shell::file_scope_patterns(),
                     .opener_allow = platform::shell::opener_url_patterns()},
      .assets = &assets,
  };
}

}  // namespace zantel_lib::app
