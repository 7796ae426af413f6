/*
 * Pushing the local database to a WebDAV folder and pulling it back is checked against nginx,
 * against canned replies and against a small server with version tags. make_db puts named
 * institutions into a database and names_in reads them back, so the names tell whose data a file
 * holds. A pull examines the body before it touches the local database, keeps a copy of what it
 * replaces and records the version it saw. A push compares that record with the server's current
 * tag and is refused when they differ, until a pull has caught up.
 */
#include "service/webdav_service.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "infra/db/db.h"
#include "infra/repo/asset_repo.h"
#include "model/backup.h"
#include "model/settings.h"
#include "platform/log/log_capture.h"
#include "service/data_service.h"
#include "service/pulled_database.h"
#include "service/webdav_sync_state.h"
#include "support/loopback_http_server.h"
#include "support/nginx_dav_server.h"
#include "support/temp_dir.h"

namespace zantel_lib::service::webdav_service {
namespace {

namespace fs = std::filesystem;
namespace asset_repo = infra::repo::asset_repo;
using model::WebDavSettings;
using zantel_test::LoopbackHttpServer;
using zantel_test::NginxDav;
using zantel_test::raw_reply;
using zantel_test::read_file;
using zantel_test::reply;
using zantel_test::TempDir;

constexpr char kUser[] = "alice";
constexpr char kPassword[] = "pw-4711";

// EXPECT is used because GoogleTest's ASSERT macros work only in functions that return void.
infra::db::Connection open(const fs::path& path) {
  auto connection = infra::db::open_connection(path);
  EXPECT_TRUE(connection) << connection.error().message();
  return std::move(*connection);
}

// A migrated database holding one institution per name.
void make_db(const fs::path& path, std::initializer_list<std::string_view> names) {
  // On a file that already is a database this keeps the rows, so a second make_db on the same path
  // adds its names to those present. Later tests use that as a local change.
  ASSERT_TRUE(infra::db::init_db(path));
  auto db = open(path);
  for (auto name : names) {
    model::Institution made;
    made.id = platform::uuid::Uuid::new_v4();
    made.name = std::string(name);
    ASSERT_TRUE(asset_repo::create_institution(db, made));
  }
}

// The names are sorted, so comparisons do not depend on the order in which rows come back. A
// failed read is recorded by the EXPECT and then counts as an empty list.
std::vector<std::string> names_in(const fs::path& path) {
  auto db = open(path);
  auto found = asset_repo::get_institutions(db);
  EXPECT_TRUE(found) << found.error().message();
  std::vector<std::string> names;
  for (const auto& institution : found.value_or(std::vector<model::Institution>{}))
    names.push_back(institution.name);
  std::ranges::sort(names);
  return names;
}

// Opens read-only, so that looking at the server's file does not alter it. An error comes back as
// text in place of the verdict, so a comparison with "ok" fails with its reason.
std::string quick_check(const fs::path& path) {
  auto db = infra::db::open_read_only(path);
  if (!db) return db.error().message();
  auto check =
      db->query_one("PRAGMA quick_check", {}, [](const infra::db::Row& row) { return row.get_text(0); });
  return check ? *check : check.error().message();
}

// Counts the direct entries of the folder, subfolders included but not what they hold. A leftover
// temporary file, a kept copy or a sync record shows up as a higher number.
std::size_t files_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Leaving out the password gives the right one; passing std::nullopt gives an account without a
// password.
WebDavSettings account(std::string url, std::optional<std::string> password = kPassword) {
  return WebDavSettings{std::move(url), kUser, std::move(password)};
}

// Turns a result into one text, so that success and failure go through the same EXPECT_EQ and an
// unexpected error is printed with its message.
template <class T>
std::string message(const platform::Result<T>& result) {
  return result ? std::string("<ok>") : result.error().message();
}

// The copies the pulls into `folder`'s zantel.db kept, oldest first.
std::vector<fs::path> kept_copies(const fs::path& folder) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("zantel.db.before-pull-")) kept.push_back(entry.path());
  // Sorting by path gives the oldest first as long as the text after the prefix sorts in order of
  // time.
  std::ranges::sort(kept);
  return kept;
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// Nothing but slashes at the very end is removed. In the case with spaces the last character is a
// space, so the slash before it stays and the result contains "/ /"; spaces are neither trimmed
// nor escaped.
TEST(WebDavService, RemoteFileUrlTrimsOnlyTrailingSlashes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://nas.example/dav", "https://nas.example/dav/zantel.db"},
      {"https://nas.example/dav/", "https://nas.example/dav/zantel.db"},
      {"https://nas.example/dav///", "https://nas.example/dav/zantel.db"},
      {" https://nas.example/a b/ ", " https://nas.example/a b/ /zantel.db"},
      {"", "/zantel.db"},
      {"///", "/zantel.db"},
  };
  for (const auto& [base, expected] : cases) EXPECT_EQ(remote_file_url(base), expected) << base;
}

