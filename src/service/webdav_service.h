// Push and pull of the whole database file to and from one file, zantel.db, in the WebDAV collection of
// the user's account. Only the sync commands call these; each call blocks its thread for the transfer
// (never an async worker) and keeps nothing between calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::model {
struct WebDavSettings;
}

namespace zantel_lib::service::webdav_service {

// The base URL with every trailing "/" removed, then "/zantel.db"; nothing else trimmed or encoded.
std::string remote_file_url(std::string_view base_url);

inline constexpr std::string_view kRemoteChanged =
    "Push refused: the copy on the WebDAV server changed since this machine last synced. Pull first; the "
    "pull keeps this machine's database as a copy in the data folder.";

// Sends a consistent image of the database at `db_path` with PUT, but never over a remote file this
// machine has not seen: a HEAD first compares the server's entity tag and Last-Modified with those
// recorded at the last push or pull (webdav_sync_state.h), and the PUT carries If-Match for servers
// that honour it. A folder without the file takes the first push as it comes. Errors: "Failed to read
// local database for WebDAV push", "Failed to send PUT request to WebDAV", "WebDAV push failed with
// status: {}", kRemoteChanged (also for a 412).
platform::Result<void> upload_database(const model::WebDavSettings& account,
                                       const std::filesystem::path& db_path);

// Fetches the remote file with GET into a temporary file beside `db_path`, accepts it only as a sound
// database of this program's schema or an older one, keeps a copy of the database it replaces
// (kept_copies.h, reason "before-pull") and writes the pulled rows over the database in one
// transaction, then records the remote file's version. The kept copy, or none when there was no local
// database. On any failure the local database stays as it was.
platform::Result<std::optional<std::filesystem::path>> download_database(
    const model::WebDavSettings& account, const std::filesystem::path& db_path);

}  // namespace zantel_lib::service::webdav_service
