// The backup document through the import into a database file and out through the export, as the
// data commands run them, on one migrated file kept for the whole run. Promises checked beyond not
// crashing:
//   - a refused document leaves the file byte for byte as it was;
//   - an accepted document exports; that export imports again and exports to the same document (the
//     instants the import sets and the export instant aside), and the export of the first import holds
//     the accepted document's life events, last of each id.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz_check.h"
#include "infra/db/db.h"
#include "model/backup.h"
#include "model/backup_json.h"
#include "platform/log/log.h"
#include "service/data_service.h"

namespace {

namespace data_service = zantel_lib::service::data_service;
using zantel_fuzz::check;
using zantel_lib::model::BackupData;

// A migrated database in a folder of its own, removed when the run ends.
class Database {
 public:
  Database() {
    zantel_lib::platform::log::set_filter(zantel_lib::platform::log::Filter::Off);
    std::string folder = (std::filesystem::temp_directory_path() / "zantel-backup-fuzz-XXXXXX").string();
    check(mkdtemp(folder.data()) != nullptr, "a temporary folder is made", folder);
    folder_ = folder;
    check(zantel_lib::infra::db::init_db(file()).has_value(), "the database is made", folder);
  }
  ~Database() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path file() const { return folder_ / "zantel.db"; }

 private:
  std::filesystem::path folder_;
};

const std::filesystem::path& database() {
  static const Database made;
  static const std::filesystem::path path = made.file();
  return path;
}

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The export with the instants that the import and the export set themselves made equal.
std::string exported() {
  auto document = data_service::build_backup(database());
  check(document.has_value(), "an imported database exports", document ? "" : document.error().full());
  document->timestamp.clear();
  for (auto& asset : document->assets) asset.created_at.reset();
  for (auto& valuation : document->snapshots) valuation.created_at = valuation.updated_at = {};
  return zantel_lib::platform::json::to_text(*document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zantel_fuzz::as_text(data, size);
  const std::string before = bytes_of(database());
  if (auto restored = data_service::restore_backup(database(), input); !restored) {
    check(bytes_of(database()) == before, "a refused document leaves the file as it was",
          restored.error().full());
    return 0;
  }
  const std::string first = exported();
  const auto document = zantel_lib::platform::json::from_text<BackupData>(first);
  check(document.has_value(), "the export reads as a document", first);

  // What the import keeps of the life events, against what the input said.
  const auto accepted = zantel_lib::platform::json::from_text<BackupData>(input);
  std::map<std::string, std::string> events;
  for (const auto& event : accepted->life_events) {
    events[event.id.to_string()] = zantel_lib::platform::json::to_text(event);
  }
  check(events.size() == document->life_events.size(), "every life event is kept once", first);
  for (const auto& event : document->life_events) {
    check(events[event.id.to_string()] == zantel_lib::platform::json::to_text(event),
          "a life event is kept as the document had it", first);
  }

  const auto again = data_service::restore_backup(database(), first);
  check(again.has_value(), "an export imports", again ? first : again.error().full());
  check(exported() == first, "an export imports and exports to the same document", first);
  return 0;
}
