#include "service/webdav_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "infra/db/db.h"
#include "infra/repo/asset_repo.h"
#include "model/settings.h"
#include "platform/log/log_capture.h"
#include "service/pulled_database.h"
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

infra::db::Connection open(const fs::path& path) {
  auto connection = infra::db::open_connection(path);
  EXPECT_TRUE(connection) << connection.error().message();
  return std::move(*connection);
}

// A migrated database holding one institution per name.
void make_db(const fs::path& path, std::initializer_list<std::string_view> names) {
  ASSERT_TRUE(infra::db::init_db(path));
  auto db = open(path);
  for (auto name : names) {
    model::Institution made;
    made.id = platform::uuid::Uuid::new_v4();
    made.name = std::string(name);
    ASSERT_TRUE(asset_repo::create_institution(db, made));
  }
}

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

std::string quick_check(const fs::path& path) {
  auto db = infra::db::open_read_only(path);
  if (!db) return db.error().message();
  auto check =
      db->query_one("PRAGMA quick_check", {}, [](const infra::db::Row& row) { return row.get_text(0); });
  return check ? *check : check.error().message();
}

std::size_t files_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

WebDavSettings account(std::string url, std::optional<std::string> password = kPassword) {
  return WebDavSettings{std::move(url), kUser, std::move(password)};
}

std::string message(const platform::Result<void>& result) {
  return result ? std::string("<ok>") : result.error().message();
}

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

TEST(WebDavService, PushAndPullThroughNginx) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Bank A"});
  const auto remote = dav.folder() / "zantel.db";

  platform::log::Capture log;
  ASSERT_EQ(message(upload_database(account(dav.collection_url()), local)), "<ok>");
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
  make_db(fresh, {"Local only"});
  ASSERT_EQ(message(download_database(account(dav.collection_url()), fresh)), "<ok>");
  EXPECT_EQ(names_in(fresh), (std::vector<std::string>{"Bank A", "Bank B"}));
  EXPECT_TRUE(log.contains("pull: success, elapsed_ms: "));
  EXPECT_EQ(files_in(fresh.parent_path()), 1u) << "no temporary file is left";

  EXPECT_EQ(dav.requests(),
            (std::vector<std::string>{"PUT /dav/zantel.db HTTP/1.1 201", "PUT /dav/zantel.db HTTP/1.1 204",
                                      "GET /dav/zantel.db HTTP/1.1 200", "GET /dav/zantel.db HTTP/1.1 200"}));
}

TEST(WebDavService, FailuresAgainstNginxGiveTheirTextsAndLeaveTheLocalFile) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Mine"});
  const std::string before = read_file(local);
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
  EXPECT_FALSE(fs::exists(dav.folder() / "zantel.db"));

  platform::log::Capture log;
  EXPECT_EQ(message(download_database(account(dav.collection_url()), local)),
            "zantel.db not found on WebDAV server.");
  EXPECT_TRUE(log.contains("pull: failed, status: 404 Not Found, elapsed_ms: "));
  EXPECT_EQ(read_file(local), before);
  EXPECT_EQ(files_in(dir.path()), 1u);

  EXPECT_EQ(message(upload_database(account(dav.collection_url()), dir.path() / "missing.db")),
            "Failed to read local database for WebDAV push");
  EXPECT_FALSE(fs::exists(dir.path() / "missing.db"));
}

