// What this machine last saw of the remote file: its entity tag and Last-Modified as of the last push
// or pull, kept beside the database in "<database file>.sync.json" (mode 0600), one entry per remote
// file URL. A push compares them with the server's before it replaces anything. A missing or unreadable
// record reads as none, which makes the next push over an existing remote file refuse: losing the record
// costs a pull, never the other machine's data. Any thread; writes replace the file whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::service::webdav_service {

struct RemoteVersion {
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  friend bool operator==(const RemoteVersion&, const RemoteVersion&) = default;
};

std::filesystem::path sync_state_path(const std::filesystem::path& db_path);

// The version recorded for `url`, or none.
std::optional<RemoteVersion> last_seen(const std::filesystem::path& db_path, std::string_view url);

// Records `version` for `url`, keeping the other URLs' records.
platform::Result<void> remember(const std::filesystem::path& db_path, std::string_view url,
                                const RemoteVersion& version);

}  // namespace zantel_lib::service::webdav_service