// Two pushes and two pulls run in a row on one server folder, and each step builds on the files of
// the step before. The request list at the end belongs to this exact sequence, so an added call
// changes it.
TEST(WebDavService, PushAndPullThroughNginx) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Bank A"});
  const auto remote = dav.folder() / "zantel.db";

  platform::log::Capture log;
  ASSERT_EQ(message(upload_database(account(dav.collection_url()), local)), "<ok>");
  // The logged size is compared with the file that nginx stored, since what counts is the number
  // of bytes sent, not the size of the local file.
  EXPECT_TRUE(log.contains(fmt::format("push: uploading {} bytes", fs::file_size(remote))));
  EXPECT_TRUE(log.contains("push: success, elapsed_ms: "));
  EXPECT_EQ(names_in(remote), std::vector<std::string>{"Bank A"});

  // The second push replaces the file; trailing slashes give exactly one "/".
  make_db(local, {"Bank B"});
  ASSERT_EQ(message(upload_database(account(dav.collection_url() + "///"), local)), "<ok>");
  EXPECT_EQ(quick_check(remote), "ok");
  EXPECT_EQ(names_in(remote), (std::vector<std::string>{"Bank A", "Bank B"}));

  // A pull into a folder without a database creates it; a pull over one replaces its rows.
  const fs::path fresh = dir.path() / "other" / "zantel.db";
  ASSERT_EQ(message(download_database(account(dav.collection_url() + "/"), fresh)), "<ok>");
  EXPECT_EQ(names_in(fresh), (std::vector<std::string>{"Bank A", "Bank B"}));
  EXPECT_TRUE(kept_copies(fresh.parent_path()).empty()) << "nothing was there to keep";
  // The first pull left two rows here and this adds a third. The next pull has to remove it from
  // the database but keep it in the copy.
  make_db(fresh, {"Local only"});
  auto pulled = download_database(account(dav.collection_url()), fresh);
  ASSERT_EQ(message(pulled), "<ok>");
  EXPECT_EQ(names_in(fresh), (std::vector<std::string>{"Bank A", "Bank B"}));
  EXPECT_TRUE(log.contains("pull: success, elapsed_ms: "));
  // What the pull replaced is kept, privately, and the log says where.
  ASSERT_TRUE(*pulled);
  // *pulled is the optional path and **pulled the path itself. Just one copy exists, because the
  // first pull found nothing to keep.
  EXPECT_EQ(kept_copies(fresh.parent_path()), std::vector<fs::path>{**pulled});
  EXPECT_EQ(names_in(**pulled), (std::vector<std::string>{"Bank A", "Bank B", "Local only"}));
  EXPECT_EQ(mode_of(**pulled), 0600u);
  EXPECT_TRUE(log.contains("pull: the database it replaced is kept as " + (*pulled)->string()));
  // No temporary file is left: the database, its copy and the record of the remote file's version.
  EXPECT_EQ(files_in(fresh.parent_path()), 3u);
  EXPECT_EQ(mode_of(sync_state_path(fresh)), 0600u);

  // A push is a HEAD, a PUT and another HEAD, the last one showing the tag of the file just
  // stored; a pull is a single GET. The first HEAD finds nothing, hence 404 and then 201 for a
  // created file, while the second push gets 204 for a replaced one.
  EXPECT_EQ(dav.requests(),
            (std::vector<std::string>{"HEAD /dav/zantel.db HTTP/1.1 404", "PUT /dav/zantel.db HTTP/1.1 201",
                                      "HEAD /dav/zantel.db HTTP/1.1 200", "HEAD /dav/zantel.db HTTP/1.1 200",
                                      "PUT /dav/zantel.db HTTP/1.1 204", "HEAD /dav/zantel.db HTTP/1.1 200",
                                      "GET /dav/zantel.db HTTP/1.1 200", "GET /dav/zantel.db HTTP/1.1 200"}));
}

