/*
 * Checks the three gates in front of the shell: the operations a window label is granted, the
 * addresses the opener takes and the paths a FileScope allows. The first two are plain functions
 * run over tables of input and expected answer. The scope tests need a real folder tree with
 * symbolic links in a temporary directory, since allows() judges where a path leads and not how it
 * is spelled. A scope is built on a home folder, and admit() then adds single paths to it.
 */
#include "platform/shell/core/grants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace zantel_lib::platform::shell {
namespace {

namespace fs = std::filesystem;

TEST(Grants, MainWindowGetsTheTitleBarActionsAndNothingMore) {
  const std::pair<std::string, bool> cases[] = {
      {"window.minimize", true},
      {"window.toggle_maximize", true},
      {"window.close", true},
      {"window.start_dragging", true},
      {"window.is_maximized", true},
      {"window.set_size", false},
      {"window.set_decorations", false},
      {"log.write", true},
      {"app.version", true},
      {"event.listen", true},
      {"dialog.open", true},
      {"dialog.save", true},
      {"fs.read_text_file", true},
      {"fs.write_text_file", true},
      {"fs.remove", false},
      {"opener.open_url", true},
      {"biometric.status", true},
      {"shell.execute", false},
      {"", false},
  };
  for (const auto& [operation, granted] : cases) {
    EXPECT_EQ(is_granted("main", operation), granted) << operation;
  }
  // The label counts as well as the operation, and its case matters: "log.write" passes for "main"
  // in the table but not for "Main".
  EXPECT_FALSE(is_granted("other", "window.minimize"));
  EXPECT_FALSE(is_granted("Main", "log.write"));
}

TEST(Grants, OpenerTakesOnlyMailTelephoneAndWebAddresses) {
  const std::pair<std::string, bool> cases[] = {
      {"https://example.org/help", true}, {"http://example.org", true},
      {"HTTPS://example.org", true},      {"mailto:someone@example.org", true},
      {"tel:+4930123456", true},          {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},     {"ftp://example.org", false},
      {"http:/example.org", false},       {"httpx://example.org", false},
      {" https://example.org", false},    {"https://example.org/\nrm -rf", false},
      {"/home/user/file.txt", false},     {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(opener_allows(url), allowed) << url;
}

class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_ / "docs");
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(root_ / "elsewhere" / "secret.txt") << "x";
    fs::create_symlink(root_ / "elsewhere" / "secret.txt", home_ / "link.txt");
    fs::create_directory_symlink(root_ / "elsewhere", home_ / "linkdir");
  }
  // Declaration order matters here: root_ is read from root_dir_ and home_ from root_, so each
  // must be declared after the one it uses.
  zantel_test::TempDir root_dir_;
  fs::path root_ = root_dir_.path();
  fs::path home_ = root_ / "home";
};

TEST_F(FileScopeTest, HomeAndItsDirectEntriesAfterResolvingThePath) {
  const FileScope scope(home_);
  const std::pair<fs::path, bool> cases[] = {
      {home_, true},
      {home_ / "zantel_backup.json", true},  // need not exist yet: a file about to be written
      {home_ / "docs", true},
      {home_ / "docs" / "report.json", false},        // deeper than one level
      {home_ / "docs" / ".." / "backup.json", true},  // ".." resolved first
      {home_ / ".." / "elsewhere" / "secret.txt", false},
      {home_ / "link.txt", false},  // a link out of the scope
      {home_ / "linkdir" / "secret.txt", false},
      {"zantel_backup.json", false},  // relative
      {"", false},
  };
  for (const auto& [path, allowed] : cases) EXPECT_EQ(scope.allows(path), allowed) << path;
}

TEST_F(FileScopeTest, APathADialogReturnedIsAdmittedExactly) {
  FileScope scope(home_);
  const fs::path picked = root_ / "elsewhere" / "secret.txt";
  // Refused first, so that the later passes can come only from admit().
  EXPECT_FALSE(scope.allows(picked));
  scope.admit(picked);
  EXPECT_TRUE(scope.allows(picked));
  EXPECT_TRUE(scope.allows(root_ / "elsewhere" / "." / "secret.txt"));  // the same file
  EXPECT_TRUE(scope.allows(home_ / "link.txt"));                        // which the link names
  EXPECT_FALSE(scope.allows(root_ / "elsewhere" / "other.txt"));
  EXPECT_FALSE(scope.allows(root_ / "elsewhere"));
}

}  // namespace
}  // namespace zantel_lib::platform::shell