TEST(WebDavService, PullRefusesWhatIsNoSoundDatabaseOfOurs) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  const std::string sound = read_file(source);
  std::string damaged = sound;
  for (std::size_t i = 4096 + 200; i < damaged.size(); ++i) damaged[i] = '\x5a';
  const fs::path foreign = dir.path() / "foreign.db";
  ASSERT_TRUE(open(foreign).execute_batch("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"));
  {
    auto newer = open(source);
    ASSERT_TRUE(newer.execute("INSERT INTO migrations (version, description) VALUES (99, 'later')"));
  }
  const std::string from_newer_version = read_file(source);
  // Current by its migrations table, yet not this program's database.
  auto current_but = [&](std::string_view sql) {
    const fs::path made = dir.path() / "variant.db";
    fs::remove(made);
    make_db(made, {"Remote"});
    EXPECT_TRUE(open(made).execute_batch(sql)) << sql;
    return read_file(made);
  };
  const std::string only_migrations = current_but(
      "PRAGMA foreign_keys = OFF; DROP TABLE transaction_entries; DROP TABLE transactions; "
      "DROP TABLE asset_snapshots; DROP TABLE snapshot_records; DROP TABLE snapshots; DROP TABLE assets; "
      "DROP TABLE asset_categories; DROP TABLE institutions; DROP TABLE exchange_rates; "
      "DROP TABLE life_events; DROP TABLE app_metadata;");
  const std::string without_life_events = current_but("DROP TABLE life_events");
  const std::string without_a_column = current_but("ALTER TABLE institutions DROP COLUMN icon");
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
    LoopbackHttpServer server(c.answer);
    platform::log::Capture log;
    EXPECT_EQ(message(download_database(account(server.url("/dav")), local)), c.expected) << c.expected;
    EXPECT_EQ(read_file(local), before) << c.expected;
    EXPECT_EQ(files_in(local_dir), 1u) << c.expected;
    EXPECT_FALSE(log.contains("pull: success")) << c.expected;
  }

  // Push takes the status from our own table too, never the server's phrase.
  LoopbackHttpServer odd(raw_reply("HTTP/1.1 599 Whatever\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_EQ(message(upload_database(account(odd.url("/dav")), local)),
            "WebDAV push failed with status: 599 <unknown status code>");
  EXPECT_EQ(odd.requests().at(0).header("content-type"), "application/octet-stream");
}

TEST(WebDavService, PullMigratesAnOlderSchemaAndReachesOpenConnections) {
  const TempDir dir;
  const fs::path source = dir.path() / "source.db";
  make_db(source, {"Remote"});
  {
    auto older = open(source);
    ASSERT_TRUE(older.execute("DELETE FROM migrations WHERE version > 11"));
  }
  LoopbackHttpServer server(reply(200, read_file(source), "application/octet-stream"));

  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {"Mine"});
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
  LoopbackHttpServer wal_server(reply(200, read_file(in_wal), "application/octet-stream"));
  ASSERT_EQ(message(download_database(account(wal_server.url("/dav")), local)), "<ok>");
  EXPECT_EQ(names_in(local), std::vector<std::string>{"From WAL"});
  EXPECT_EQ(journal_mode(local), "delete");
  make_db(local, {"Written after"});
  EXPECT_FALSE(fs::exists(local.string() + "-wal"));

  // Another page size comes in whole, also over a file an earlier version's pull left in WAL mode.
  set_wal(local);
  const fs::path small_pages = dir.path() / "small.db";
  make_db(small_pages, {"Small pages"});
  ASSERT_TRUE(open(small_pages).execute_batch("PRAGMA page_size = 1024; VACUUM;"));
  LoopbackHttpServer small_server(reply(200, read_file(small_pages), "application/octet-stream"));
  ASSERT_EQ(message(download_database(account(small_server.url("/dav")), local)), "<ok>");
  EXPECT_EQ(names_in(local), std::vector<std::string>{"Small pages"});
  EXPECT_EQ(quick_check(local), "ok");
}

TEST(WebDavService, APushWhileAnotherConnectionCommitsSendsAnIntactDatabase) {
  const NginxDav dav(kUser, kPassword);
  ASSERT_TRUE(dav.running());
  const TempDir dir;
  const fs::path local = dir.path() / "zantel.db";
  make_db(local, {});
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    auto db = open(local);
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
    EXPECT_TRUE(pushed) << pushed.error().full();
    EXPECT_EQ(quick_check(dav.folder() / "zantel.db"), "ok") << "push " << push;
  }
  stop = true;
  writer.join();
}

}  // namespace
}  // namespace zantel_lib::service::webdav_service
