/*
 * Loading and saving of AppSettings is checked here by looking at the JSON file and at the Secret
 * Service store separately. A test that needs a store of a certain kind passes through its body
 * twice: the parent process starts an IsolatedRun with a chosen Session, asserts that it succeeded
 * and returns, and the child goes past that branch to do the real work. In the keyring test the
 * child builds its paths from HOME, so that the parent can search run.home() afterwards. The saved
 * password has to come back from load() while it is absent from settings.json.
 */
#include "service/settings_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/log/log_capture.h"
#include "platform/secret/credential_store.h"
#include "support/isolated_run.h"
#include "support/temp_dir.h"

namespace zantel_lib::service::settings_service {
namespace {

namespace fs = std::filesystem;
using model::AppSettings;
using model::WebDavSettings;
using platform::secret::test_support::in_isolated_child;
using platform::secret::test_support::IsolatedRun;
using platform::secret::test_support::Session;

// One distinctive text for the saves that carry a password, so that a plain text search through
// files shows whether it was written.
constexpr char kPassword[] = "dav-Pa55word-4711";

// The aggregate is filled by position, so the order here must stay that of the members of
// AppSettings: biometrics and lock have the same type and would swap without a compile error.
AppSettings settings(std::optional<WebDavSettings> webdav, std::optional<bool> biometrics,
                     std::optional<bool> lock, std::optional<std::string> lock_value) {
  return AppSettings{std::move(webdav), biometrics, lock, std::move(lock_value)};
}

// Replaces the file whole. Binary mode passes the bytes through as given, which the case with
// invalid UTF-8 needs, and the temporary stream closes at the end of the statement, so a read on
// the next line sees the text. The folder must exist already, since ofstream creates none.
void write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Searches the tree below root and stops at the first hit. Entries that are not regular files are
// skipped, and root has to exist, because the iterator throws on a missing folder.
bool any_file_contains(const fs::path& root, std::string_view text) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && zantel_test::read_file(entry.path()).find(text) != std::string::npos)
      return true;
  }
  return false;
}

// Three outcomes are told apart: a missing file gives the defaults silently, text that does not
// parse gives the defaults with a warning, and a file that cannot be read as text gives an error.
TEST(SettingsService, ReadsWhatIsThereAndFallsBackToTheDefaults) {
  const zantel_test::TempDir dir;
  const SettingsService service(dir.path() / "settings.json");
  struct Case {
    std::optional<std::string> file;  // none: no file
    AppSettings expected;
    bool warns;
  };
  // Absent keys stay empty rather than turning into false, and the unknown key "theme" is ignored
  // without a warning. A value of the wrong type, "yes" for a bool, counts as not parsing, just
  // like the cut-off "{" and the empty file.
  const Case cases[] = {
      {std::nullopt, {}, false},
      {R"({"app_lock_enabled": true})", settings(std::nullopt, std::nullopt, true, std::nullopt), false},
      {R"({"app_lock_password": "ab12", "theme": "dark", "biometrics_enabled": false})",
       settings(std::nullopt, false, std::nullopt, "ab12"), false},
      {"{", {}, true},
      {"", {}, true},
      {R"({"app_lock_enabled": "yes"})", {}, true},
  };
  for (const Case& c : cases) {
    fs::remove(service.path());
    if (c.file) write(service.path(), *c.file);
    // A new capture for each case, set up before load(), so that a warning from an earlier case
    // cannot satisfy this one.
    platform::log::Capture log;
    auto loaded = service.load();
    ASSERT_TRUE(loaded) << loaded.error().full();
    EXPECT_EQ(*loaded, c.expected) << c.file.value_or("<none>");
    EXPECT_EQ(log.contains("settings.json does not parse"), c.warns) << c.file.value_or("<none>");
  }

  // The bytes 0xff and 0xfe never occur in UTF-8. Unlike the broken JSON above, this must not end
  // in the defaults.
  write(service.path(), "{\"app_lock_password\": \"\xff\xfe\"}");
  auto not_utf8 = service.load();
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().message(), "Failed to read settings file");

  fs::remove(service.path());
  // A directory in the file's place exists but has no content to read, so it must not be taken for
  // the missing file of the first case.
  fs::create_directory(service.path());
  auto folder = service.load();
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message(), "Failed to read settings file");
}