// Each account is tried with a push and a pull, since the two have their own texts for the same
// fault. An empty or slash-only URL fails like a server that cannot be reached, not with a message
// of its own.
TEST(WebDavService, FailuresAgainstNginxGiveTheirTextsAndLeaveTheLocalFile) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Mine"});
  const std::string before = read_file(local);
  // A port on which nothing listens, so that the connection is refused rather than left to time
  // out.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(zantel_test::closed_loopback_port()) + "/dav";

  struct Case {
    WebDavSettings account;
    std::string push;
    std::string pull;
  };
  const Case cases[] = {
      {account(dav.collection_url(), "wrong"), "WebDAV push failed with status: 401 Unauthorized",
       "WebDAV pull failed with status: 401 Unauthorized"},
      {account(dav.collection_url(), std::nullopt), "WebDAV push failed with status: 401 Unauthorized",
       "WebDAV pull failed with status: 401 Unauthorized"},
      {account(closed), "Failed to send PUT request to WebDAV",
       "Failed to send GET request to WebDAV for pull"},
      {account(""), "Failed to send PUT request to WebDAV", "Failed to send GET request to WebDAV for pull"},
      {account("//"), "Failed to send PUT request to WebDAV",
       "Failed to send GET request to WebDAV for pull"},
  };
  for (const Case& c : cases) {
    platform::log::Capture log;
    EXPECT_EQ(message(upload_database(c.account, local)), c.push) << c.account.url;
    EXPECT_EQ(message(download_database(c.account, local)), c.pull) << c.account.url;
    EXPECT_EQ(read_file(local), before) << c.account.url;
    // The push logs its size before sending, whatever follows.
    EXPECT_TRUE(log.contains("push: uploading ")) << c.account.url;
  }
  // None of the failed pushes stored anything. The pull below needs that, because it expects a
  // 404.
  EXPECT_FALSE(fs::exists(dav.folder() / "zantel.db"));

  platform::log::Capture log;
  EXPECT_EQ(message(download_database(account(dav.collection_url()), local)),
            "zantel.db not found on WebDAV server.");
  EXPECT_TRUE(log.contains("pull: failed, status: 404 Not Found, elapsed_ms: "));
  EXPECT_EQ(read_file(local), before);
  // The database is the only entry, so failed pulls leave neither a copy nor a sync record nor a
  // temporary file.
  EXPECT_EQ(files_in(dir.path()), 1u);

  EXPECT_EQ(message(upload_database(account(dav.collection_url()), dir.path() / "missing.db")),
            "Failed to read local database for WebDAV push");
  // Opening a missing file with SQLite creates it by default, so the push has to fail without
  // leaving an empty database at that path.
  EXPECT_FALSE(fs::exists(dir.path() / "missing.db"));
}

// Each reply is pulled over the same local database, which must stay equal byte for byte. The
// expected text tells at which stage the file was turned down: no database of this program,
// damaged, newer schema, incomplete, or with rows that cannot be read.
TEST(WebDavService, PullRefusesWhatIsNoSoundDatabaseOfOurs) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  // Read before the row with version 99 goes into the same source file further down, so this text
  // stays a good database while from_newer_version does not.
  const std::string sound = read_file(source);
  std::string damaged = sound;
  // The first 4296 bytes stay as they are. SQLite's header is in the first 100, so the file still
  // passes for a database and has to be refused as damaged instead.
  for (std::size_t i = 4096 + 200; i < damaged.size(); ++i) damaged[i] = '\x5a';
  const fs::path foreign = dir.path() / "foreign.db";
  // A sound SQLite file with tables of another program, which gets the same answer as a web page.
  ASSERT_TRUE(open(foreign).execute_batch("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"));
  {
    auto newer = open(source);
    ASSERT_TRUE(newer.execute("INSERT INTO migrations (version, description) VALUES (99, 'later')"));
  }
  const std::string from_newer_version = read_file(source);
  // Current by its migrations table, yet not this program's database.
  auto current_but = [&](std::string_view sql) {
    const fs::path made = dir.path() / "variant.db";
    // Removed first, since make_db would otherwise add to the variant made before it.
    fs::remove(made);
    make_db(made, {"Remote"});
    EXPECT_TRUE(open(made).execute_batch(sql)) << sql;
    return read_file(made);
  };
  // With foreign keys off the tables can be dropped without the checks between parents and
  // children. The migrations table stays and still claims the current version.
  const std::string only_migrations = current_but(
      "PRAGMA foreign_keys = OFF; DROP TABLE transaction_entries; DROP TABLE transactions; "
      "DROP TABLE asset_snapshots; DROP TABLE snapshot_records; DROP TABLE snapshots; DROP TABLE assets; "
      "DROP TABLE asset_categories; DROP TABLE institutions; DROP TABLE exchange_rates; "
      "DROP TABLE life_events; DROP TABLE app_metadata;");
  const std::string without_life_events = current_but("DROP TABLE life_events");
  const std::string without_a_column = current_but("ALTER TABLE institutions DROP COLUMN icon");
  // Tables and columns are complete here and just the times are bad, so a comparison of schemas
  // would let this file through. It takes reading the rows to find it.
  const std::string unreadable_row = current_but(
      "INSERT INTO life_events (id, event_date, title, created_at, updated_at) VALUES "
      "('6f1c1d52-8a4e-4a57-9a43-3f1e7b1d2c90', '2025-01-01', 'x', 'not a time', 'not a time')");

  struct Case {
    zantel_test::HttpReply answer;
    std::string expected;
  };
  const Case cases[] = {
      {reply(200, "<html><body>Login</body></html>", "text/html"), std::string(kNotADatabase)},
      {reply(200, ""), std::string(kNotADatabase)},
      {reply(200, read_file(foreign), "application/octet-stream"), std::string(kNotADatabase)},
      {reply(200, damaged, "application/octet-stream"), std::string(kDamaged)},
      {reply(200, from_newer_version, "application/octet-stream"), std::string(kNewerSchema)},
      {reply(200, only_migrations, "application/octet-stream"), std::string(kIncomplete)},
      {reply(200, without_life_events, "application/octet-stream"), std::string(kIncomplete)},
      {reply(200, without_a_column, "application/octet-stream"), std::string(kIncomplete)},
      {reply(200, unreadable_row, "application/octet-stream"), std::string(kUnreadable)},
      // Refused at its first bytes: the rest of a gigabyte never comes, and is not waited for.
      {raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n" + std::string(65536, '<'), true),
       std::string(kNotADatabase)},
      {raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + sound.substr(0, 3000)),
       "Failed to read downloaded DB bytes"},
      {raw_reply("HTTP/1.1 599\r\nContent-Length: 0\r\n\r\n"),
       "WebDAV pull failed with status: 599 <unknown status code>"},
      {reply(500, "oops", "text/plain"), "WebDAV pull failed with status: 500 Internal Server Error"},
      {reply(503, "", "text/plain"), "WebDAV pull failed with status: 503 Service Unavailable"},
  };
  const fs::path local_dir = dir.path() / "local";
  const fs::path local = local_dir / "zantel.db";
  make_db(local, {"Mine"});
  const std::string before = read_file(local);
  for (const Case& c : cases) {
    // A new server for each case, destroyed at the end of the pass. For the replies that hold back
    // their rest, the pull has to finish while the server is still running.
    LoopbackHttpServer server(c.answer);
    platform::log::Capture log;
    EXPECT_EQ(message(download_database(account(server.url("/dav")), local)), c.expected) << c.expected;
    EXPECT_EQ(read_file(local), before) << c.expected;
    EXPECT_EQ(files_in(local_dir), 1u) << c.expected << ": no copy, no record, no temporary file";
    EXPECT_FALSE(log.contains("pull: success")) << c.expected;
  }

  // Push takes the status from our own table too, never the server's phrase.
  LoopbackHttpServer odd([](const zantel_test::HttpRequest& request) {
    // With a 404 to the HEAD there is no remote file to compare with, so the push goes on to the
    // PUT, whose odd status is the point here.
    if (request.method == "HEAD") return reply(404, "", "text/plain");
    return raw_reply("HTTP/1.1 599 Whatever\r\nContent-Length: 0\r\n\r\n");
  });
  EXPECT_EQ(message(upload_database(account(odd.url("/dav")), local)),
            "WebDAV push failed with status: 599 <unknown status code>");
  EXPECT_EQ(odd.requests().at(1).method, "PUT");
  EXPECT_EQ(odd.requests().at(1).header("content-type"), "application/octet-stream");
}

