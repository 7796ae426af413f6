// The update check: fetches the update manifest (an HTTPS GET with a 5 s time-out) and tells whether it
// names a newer version than this program's. It blocks while it waits, so call it from the window's main
// thread or a plain thread, never on an async worker. Each check uses its own HTTP client.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/service_replies.h"
#include "platform/error/error.h"

namespace zantel_lib::service::update_service {

// The one error text of a check that could not read the manifest.
inline constexpr std::string_view kManifestUnreachable = "latest_manifest_unreachable";
inline constexpr auto kManifestTimeout = std::chrono::seconds(5);

// The manifest's record: the newest version and the address of its download page.
using LatestVersionInfo = model::LatestVersionInfo;

// This program's version (the build's project version).
std::string_view current_version();
// The manifest's address: ZANTEL_UPDATE_MANIFEST_URL from the environment when set and not empty, else
// the address the build was configured with.
std::string manifest_url();

// Whether `candidate` is later than `current`. Both are trimmed and lose their leading lower-case "v"s,
// then compared part by part at the dots (a missing part counts as "0"): as numbers when both parts are
// unsigned decimals, else as bytes.
bool is_newer(std::string_view candidate, std::string_view current);

// Reads a manifest body: a JSON object with the texts "version" and "url"; other keys are ignored.
platform::Result<LatestVersionInfo> parse_manifest(std::string_view body);

class UpdateChecker {
 public:
  explicit UpdateChecker(std::string manifest_url, std::chrono::milliseconds timeout = kManifestTimeout)
      : manifest_url_(std::move(manifest_url)), timeout_(timeout) {}

  // GET of the manifest: a 2xx answer whose body parse_manifest accepts.
  platform::Result<LatestVersionInfo> fetch_manifest() const;
  // The manifest when it names a newer version, nullopt when not, or the error "latest_manifest_unreachable".
  platform::Result<std::optional<LatestVersionInfo>> check() const;

 private:
  std::string manifest_url_;
  std::chrono::milliseconds timeout_;
};

// One check against manifest_url().
platform::Result<std::optional<LatestVersionInfo>> check_for_update();

}  // namespace zantel_lib::service::update_service
