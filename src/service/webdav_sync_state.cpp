/*
 * Keeps a JSON object from remote file URL to the version last seen there. Lookups and updates
 * both read the file afresh, and an update rewrites it whole with one entry replaced, so no state
 * is held in memory between calls.
 */
#include "service/webdav_sync_state.h"

#include <nlohmann/json.hpp>

#include "platform/fs/private_files.h"
#include "platform/fs/read_file.h"

namespace zantel_lib::service::webdav_service {

namespace {

using nlohmann::json;

json read_records(const std::filesystem::path& db_path) {
  auto text = platform::fs::read_file(sync_state_path(db_path));
  if (!text) return json::object();
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so reads
  // as no records.
  json records = json::parse(*text, nullptr, false);
  return records.is_object() ? records : json::object();
}

std::optional<std::string> text_field(const json& record, const char* name) {
  const auto field = record.find(name);
  if (field == record.end() || !field->is_string()) return std::nullopt;
  return field->get<std::string>();
}

// An absent value writes no key, and text_field reads a missing key as none, so a version comes
// back equal to the one stored.
void set_field(json& record, const char* name, const std::optional<std::string>& value) {
  if (value) record[name] = *value;
}

}  // namespace

std::filesystem::path sync_state_path(const std::filesystem::path& db_path) {
  return db_path.parent_path() / (db_path.filename().string() + ".sync.json");
}

std::optional<RemoteVersion> last_seen(const std::filesystem::path& db_path, std::string_view url) {
  const json records = read_records(db_path);
  const auto record = records.find(std::string(url));
  if (record == records.end() || !record->is_object()) return std::nullopt;
  return RemoteVersion{text_field(*record, "etag"), text_field(*record, "last_modified")};
}

platform::Result<void> remember(const std::filesystem::path& db_path, std::string_view url,
                                const RemoteVersion& version) {
  json records = read_records(db_path);
  json record = json::object();
  set_field(record, "etag", version.etag);
  set_field(record, "last_modified", version.last_modified);
  // Replaces the entry whole, so an entity tag from an earlier version cannot linger beside a new
  // Last-Modified.
  records[std::string(url)] = std::move(record);
  // The replace handler swaps invalid UTF-8 from a server's header for a substitute character,
  // where the default would throw.
  return platform::fs::replace_private_file(sync_state_path(db_path),
                                            records.dump(2, ' ', false, json::error_handler_t::replace));
}

}  // namespace zantel_lib::service::webdav_service