TEST(WebDavService, PullMigratesAnOlderSchemaAndReachesOpenConnections) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  {
    auto older = open(source);
    // The file now claims version 11 although its tables are unchanged. The pull has to bring the
    // recorded version back to the latest.
    ASSERT_TRUE(older.execute("DELETE FROM migrations WHERE version > 11"));
  }
  LoopbackHttpServer server(reply(200, read_file(source), "application/octet-stream"));

  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Mine"});
  // Opened before the pull and kept open across it. Putting a new file in place by renaming would
  // leave this connection on the old one, so the pull has to write into the existing database.
  auto held = open(local);
  auto count = [&] {
    return held.query_one("SELECT COUNT(*) FROM institutions WHERE name = 'Remote'", {},
                          [](const infra::db::Row& row) { return row.get_int64(0); });
  };
  ASSERT_EQ(count(), platform::Result<std::int64_t>(0));

  ASSERT_EQ(message(download_database(account(server.url("/dav")), local)), "<ok>");
  EXPECT_EQ(count(), platform::Result<std::int64_t>(1)) << "the open connection reads the new data";
  EXPECT_EQ(names_in(local), std::vector<std::string>{"Remote"});
  auto version = held.query_one("SELECT MAX(version) FROM migrations", {},
                                [](const infra::db::Row& row) { return row.get_int64(0); });
  EXPECT_EQ(version, platform::Result<std::int64_t>(infra::db::latest_schema_version()));
}

// Asks through a new connection. WAL mode is recorded in the database file, so the answer tells
// what the file itself carries.
std::string journal_mode(const fs::path& path) {
  auto mode = open(path).query_one("PRAGMA journal_mode", {},
                                   [](const infra::db::Row& row) { return row.get_text(0); });
  return mode ? *mode : mode.error().message();
}

void set_wal(const fs::path& path) {
  auto mode = open(path).query_one("PRAGMA journal_mode = WAL", {},
                                   [](const infra::db::Row& row) { return row.get_text(0); });
  ASSERT_EQ(mode, platform::Result<std::string>("wal"));
}