TEST(SettingsService, SavesThePrettyFormPrivatelyAndReadsItBack) {
  // Saving touches the Secret Service; never the one of the user running the tests.
  if (!in_isolated_child()) {
    // No bus is needed here, because neither of the saved settings has a WebDAV account, and both
    // saves must succeed without a store.
    const IsolatedRun run(Session::no_bus);
    ASSERT_TRUE(run.succeeded());
    return;
  }
  const zantel_test::TempDir dir;
  const SettingsService service(dir.path() / "settings.json");
  const AppSettings saved = settings(std::nullopt, true, false, "9f86d0");
  ASSERT_TRUE(service.save(saved));
  // Compared as exact text: an unset value is written as null, the keys come in a fixed order with
  // two spaces of indent, and no newline follows the last brace.
  EXPECT_EQ(zantel_test::read_file(service.path()),
            "{\n"
            "  \"webdav\": null,\n"
            "  \"biometrics_enabled\": true,\n"
            "  \"app_lock_enabled\": false,\n"
            "  \"app_lock_password\": \"9f86d0\"\n"
            "}");
  struct stat st {};
  ASSERT_EQ(stat(service.path().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode, which leaves read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // Only settings.json is left behind, no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(service.load(), platform::Result<AppSettings>(saved));

  // A broken file is replaced whole by the next save.
  write(service.path(), "{\"webdav\": [");
  ASSERT_TRUE(service.save(AppSettings{}));
  EXPECT_EQ(service.load(), platform::Result<AppSettings>(AppSettings{}));
}

// The parent's search runs after the child has ended and covers whatever the session left under
// its home, not just settings.json.
TEST(SettingsService, KeepsTheWebDavPasswordOnlyInTheSecretService) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::private_keyring);
    ASSERT_TRUE(run.succeeded());
    EXPECT_FALSE(any_file_contains(run.home(), kPassword));
    return;
  }
  platform::secret::set_answer_bound(std::chrono::minutes(1));  // an answer, even on a loaded machine
  const fs::path folder = fs::path(std::getenv("HOME")) / "data";
  const SettingsService service(folder / "settings.json");
  const AppSettings with_account = settings(WebDavSettings{"https://nas.example/dav", "alice", kPassword},
                                            std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(service.save(with_account));
  const std::string file = zantel_test::read_file(service.path());
  EXPECT_NE(file.find("\"password\": null"), std::string::npos) << file;
  EXPECT_EQ(file.find(kPassword), std::string::npos);
  // The file has just been shown to hold null, so equality with with_account means that load() put
  // the password back in from the store.
  EXPECT_EQ(service.load(), platform::Result<AppSettings>(with_account));

  // An older file with the password in clear reads with it, and the load itself moves it to the store.
  write(service.path(),
        R"({"webdav": {"url": "https://nas.example/dav", "username": "alice", "password": "old-pw"}})");
  auto older = service.load();
  ASSERT_TRUE(older);
  EXPECT_EQ(older->webdav->password, "old-pw");
  const std::string rewritten = zantel_test::read_file(service.path());
  EXPECT_EQ(rewritten.find("old-pw"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\"password\": null"), std::string::npos) << rewritten;
  // By now the file has no password, so this second load has to find the moved one in the store.
  EXPECT_EQ(service.load()->webdav->password, "old-pw");

  // Settings without an account remove the stored password.
  ASSERT_TRUE(service.save(AppSettings{}));
  // The store is asked directly, with URL and user name as the key. The expected value is a
  // success holding an empty optional: nothing found, which is not the same as a failed lookup.
  EXPECT_EQ(platform::secret::load({"https://nas.example/dav", "alice"}),
            platform::Result<std::optional<std::string>>());
  EXPECT_EQ(service.load(), platform::Result<AppSettings>(AppSettings{}));
}

TEST(SettingsService, WithoutASecretServiceAPasswordIsNotSavedAtAll) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::no_bus);
    ASSERT_TRUE(run.succeeded());
    return;
  }
  const fs::path folder = fs::path(std::getenv("HOME")) / "data";
  const SettingsService service(folder / "settings.json");
  // This save has no password and so works without a store. It provides the content that the
  // failing save below must leave as it is.
  ASSERT_TRUE(service.save(settings(std::nullopt, std::nullopt, true, std::nullopt)));
  const std::string before = zantel_test::read_file(service.path());

  const auto saved = service.save(settings(WebDavSettings{"https://nas.example/dav", "alice", kPassword},
                                           std::nullopt, std::nullopt, std::nullopt));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "Failed to store the WebDAV password in the Secret Service");
  EXPECT_EQ(zantel_test::read_file(service.path()), before);
  EXPECT_FALSE(any_file_contains(folder, kPassword));

  // A password in clear stays in the file, since nothing else could keep it; one warning says so.
  const std::string clear =
      R"({"webdav": {"url": "https://nas.example/dav", "username": "alice", "password": "old-pw"}})";
  write(service.path(), clear);
  {
    platform::log::Capture log;
    // Two loads against one expected record show that the warning is not repeated for each load.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(service.load()->webdav->password, "old-pw");
    const auto records = log.records();
    EXPECT_EQ(std::ranges::count_if(records,
                                    [](const auto& r) {
                                      return r.message.starts_with(
                                          "settings.json keeps the WebDAV password in clear");
                                    }),
              1);
  }
  // With a store, load() rewrites such a file with a null password. Doing that here would lose the
  // only copy.
  EXPECT_EQ(zantel_test::read_file(service.path()), clear);

  // Settings without a password still save, and an account read back simply has none.
  const AppSettings without_password =
      settings(WebDavSettings{"https://nas.example/dav", "alice", std::nullopt}, std::nullopt, std::nullopt,
               std::nullopt);
  ASSERT_TRUE(service.save(without_password));
  EXPECT_EQ(service.load(), platform::Result<AppSettings>(without_password));
}

