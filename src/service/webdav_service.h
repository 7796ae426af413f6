// Push and pull of the whole database file to and from one file, zantel.db, in the WebDAV collection of
// the user's account. Only the sync commands call these; each call blocks its thread for the transfer
// (never an async worker) and keeps nothing between calls.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::model {
struct WebDavSettings;
}

namespace zantel_lib::service::webdav_service {

// The base URL with every trailing "/" removed, then "/zantel.db"; nothing else trimmed or encoded.
std::string remote_file_url(std::string_view base_url);

// Sends a consistent image of the database at `db_path` with PUT. Errors: "Failed to read local
// database for WebDAV push", "Failed to send PUT request to WebDAV", "WebDAV push failed with status: {}".
platform::Result<void> upload_database(const model::WebDavSettings& account,
                                       const std::filesystem::path& db_path);

// Fetches the remote file with GET into a temporary file beside `db_path`, accepts it only as a sound
// database of this program's schema or an older one, brings it up to date and copies it over the
// database in one transaction. On any failure the local database stays as it was.
platform::Result<void> download_database(const model::WebDavSettings& account,
                                         const std::filesystem::path& db_path);

}  // namespace zantel_lib::service::webdav_service