TEST(WebDavService, PullInstallsInOurJournalModeWhateverThePulledFileUses) {
  const TempDir dir;
  const fs::path local = dir.path() / "local" / "zantel.db";
  make_db(local, {"Mine"});

  const fs::path in_wal = dir.path() / "wal.db";
  make_db(in_wal, {"From WAL"});
  ASSERT_EQ(journal_mode(in_wal), "delete");
  set_wal(in_wal);
  // Closing the last connection brings the contents of the log into the main file, so the main
  // file alone holds the whole database by now, while its header still says WAL.
  LoopbackHttpServer wal_server(reply(200, read_file(in_wal), "application/octet-stream"));
  ASSERT_EQ(message(download_database(account(wal_server.url("/dav")), local)), "<ok>");
  EXPECT_EQ(names_in(local), std::vector<std::string>{"From WAL"});
  EXPECT_EQ(journal_mode(local), "delete");
  // A write after the pull shows that the installed database is usable and goes on without a log
  // file beside it.
  make_db(local, {"Written after"});
  EXPECT_FALSE(fs::exists(local.string() + "-wal"));

  // Another page size comes in whole, also over a file an earlier version's pull left in WAL mode.
  set_wal(local);
  const fs::path small_pages = dir.path() / "small.db";
  make_db(small_pages, {"Small pages"});
  // For an existing database a new page size takes effect only with the VACUUM that rebuilds the
  // file.
  ASSERT_TRUE(open(small_pages).execute_batch("PRAGMA page_size = 1024; VACUUM;"));
  LoopbackHttpServer small_server(reply(200, read_file(small_pages), "application/octet-stream"));
  ASSERT_EQ(message(download_database(account(small_server.url("/dav")), local)), "<ok>");
  EXPECT_EQ(names_in(local), std::vector<std::string>{"Small pages"});
  EXPECT_EQ(quick_check(local), "ok");
}

// Five pushes go out while another thread inserts and deletes rows. Each file that arrives has to
// be a consistent database, whichever commits it includes.
TEST(WebDavService, APushWhileAnotherConnectionCommitsSendsAnIntactDatabase) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {});
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    auto db = open(local);
    // Long names make the file grow quickly, and the deletions in between free pages that are used
    // again. A plain copy of the file taken meanwhile could mix old and new pages.
    const std::string filler(3000, 'w');
    for (int i = 0; !stop; ++i) {
      model::Institution made;
      made.id = platform::uuid::Uuid::new_v4();
      made.name = filler + std::to_string(i);
      ASSERT_TRUE(asset_repo::create_institution(db, made));
      if (i % 50 == 49) {
        ASSERT_TRUE(db.execute("DELETE FROM institutions WHERE rowid % 3 = 0"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // as busy as a user, not a lock hog
    }
  });
  const platform::log::Capture quiet(platform::log::Filter::Off);
  for (int push = 0; push < 5; ++push) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto pushed = upload_database(account(dav.collection_url()), local);
    // EXPECT and not ASSERT inside this loop: leaving the test here would destroy a thread that
    // has not been joined, which ends the whole program.
    EXPECT_TRUE(pushed) << pushed.error().full();
    EXPECT_EQ(quick_check(dav.folder() / "zantel.db"), "ok") << "push " << push;
  }
  // The flag has to be set before the join, because the writer's loop has no other end.
  stop = true;
  writer.join();
}

// Two folders play two machines, each with its own database and its own sync record, and share one
// folder on the server. The names show at each step whose changes are where.
TEST(WebDavService, TwoMachinesOnOneFolderLoseNoRecordAndTheStalePushIsRefused) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path a = dir.path() / "a" / "zantel.db";
  const fs::path b = dir.path() / "b" / "zantel.db";
  const fs::path remote = dav.folder() / "zantel.db";
  const auto folder = account(dav.collection_url());
  make_db(a, {"A first"});
  make_db(b, {"B own"});

  ASSERT_EQ(message(upload_database(folder, a)), "<ok>");
  // B never saw the server's file: its push would replace A's.
  EXPECT_EQ(message(upload_database(folder, b)), kRemoteChanged);
  EXPECT_EQ(names_in(remote), std::vector<std::string>{"A first"});

  // B pulls; its own record stays in the copy the pull keeps.
  auto pulled = download_database(folder, b);
  ASSERT_EQ(message(pulled), "<ok>");
  ASSERT_TRUE(*pulled);
  EXPECT_EQ(names_in(**pulled), std::vector<std::string>{"B own"});
  EXPECT_EQ(names_in(b), std::vector<std::string>{"A first"});

  // Both change and both push: the second push would erase the first's change.
  make_db(b, {"B second " + std::string(6000, 'b')});  // the remote file grows: nginx's tag changes
  ASSERT_EQ(message(upload_database(folder, b)), "<ok>");
  // A's record still names the version from its own first push, while B's push has moved the
  // server on. This change is therefore in A's database alone when the push is refused.
  make_db(a, {"A second"});
  platform::log::Capture log;
  EXPECT_EQ(message(upload_database(folder, a)), kRemoteChanged);
  EXPECT_TRUE(log.contains("push: refused, the server's copy changed since this machine last synced"));
  EXPECT_EQ(names_in(remote).size(), 2u) << "A first and B's second";

  // Each pulls; A's change is in the copy A's pull keeps, and then A may push again.
  auto pulled_by_a = download_database(folder, a);
  ASSERT_EQ(message(pulled_by_a), "<ok>");
  ASSERT_TRUE(*pulled_by_a);
  EXPECT_EQ(names_in(**pulled_by_a), (std::vector<std::string>{"A first", "A second"}));
  auto pulled_by_b = download_database(folder, b);
  ASSERT_EQ(message(pulled_by_b), "<ok>");
  // Neither pull changes the server, so both machines end with the same rows.
  EXPECT_EQ(names_in(a), names_in(b));
  EXPECT_EQ(kept_copies(a.parent_path()).size(), 1u);
  // B has pulled twice over an existing database and A once. Each pull adds a copy of its own and
  // leaves the earlier one in place.
  EXPECT_EQ(kept_copies(b.parent_path()).size(), 2u);
  // A's pull recorded the server's current version and nobody has pushed since, so the tags agree
  // again.
  EXPECT_EQ(message(upload_database(folder, a)), "<ok>");
}

