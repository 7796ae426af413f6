// The pull's handling of what a WebDAV server answers: the input is served from a loopback server,
// as the whole answer when it begins with "HTTP/", else as the body of a 200 answer. Promises checked
// beyond not crashing:
//   - a failed pull leaves the local database byte for byte as it was;
//   - a successful one leaves a sound database of ours: quick_check "ok", exportable, and in the
//     rollback journal mode;
//   - a successful one keeps the database it replaced as a copy, and records the remote file's version;
//   - either way no temporary file is left beside it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "fuzz_check.h"
#include "infra/db/db.h"
#include "model/backup.h"
#include "model/settings.h"
#include "platform/log/log.h"
#include "service/data_service.h"
#include "service/webdav_service.h"
#include "support/loopback_http_server.h"

namespace {

namespace fs = std::filesystem;
namespace db = zantel_lib::infra::db;
using zantel_fuzz::check;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string query_text(const fs::path& path, std::string_view sql) {
  auto connection = db::open_read_only(path);
  if (!connection) return connection.error().message();
  auto text = connection->query_one(sql, {}, [](const db::Row& row) { return row.get_text(0); });
  return text ? *text : text.error().message();
}

// The server answers with whatever the current input says.
class Answers {
 public:
  void set(std::string_view input) {
    const std::lock_guard lock(mutex_);
    input_ = input;
  }
  zantel_test::HttpReply next() {
    const std::lock_guard lock(mutex_);
    if (input_.starts_with("HTTP/")) return zantel_test::raw_reply(input_);
    return zantel_test::reply(200, input_, "application/octet-stream");
  }

 private:
  std::mutex mutex_;
  std::string input_;
};

// A local database holding one institution, in a private folder removed at exit.
struct Scratch {
  fs::path folder;
  fs::path local;
  std::string pristine;
  Answers answers;
  zantel_test::LoopbackHttpServer server{[this](const zantel_test::HttpRequest&) { return answers.next(); }};

  Scratch() {
    zantel_lib::platform::log::set_filter(zantel_lib::platform::log::Filter::Off);
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : fs::temp_directory_path();
    std::string made = (base / "zantel-pull-fuzz-XXXXXX").string();
    check(mkdtemp(made.data()) != nullptr, "a temporary folder can be made", made);
    folder = made;
    local = folder / "zantel.db";
    check(db::init_db(local).has_value(), "the local database can be made");
    auto connection = db::open_connection(local);
    check(connection && connection
                            ->execute("INSERT INTO institutions (id, name, institution_type) VALUES "
                                      "('11111111-1111-1111-1111-111111111001', 'Mine', 'bank')")
                            .has_value(),
          "the local database takes a row");
    pristine = read_file(local);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const std::string_view input = zantel_fuzz::as_text(data, size);
  write_file(scratch.local, scratch.pristine);
  scratch.answers.set(input);

  const zantel_lib::model::WebDavSettings account{scratch.server.url("/dav"), "alice", std::nullopt};
  const auto pulled = zantel_lib::service::webdav_service::download_database(account, scratch.local);
  if (pulled) {
    check(query_text(scratch.local, "PRAGMA quick_check") == "ok", "a pulled database is sound", input);
    check(query_text(scratch.local, "PRAGMA journal_mode") == "delete", "a pulled database keeps our journal",
          input);
    check(zantel_lib::service::data_service::build_backup(scratch.local).has_value(),
          "a pulled database exports", input);
  } else {
    check(read_file(scratch.local) == scratch.pristine, "a failed pull leaves the local file as it was",
          pulled.error().full());
  }
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(scratch.folder)) {
    if (entry.path() == scratch.local) continue;
    const bool expected =
        pulled && (entry.path() == *pulled || entry.path().filename() == "zantel.db.sync.json");
    check(expected, "nothing but the kept copy and the sync record is left beside the local database",
          entry.path().string());
    if (pulled && entry.path() == *pulled)
      check(query_text(entry.path(), "SELECT name FROM institutions") == "Mine",
            "the kept copy holds what the pull replaced", input);
    ++files;
  }
  check(files == (pulled ? 2u : 0u), "a pull keeps one copy and one record", input);
  if (pulled && *pulled) {
    std::error_code ec;
    fs::remove(**pulled, ec);
    fs::remove(scratch.folder / "zantel.db.sync.json", ec);
  }
  return 0;
}
