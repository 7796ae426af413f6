/*
 * Runs store, load and remove against a real Secret Service and against sessions where none
 * answers. Each test has two halves: outside the isolated child it starts an IsolatedRun with the
 * session it needs and judges the child's outcome and the files left in its home, while inside the
 * child it makes the actual calls. The calls of one test share a single stored entry, so their
 * order matters: a later check relies on what an earlier store or remove left behind.
 */
#include "platform/secret/credential_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/isolated_run.h"

namespace zantel_lib::platform::secret {
namespace {

namespace fs = std::filesystem;
using test_support::in_isolated_child;
using test_support::IsolatedRun;
using test_support::Session;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const WebDavAccount kAlice{"https://nas.example:5006/webdav", "alice"};
const WebDavAccount kBob{"https://nas.example:5006/webdav", "bob"};
constexpr char kFirstPassword[] = "first-Pa55word-4711";
constexpr char kSecondPassword[] = "second-Pa55word-0815";

// In a keyring child: these tests check answers, and on a loaded machine the keyring may take longer
// than the store's usual bound to give one.
bool in_keyring_child() {
  // The bound is raised only in the child, because the parent makes no store calls of its own.
  if (!in_isolated_child()) return false;
  set_answer_bound(std::chrono::minutes(1));
  return true;
}

// The password load() finds; a failing store fails the test.
std::optional<std::string> loaded(const WebDavAccount& account) {
  // Two layers come back: a failed Result means the store gave no answer, an empty optional that
  // it holds no entry. After a failure nullopt is returned too, but the recorded failure keeps a
  // check for "no entry" from passing by mistake.
  auto result = load(account);
  if (!result) {
    ADD_FAILURE() << result.error().full();
    return std::nullopt;
  }
  return *result;
}

::testing::AssertionResult ok(const Result<void>& result) {
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.error().full();
}

// What another Secret Service client prints for `arguments`.
std::string secret_tool(const std::string& arguments) {
  std::string output;
  // popen hands the text to a shell, so callers can put redirections into the arguments and must
  // quote what the shell would interpret.
  FILE* pipe = popen(("secret-tool " + arguments).c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  // Appending by count keeps NUL bytes; the loop ends when fread returns 0.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<fs::path> regular_files(const fs::path& root) {
  std::vector<fs::path> files;
  // A root that does not exist makes the iterator throw, which differs from an existing but empty
  // tree.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

// Compares raw bytes, so the text is found only where it was written unencoded.
std::vector<fs::path> files_containing(const fs::path& root, std::string_view text) {
  std::vector<fs::path> found;
  for (const auto& file : regular_files(root)) {
    std::ifstream in(file, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    if (content.find(text) != std::string::npos) found.push_back(file);
  }
  return found;
}

TEST(CredentialStore, KeepsReplacesAndRemovesThePasswordInTheSecretService) {
  if (!in_keyring_child()) {
    const IsolatedRun run(Session::private_keyring);
    // Stops here if the child failed, since a child that stored nothing would leave no password to
    // find and the checks below would prove nothing.
    ASSERT_TRUE(run.succeeded());
    // The keyring wrote its file, and neither password is in it or anywhere else in the clear.
    EXPECT_THAT(regular_files(run.home() / ".local/share/keyrings"), Not(IsEmpty()));
    EXPECT_THAT(files_containing(run.home(), kFirstPassword), IsEmpty());
    EXPECT_THAT(files_containing(run.home(), kSecondPassword), IsEmpty());
    return;
  }
  EXPECT_EQ(loaded(kAlice), std::nullopt);

  ASSERT_TRUE(ok(store(kAlice, kFirstPassword)));
  EXPECT_EQ(loaded(kAlice), kFirstPassword);
  // The lookup pins the schema name and the attribute names other clients search by; the exact
  // comparison allows no byte added to the password.
  EXPECT_EQ(
      secret_tool("lookup xdg:schema app.zantel.webdav url https://nas.example:5006/webdav username alice"),
      kFirstPassword);

  ASSERT_TRUE(ok(store(kAlice, kSecondPassword)));
  EXPECT_EQ(loaded(kAlice), kSecondPassword);

  // remove() takes no account, as there is at most one entry to remove.
  ASSERT_TRUE(ok(remove()));
  EXPECT_EQ(loaded(kAlice), std::nullopt);
  EXPECT_TRUE(ok(remove())) << "removing when there is no entry";
}

TEST(CredentialStore, EntryIsTiedToUrlAndUserNameAndHeldForOneAccountOnly) {
  if (!in_keyring_child()) {
    const IsolatedRun run(Session::private_keyring);
    EXPECT_TRUE(run.succeeded());
    return;
  }
  ASSERT_TRUE(ok(store(kAlice, kFirstPassword)));
  // The third entry adds only a slash and the fourth only a capital letter: texts are compared as
  // they are, without normalising URL or name.
  const WebDavAccount others[] = {
      kBob,
      {"https://other.example/webdav", "alice"},
      {"https://nas.example:5006/webdav/", "alice"},
      {"https://nas.example:5006/webdav", "Alice"},
  };
  for (const auto& other : others) {
    EXPECT_EQ(loaded(other), std::nullopt) << other.url << " " << other.username;
  }

  ASSERT_TRUE(ok(store(kBob, kSecondPassword)));
  EXPECT_EQ(loaded(kAlice), std::nullopt) << "the earlier account's entry is gone";
  EXPECT_EQ(loaded(kBob), kSecondPassword);
  const std::string listing = secret_tool("search --all xdg:schema app.zantel.webdav 2>/dev/null");
  // The tool prints one bracketed heading for each item found, so one '[' means one entry. Neither
  // password contains that character.
  EXPECT_EQ(std::ranges::count(listing, '['), 1) << listing;

  ASSERT_TRUE(ok(remove()));
  EXPECT_EQ(loaded(kBob), std::nullopt);
}

TEST(CredentialStore, KeepsEveryPasswordTextExactly) {
  if (!in_keyring_child()) {
    const IsolatedRun run(Session::private_keyring);
    EXPECT_TRUE(run.succeeded());
    return;
  }
  // The explicit length 10 counts n, u, l, the NUL and the six letters of "inside"; without it the
  // string would end at the NUL and test only "nul".
  const std::string passwords[] = {
      "",  // an empty password is a password, not "none"
      "pässwörd 🔑",
      "spaces, \"quotes\", \\ and a\nline break",
      std::string("nul\0inside", 10),
      std::string(4096, 'x'),
  };
  for (const auto& password : passwords) {
    ASSERT_TRUE(ok(store(kAlice, password)));
    // Wrapping the expected text in an optional keeps the empty password distinct from nullopt,
    // which would mean that nothing was stored.
    EXPECT_EQ(loaded(kAlice), std::optional(password)) << password.size() << " bytes";
  }
}

TEST(CredentialStore, ReportsUnavailableStorageWithoutSessionBusAndWritesNothing) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::no_bus);
    EXPECT_TRUE(run.succeeded());
    EXPECT_THAT(regular_files(run.home()), IsEmpty()) << "no clear-text fallback";
    return;
  }
  const std::string prefix = "Secure credential storage is unavailable: ";
  const Result<void> stored = store(kAlice, kFirstPassword);
  // Calls load() directly, because the helper of the same name would record the expected error as
  // a test failure.
  const auto loaded = load(kAlice);
  const Result<void> removed = remove();
  // These must hold before the loop, which reads error() from all three.
  ASSERT_FALSE(stored);
  ASSERT_FALSE(loaded);
  ASSERT_FALSE(removed);
  for (const Error& error : {stored.error(), loaded.error(), removed.error()}) {
    EXPECT_THAT(error.message(), StartsWith(prefix));
    EXPECT_GT(error.message().size(), prefix.size()) << "names the reason";
    EXPECT_THAT(error.full(), Not(HasSubstr(kFirstPassword)));
  }
}

TEST(CredentialStore, ABusThatNeverAnswersFailsEachCallInTime) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::silent_bus);
    EXPECT_TRUE(run.succeeded());
    return;
  }
  using test_support::answer_within;
  // The store gives up after its answer bound, here a short one, since no answer ever comes; kBound only
  // tells an answer from a hang, with room for a busy machine.
  set_answer_bound(std::chrono::milliseconds(100));
  constexpr auto kBound = std::chrono::seconds(30);
  const std::optional<Result<void>> answers[] = {
      answer_within<Result<void>>(kBound, [] { return store(kAlice, kFirstPassword); }),
      answer_within<Result<void>>(kBound,
                                  [] {
                                    auto loaded = load(kAlice);
                                    // Drops the password type so that all three answers fit one
                                    // array; only the error matters here.
                                    return loaded ? Result<void>() : std::unexpected(loaded.error());
                                  }),
      answer_within<Result<void>>(kBound, [] { return remove(); }),
  };
  for (const auto& answer : answers) {
    // An empty outer optional means the call was still hanging after kBound; the inner Result is
    // the store's own answer.
    ASSERT_TRUE(answer) << "no answer";
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().message(), kNoAnswer);
  }
}

TEST(CredentialStore, RefusesAccountTextsThatAreNotUtf8) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::no_bus);
    EXPECT_TRUE(run.succeeded());
    return;
  }
  // The byte ff occurs nowhere in UTF-8, and c3 opens a two-byte sequence that ends here after one
  // byte.
  const WebDavAccount broken[] = {{"https://nas.example/\xff", "alice"}, {"https://nas.example/", "al\xc3"}};
  for (const auto& account : broken) {
    const Result<void> stored = store(account, kFirstPassword);
    const auto loaded = load(account);
    ASSERT_FALSE(stored);
    ASSERT_FALSE(loaded);
    // There is no bus in this session, so getting this message instead of the one about
    // unavailable storage shows that the texts are checked first.
    EXPECT_EQ(stored.error().message(), "The WebDAV account's URL or user name is not valid UTF-8");
    EXPECT_EQ(loaded.error(), stored.error());
  }
}

}  // namespace
}  // namespace zantel_lib::platform::secret