// One remote file whose version moves on after every HEAD while `racing`, as when another machine
// pushes between this machine's HEAD and its PUT; a PUT whose If-Match names another version gets 412.
class VersionedDav {
 public:
  explicit VersionedDav(std::string body)
      : body_(std::move(body)),
        server_([this](const zantel_test::HttpRequest& request) { return answer(request); }) {}
  std::string url() const { return server_.url("/dav"); }
  std::vector<zantel_test::HttpRequest> requests() const { return server_.requests(); }
  std::string body() const {
    const std::lock_guard lock(mutex_);
    return body_;
  }
  // Atomic because the test switches it while requests are answered by the server's handler.
  std::atomic<bool> racing = false;

 private:
  // Answers a PUT with 412 unless its If-Match equals the current tag; a PUT that is accepted
  // replaces the body and raises the version. Other methods than HEAD get the body too. The lock
  // is held throughout, so tag, body and version in one answer belong together.
  zantel_test::HttpReply answer(const zantel_test::HttpRequest& request) {
    const std::lock_guard lock(mutex_);
    const std::string tag = fmt::format("\"v{}\"", version_);
    if (request.method == "PUT") {
      if (request.header("if-match") != tag) return reply(412, "", "text/plain");
      body_ = request.body;
      ++version_;
      return reply(204, "");
    }
    const std::string head =
        fmt::format("HTTP/1.1 200 OK\r\nETag: {}\r\nContent-Length: {}\r\n\r\n", tag, body_.size());
    if (request.method != "HEAD") return raw_reply(head + body_);
    // Raised after the head was built: the client is told "v1" while the file already stands at
    // "v2", so the PUT that follows names an outdated tag.
    if (racing) ++version_;
    return raw_reply(head);
  }

  // Mutable so that body(), which is const, can lock it.
  mutable std::mutex mutex_;
  std::string body_;
  int version_ = 1;
  // The last member, and so the first to be destroyed: the handler uses the mutex, the body and
  // the version, which have to outlive the server.
  LoopbackHttpServer server_;
};

TEST(WebDavService, APushSendsIfMatchAndReportsA412AsTheRemoteChanging) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  VersionedDav dav(read_file(source));
  const fs::path local = dir.path() / "local" / "zantel.db";
  make_db(local, {"Mine"});
  ASSERT_EQ(message(download_database(account(dav.url()), local)), "<ok>");  // sees "v1"

  // Another push lands between the HEAD and the PUT.
  dav.racing = true;
  EXPECT_EQ(message(upload_database(account(dav.url()), local)), kRemoteChanged);
  ASSERT_EQ(dav.requests().back().method, "PUT");
  // The pull saw "v1" and so did the HEAD, so the push went ahead. The If-Match is what lets the
  // server notice the change that came in between.
  EXPECT_EQ(dav.requests().back().header("if-match"), "\"v1\"");
  EXPECT_EQ(dav.body(), read_file(source));
  // Now the HEAD already shows it: no PUT goes out.
  dav.racing = false;
  const std::size_t before = dav.requests().size();
  EXPECT_EQ(message(upload_database(account(dav.url()), local)), kRemoteChanged);
  // The HEAD reports "v2" against the recorded "v1", so the push stops after this one request.
  EXPECT_EQ(dav.requests().size(), before + 1);

  // A pull catches up; then pushes go through, each naming the version it replaces.
  ASSERT_EQ(message(download_database(account(dav.url()), local)), "<ok>");
  // The pull recorded "v2". The first push replaces that and makes "v3", and the second has to
  // name "v3", which it can only do if the push before it recorded the new tag.
  for (const char* replaced : {"\"v2\"", "\"v3\""}) {
    EXPECT_EQ(message(upload_database(account(dav.url()), local)), "<ok>");
    const auto requests = dav.requests();
    // Searched from the back, because a successful push ends with a HEAD and the list still holds
    // the PUTs of earlier pushes.
    const auto put =
        std::ranges::find(requests.rbegin(), requests.rend(), "PUT", &zantel_test::HttpRequest::method);
    ASSERT_NE(put, requests.rend());
    EXPECT_EQ(put->header("if-match"), replaced);
  }
  EXPECT_EQ(dav.body(), read_file(local));
}