// Both directions are tried against a bus that stays silent: a save that carries a password and a
// load that has to look one up. Each must come back with the store's error instead of hanging.
TEST(SettingsService, ASecretServiceThatNeverAnswersGivesAnErrorInTime) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::silent_bus);
    ASSERT_TRUE(run.succeeded());
    return;
  }
  using platform::secret::test_support::answer_within;
  const fs::path folder = fs::path(std::getenv("HOME")) / "data";
  const SettingsService service(folder / "settings.json");
  const WebDavSettings account{"https://nas.example/dav", "alice", std::nullopt};

  // The store gives up after its answer bound, here a short one, since no answer ever comes; kBound only
  // tells an answer from a hang, with room for a busy machine.
  platform::secret::set_answer_bound(std::chrono::milliseconds(100));
  constexpr auto kBound = std::chrono::seconds(30);
  // Two layers come back: the outer value says whether the call returned within kBound, the inner
  // one is the call's own result. Hence the check of saved first and of *saved after it.
  auto saved = answer_within<platform::Result<void>>(kBound, [&] {
    return service.save(settings(WebDavSettings{account.url, account.username, kPassword}, std::nullopt,
                                 std::nullopt, std::nullopt));
  });
  ASSERT_TRUE(saved) << "save_settings did not answer";
  ASSERT_FALSE(*saved);
  EXPECT_EQ(saved->error().message(), "The Secret Service did not answer");
  EXPECT_FALSE(fs::exists(service.path()));

  // The failed save need not have made the folder, and write() does not create it.
  fs::create_directories(folder);
  // The account has no password in the file, so load() turns to the store. A time-out there is an
  // error, not an account without a password as when there is no bus.
  write(service.path(), R"({"webdav": {"url": "https://nas.example/dav", "username": "alice"}})");
  auto loaded = answer_within<platform::Result<AppSettings>>(kBound, [&] { return service.load(); });
  ASSERT_TRUE(loaded) << "get_settings did not answer";
  ASSERT_FALSE(*loaded);
  EXPECT_EQ(loaded->error().message(), "The Secret Service did not answer");
}

}  // namespace
}  // namespace zantel_lib::service::settings_service
