/*
 * Compares this program's version with the one a manifest names. A check fetches the manifest over
 * HTTP, parses its body and passes its version to is_newer; a failed fetch, a non-2xx status and
 * an unreadable body all end as the same error context. The version helpers work on views into the
 * caller's text, so that text must outlive the parts.
 */
#include "service/update_service.h"

#include <cstdlib>
#include <vector>

#include "model/service_replies_json.h"
#include "platform/http/http_client.h"
#include "zantel_version.h"

#ifndef ZANTEL_UPDATE_MANIFEST_URL
#error "the build sets ZANTEL_UPDATE_MANIFEST_URL"
#endif

namespace zantel_lib::service::update_service {

namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// There is at least one part: "v1.2.3" gives "1", "2", "3", an empty text gives one empty part,
// and "1." gives "1" and an empty part.
std::vector<std::string_view> version_parts(std::string_view version) {
  version = trim(version);
  while (version.starts_with('v')) version.remove_prefix(1);
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = version.find('.');
    parts.push_back(version.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    version.remove_prefix(dot + 1);
  }
}

// An unsigned 64-bit decimal with an optional leading "+"; nullopt for anything else.
std::optional<std::uint64_t> as_number(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a digit 5 passes and gives exactly UINT64_MAX, while a digit 6 lowers
    // the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::string_view current_version() {
  return kVersion;
}

std::string manifest_url() {
  const char* override_url = std::getenv("ZANTEL_UPDATE_MANIFEST_URL");
  return override_url && *override_url ? override_url : ZANTEL_UPDATE_MANIFEST_URL;
}

bool is_newer(std::string_view candidate, std::string_view current) {
  const auto ours = version_parts(current);
  const auto theirs = version_parts(candidate);
  // Runs to the longer version's length, so "1.2" equals "1.2.0". For candidate "1.10" against
  // "1.9" the first parts tie and 10 > 9 decides, where a byte comparison would put "1.10" first.
  for (std::size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
    const std::string_view a = i < theirs.size() ? theirs[i] : "0";
    const std::string_view b = i < ours.size() ? ours[i] : "0";
    const auto na = as_number(a);
    const auto nb = as_number(b);
    // string_view compares bytes as unsigned, a proper prefix first.
    const auto order = na && nb ? *na <=> *nb : a.compare(b) <=> 0;
    // The first part that differs settles the answer; later parts are not looked at.
    if (order != 0) return order > 0;
  }
  return false;
}

platform::Result<LatestVersionInfo> parse_manifest(std::string_view body) {
  // The record reader also takes the array form; a manifest is an object.
  if (!trim(body).starts_with('{')) return platform::fail("the manifest is not a JSON object");
  return platform::json::from_text<LatestVersionInfo>(body);
}

platform::Result<LatestVersionInfo> UpdateChecker::fetch_manifest() const {
  const platform::http::BlockingClient client(platform::http::ClientOptions{.timeout = timeout_});
  auto response = client.get(manifest_url_);
  if (!response) return fwd(response);
  if (!response->success())
    return platform::fail("the manifest answered with status " + std::to_string(response->status));
  return parse_manifest(response->body);
}

platform::Result<std::optional<LatestVersionInfo>> UpdateChecker::check() const {
  auto manifest = fetch_manifest();
  if (!manifest)
    return std::unexpected(std::move(manifest.error()).context(std::string(kManifestUnreachable)));
  // An equal or older version in the manifest is a normal outcome, told apart from a failure by
  // the empty optional.
  if (!is_newer(manifest->version, current_version())) return std::nullopt;
  return std::optional<LatestVersionInfo>(std::move(*manifest));
}

platform::Result<std::optional<LatestVersionInfo>> check_for_update() {
  return UpdateChecker(manifest_url()).check();
}

}  // namespace zantel_lib::service::update_service