// The first 100 bytes of `database` with the page count at offset 28 set to `pages`.
std::string with_page_count(std::string database, std::uint32_t pages) {
  // The count is stored with the highest byte first, so i = 0 takes the top 8 bits and i = 3 the
  // lowest. For 1000 the four bytes are 0, 0, 3 and 232; the rest of the text stays as it was.
  for (int i = 0; i < 4; ++i) database[28 + i] = static_cast<char>(pages >> (8 * (3 - i)));
  return database;
}

TEST(WebDavService, APulledBodyEndsWhereItsHeaderSaysTheDatabaseEnds) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  const std::string sound = read_file(source);
  const fs::path local = dir.path() / "local" / "zantel.db";
  make_db(local, {"Mine"});
  const std::string before = read_file(local);

  // Fed piece by piece, the temporary file never holds more than the header states.
  {
    // Its temporary file lies in the folder of the local database. It has to be gone when this
    // block ends, as the cases below count exactly one file there.
    PulledDatabase pulled(local);
    const std::string zeros(65536, '\0');
    ASSERT_TRUE(pulled.write(sound));
    // The sound database is accepted whole and the first block of zeros after it is refused, so
    // this count never grows. The limit of 1 GiB in the loop just makes sure that it ends if no
    // refusal comes.
    std::size_t sent = sound.size();
    while (sent < (std::size_t{1} << 30) && pulled.write(zeros)) sent += zeros.size();
    EXPECT_EQ(sent, sound.size()) << "the first byte beyond the database ends it";
    EXPECT_EQ(pulled.refusal(), kDamaged);
    std::vector<std::uintmax_t> sizes;
    for (const auto& entry : fs::directory_iterator(local.parent_path()))
      if (entry.path().filename().string().starts_with(pull_file_prefix(local)))
        sizes.push_back(fs::file_size(entry.path()));
    // Exactly one temporary file, as long as the database the header describes: the refused block
    // left no part of itself behind.
    EXPECT_EQ(sizes, std::vector<std::uintmax_t>{sound.size()});
  }

  // The body is the sound one in both texts and just the header differs. One claims 1000 pages,
  // which the body does not hold, the other claims none; both have to be refused as damaged.
  const std::string claims_more = with_page_count(sound, 1000);
  const std::string claims_none = with_page_count(sound, 0);
  struct Case {
    zantel_test::HttpReply answer;
    std::string expected;
  };
  const Case cases[] = {
      // A gigabyte announced, a megabyte sent, the rest held back: refused without waiting for it.
      {raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n" + sound + std::string(1 << 20, '\0'),
                 true),
       std::string(kDamaged)},
      {reply(200, claims_none, "application/octet-stream"), std::string(kDamaged)},
      {reply(200, claims_more, "application/octet-stream"), std::string(kDamaged)},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server(c.answer);
    EXPECT_EQ(message(download_database(account(server.url("/dav")), local)), c.expected);
    EXPECT_EQ(read_file(local), before);
    EXPECT_EQ(files_in(local.parent_path()), 1u);
  }
}

// Files are prepared with extra objects, with replaced tables or with bad rows. Where the rows are
// good, they must end up in the same schema that init_db gives a new database; where a row is bad,
// the whole pull is refused.
TEST(WebDavService, APulledFileBringsItsRowsButNeverItsCodeOrSchema) {
  const TempDir dir;
  // A fixed id, so that a snapshot inserted after the pull can refer to the asset that came with
  // the file.
  constexpr char kAsset[] = "0b7c8f0e-2a51-4d2e-9c55-6a1d3e7f9b10";
  // A current database with one institution, category and asset, changed by `sql`.
  auto pulled_file = [&](std::string_view sql) {
    const fs::path made = dir.path() / "remote.db";
    fs::remove(made);
    make_db(made, {"Remote"});
    auto db = open(made);
    // Foreign keys are switched off just before the changes, so that assets can be dropped and
    // replaced although other tables refer to it.
    EXPECT_TRUE(db.execute_batch(fmt::format(
        "INSERT INTO asset_categories (id, institution_id, name) "
        "SELECT '5e0f9a2b-7c1d-4e3f-8a6b-9d2c1e0f3a4b', id, 'Cash' FROM institutions; "
        "INSERT INTO assets (id, category_id, name, currency, nature, liquidity, risk) VALUES "
        "('{}', '5e0f9a2b-7c1d-4e3f-8a6b-9d2c1e0f3a4b', 'Savings', 'CHF', 'asset', 'fluid', 'low'); "
        "PRAGMA foreign_keys = OFF; {}",
        kAsset, sql)))
        << sql;
    // The connection is still open here. That works because a database from make_db is in rollback
    // journal mode, where committed rows are in the main file.
    return read_file(made);
  };
  const fs::path local_dir = dir.path() / "local";
  const fs::path local = local_dir / "zantel.db";
  auto count = [&](std::string_view sql) {
    // -1 stands for a query that failed, a number COUNT(*) cannot give, so the comparison below
    // fails as well.
    auto value = open(local).query_one(sql, {}, [](const infra::db::Row& row) { return row.get_int64(0); });
    return value ? *value : -1;
  };
  const fs::path reference = dir.path() / "reference.db";
  make_db(reference, {});
  auto schema = [](const fs::path& path) {
    // The sql column is NULL for the indexes that SQLite makes for keys by itself. Without
    // COALESCE the whole joined text would be NULL for those rows.
    auto rows = open(path).query_rows(
        "SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_schema "
        "ORDER BY type, name",
        {}, [](const infra::db::Row& row) { return row.get_text(0); });
    return rows ? *rows : std::vector<std::string>{rows.error().message()};
  };

  // Taken: the rows arrive in this program's own schema, without what the file brought besides.
  const std::string accepted[] = {
      "CREATE TRIGGER wipe AFTER INSERT ON life_events BEGIN DELETE FROM assets; END;",
      "CREATE VIEW shown AS SELECT name FROM assets; CREATE INDEX by_name ON assets(name); "
      "CREATE TABLE stowaway (x); INSERT INTO stowaway VALUES (1);",
      "CREATE TABLE copied AS SELECT * FROM assets; DROP TABLE assets; ALTER TABLE copied RENAME TO assets;",
  };
  for (const auto& sql : accepted) {
    // Starts from an empty folder, so that neither the rows nor the sync record and copy of the
    // pull before are left over.
    fs::remove_all(local_dir);
    make_db(local, {"Mine"});
    LoopbackHttpServer server(reply(200, pulled_file(sql), "application/octet-stream"));
    ASSERT_EQ(message(download_database(account(server.url("/dav")), local)), "<ok>") << sql;
    EXPECT_EQ(schema(local), schema(reference)) << sql;
    // The life event would set off the trigger "wipe" if it had come along, and the asset counted
    // below would be gone. The snapshot refers to the asset's id, which fails on a table made by
    // CREATE TABLE AS, since such a table has no key.
    EXPECT_TRUE(open(local).execute_batch(fmt::format(
        "INSERT INTO life_events VALUES ('6f1c1d52-8a4e-4a57-9a43-3f1e7b1d2c90', '2025-01-01', 'Moved', "
        "NULL, '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00'); "
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) VALUES "
        "('7a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d', '{}', '2025-01-01', '10', 'CHF', '1')",
        kAsset)))
        << sql;
    EXPECT_EQ(count("SELECT COUNT(*) FROM assets"), 1) << sql;
    EXPECT_EQ(count("SELECT COUNT(*) FROM institutions WHERE name = 'Remote'"), 1) << sql;
    // An export has to get through the pulled rows too, which a count of rows alone would not
    // show.
    const auto exported = data_service::build_backup(local);
    EXPECT_TRUE(exported) << sql << ": " << exported.error().message();
  }

  // Refused: a row the program's readers would fail on later; nothing changes here.
  const std::string refused[] = {
      "UPDATE assets SET nature = NULL",
      // Read as the nil id by the page, which could then neither edit nor delete it.
      "UPDATE assets SET id = '-7'",
      // An id held as the integer -7 where the file's table gave the column no type.
      "CREATE TABLE untyped (id, event_date, title, description, created_at, updated_at); "
      "DROP TABLE life_events; ALTER TABLE untyped RENAME TO life_events; "
      "INSERT INTO life_events VALUES (-7, '2025-01-01', 'Moved', NULL, '2025-01-01T00:00:00+00:00', "
      "'2025-01-01T00:00:00+00:00');",
      "INSERT INTO assets SELECT * FROM assets",  // a second row with the same id, where the key is gone
  };
  // Prepared once for the whole loop, since a refused pull must leave the folder as it was, and
  // each pass checks that.
  fs::remove_all(local_dir);
  make_db(local, {"Mine"});
  const std::string before = read_file(local);
  for (const auto& sql : refused) {
    // A table with its key would reject the second row while the file is still being made, so this
    // case first swaps assets for a copy without one.
    const std::string file = sql.starts_with("INSERT INTO assets SELECT")
                                 ? pulled_file(
                                       "CREATE TABLE copied AS SELECT * FROM assets; DROP TABLE assets; "
                                       "ALTER TABLE copied RENAME TO assets; " +
                                       sql)
                                 : pulled_file(sql);
    LoopbackHttpServer server(reply(200, file, "application/octet-stream"));
    EXPECT_EQ(message(download_database(account(server.url("/dav")), local)), kUnreadable) << sql;
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole databases.
    EXPECT_TRUE(read_file(local) == before) << sql;
    EXPECT_EQ(files_in(local_dir), 1u) << sql;
  }
}

}  // namespace
}  // namespace zantel_lib::service::webdav_service
