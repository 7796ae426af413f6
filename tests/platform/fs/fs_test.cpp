/*
 * Runs the file helpers against real files: reading, replacing links, creating and replacing
 * private entries, narrowing modes and removing leftovers. Each test gets a fixture with a
 * temporary folder of its own, prepares files, links and modes there with standard and POSIX
 * calls, and then looks at the contents, permission bits and links the helpers leave behind.
 * Several failures are compared by their exact message, so a change of wording breaks these tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "platform/fs/private_files.h"
#include "platform/fs/read_file.h"
#include "support/temp_dir.h"

namespace zantel_lib::platform::fs {
namespace {

class FsTest : public ::testing::Test {
 protected:
  // Gives the permission bits with setuid, setgid and sticky but without the file type. stat
  // follows links, so for a link this is the mode of its target.
  static unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  zantel_test::TempDir temp_;
  // Members are initialised in the order they are declared, so temp_ has to stand above dir_.
  std::filesystem::path dir_ = temp_.path();
};

TEST_F(FsTest, ReadingGivesTheBytesOrAnErrorNeverAnException) {
  { std::ofstream(dir_ / "plain", std::ios::binary) << std::string("a\0b", 3); }
  // The length is given because a string built from the bare literal would end at the zero byte.
  EXPECT_EQ(read_file(dir_ / "plain"), std::string("a\0b", 3));

  // A folder can be opened but not read, and a missing name cannot be opened, so the two messages
  // begin differently.
  const struct {
    std::filesystem::path path;
    std::string message;
  } failures[] = {
      {dir_, "cannot read " + dir_.string() + ": Is a directory"},
      {dir_ / "missing", "cannot open " + (dir_ / "missing").string() + ": No such file or directory"},
  };
  for (const auto& c : failures) {
    const auto read = read_file(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().message(), c.message);
  }
}

// Only a regular file is read: a FIFO answers at once instead of waiting for a writer (a writer opens
// it after a while, so a read that waited still ends), and a link is followed only when asked.
TEST_F(FsTest, OnlyRegularFilesAreReadAndALinkOnlyWhenFollowed) {
  const auto fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  { std::ofstream(dir_ / "outside") << "theirs"; }
  std::filesystem::create_symlink(dir_ / "outside", dir_ / "link");

  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Waits at most 100 x 100 ms = 10 seconds and stops early once the read has returned.
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Without a reader a non-blocking open for writing fails at once, so this thread cannot hang
    // on the FIFO itself.
    if (const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
      close(fd);  // frees a waiting reader
  });
  const auto began = std::chrono::steady_clock::now();
  const auto from_fifo = read_file(fifo);
  const auto took = std::chrono::steady_clock::now() - began;
  // Set before the join, which would otherwise last the full 10 seconds. The join in turn comes
  // before the assertions, because leaving the test with a joinable thread would end the program.
  done = true;
  writer.join();
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().message(), "cannot read " + fifo.string() + ": not a regular file");
  // Five seconds lies well between an immediate answer and the 10 seconds after which the writer
  // would free a waiting read.
  EXPECT_LT(took, std::chrono::seconds(5)) << "the read waited for a writer";

  EXPECT_EQ(read_file(dir_ / "link"), "theirs");
  const auto refused = read_file(dir_ / "link", Links::refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "cannot open " + (dir_ / "link").string() + ": it is a symbolic link");
  // Links::refuse turns away links only; a regular file reads as usual.
  EXPECT_EQ(read_file(dir_ / "outside", Links::refuse), "theirs");
}

// A link where the program keeps a file or folder of its own is replaced, and what it named is untouched.
TEST_F(FsTest, ALinkIsReplacedByAnEntryOfOurOwn) {
  std::filesystem::create_directory(dir_ / "theirs");
  { std::ofstream(dir_ / "theirs" / "file") << "theirs"; }
  // The dangling link names nothing, so creating a file through it would make "nowhere" appear;
  // the check after the loop rules that out.
  for (const auto& [name, kind, target] : {std::tuple{"file", EntryKind::file, dir_ / "theirs" / "file"},
                                           std::tuple{"folder", EntryKind::folder, dir_ / "theirs"},
                                           std::tuple{"dangling", EntryKind::file, dir_ / "nowhere"}}) {
    SCOPED_TRACE(name);
    std::filesystem::create_symlink(target, dir_ / name);
    const auto replaced = replace_link(dir_ / name, kind);
    ASSERT_TRUE(replaced) << replaced.error().message();
    // Success carries the path the link held, or no path when the name was not a link, as the
    // second call below shows.
    EXPECT_EQ(replaced->value_or(""), target);
    // lstat looks at the entry itself; stat would follow a link left in place and report its
    // target.
    struct stat info {};
    ASSERT_EQ(lstat((dir_ / name).c_str(), &info), 0);
    EXPECT_EQ(kind == EntryKind::folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode), true);
    EXPECT_EQ(info.st_mode & 0777, kind == EntryKind::folder ? 0700u : 0600u);
    const auto again = replace_link(dir_ / name, kind);
    EXPECT_TRUE(again && !*again) << "no link any more";
  }
  EXPECT_EQ(read_file(dir_ / "theirs" / "file"), "theirs");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
}

TEST_F(FsTest, CreatedFoldersAndFilesArePrivateWhateverTheUmaskAndExistingOnesKeepTheirMode) {
  // A umask of 0 takes nothing away from the mode asked for, so 0700 and 0600 below can only come
  // from the helpers.
  const mode_t previous = umask(0);
  const auto folder = dir_ / "share" / "app";
  ASSERT_TRUE(create_private_folders(folder));
  ASSERT_TRUE(create_private_file(folder / "data.db"));
  { std::ofstream(dir_ / "shared.db") << "kept"; }
  // A mode wider than private, set explicitly so that the check below can tell an untouched file
  // from a narrowed one.
  chmod((dir_ / "shared.db").c_str(), 0644);
  ASSERT_TRUE(create_private_file(dir_ / "shared.db"));
  ASSERT_TRUE(create_private_folders(folder));  // exists: no error
  umask(previous);

  EXPECT_EQ(mode_of(dir_ / "share"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "data.db"), 0600u);
  EXPECT_EQ(mode_of(dir_ / "shared.db"), 0644u);
  EXPECT_EQ(read_file(dir_ / "shared.db"), "kept");

  // shared.db is a file, so no folder can be made below it.
  const auto blocked = create_private_folders(dir_ / "shared.db" / "below");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "Not a directory");
}

TEST_F(FsTest, AReplacedFileIsPrivateWholeAndNeverWrittenThroughALink) {
  // Under 022 a file created with the common 0666 would end up 0644, so 0600 has to come from the
  // helper.
  const mode_t previous = umask(022);
  { std::ofstream(dir_ / "settings.json") << "old"; }
  chmod((dir_ / "settings.json").c_str(), 0644);
  ASSERT_TRUE(replace_private_file(dir_ / "settings.json", "new"));
  ASSERT_TRUE(replace_private_file(dir_ / "fresh.json", ""));
  // A link at the name is replaced by the file, and what it pointed at keeps its contents.
  { std::ofstream(dir_ / "outside") << "kept"; }
  std::filesystem::create_symlink(dir_ / "outside", dir_ / "linked.json");
  ASSERT_TRUE(replace_private_file(dir_ / "linked.json", "written"));
  umask(previous);

  EXPECT_EQ(read_file(dir_ / "settings.json"), "new");
  EXPECT_EQ(mode_of(dir_ / "settings.json"), 0600u);
  EXPECT_EQ(read_file(dir_ / "fresh.json"), "");
  EXPECT_EQ(mode_of(dir_ / "fresh.json"), 0600u);
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "linked.json"));
  EXPECT_EQ(read_file(dir_ / "linked.json"), "written");
  EXPECT_EQ(read_file(dir_ / "outside"), "kept");
  EXPECT_EQ(remove_leftovers(dir_, "settings.json.tmp-"), 0u);  // no temporary file stays

  const auto missing = replace_private_file(dir_ / "no-folder" / "x.json", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "cannot create a temporary file beside " +
                                           (dir_ / "no-folder" / "x.json").string() +
                                           ": No such file or directory");
}

TEST_F(FsTest, MakingPrivateTakesOnlyTheGroupsAndOthersPermissions) {
  std::filesystem::create_directory(dir_ / "logs");
  // The expected change holds the mode before and after, and is empty when group and others
  // already had nothing. The owner's bits stay as they are: 0444 becomes 0400, not 0600.
  const struct {
    const char* name;
    unsigned mode;
    std::optional<ModeChange> change;
  } cases[] = {
      {"logs", 0755, ModeChange{0755, 0700}},
      {"zantel.db", 0644, ModeChange{0644, 0600}},
      {"read-only.db", 0444, ModeChange{0444, 0400}},
      {"settings.json", 0600, std::nullopt},
      {"owner-only", 0400, std::nullopt},
  };
  for (const auto& c : cases) {
    if (!std::filesystem::exists(dir_ / c.name)) std::ofstream(dir_ / c.name) << "x";
    // Set after creation because the umask would otherwise have a say in the starting mode.
    chmod((dir_ / c.name).c_str(), c.mode);
    const auto made = make_private(dir_ / c.name);
    ASSERT_TRUE(made) << c.name << ": " << made.error().message();
    EXPECT_EQ(*made, c.change) << c.name;
    EXPECT_EQ(mode_of(dir_ / c.name), c.change ? c.change->after : c.mode) << c.name;
  }
  // A link is left alone and so is what it names; a missing name is nothing to do.
  std::filesystem::create_symlink(dir_ / "zantel.db", dir_ / "link");
  chmod((dir_ / "zantel.db").c_str(), 0644);
  // A success that holds no change, which is distinct from an error, so the comparisons below
  // check both at once.
  const Result<std::optional<ModeChange>> nothing = std::nullopt;
  EXPECT_EQ(make_private(dir_ / "link"), nothing);
  EXPECT_EQ(mode_of(dir_ / "zantel.db"), 0644u);
  EXPECT_EQ(make_private(dir_ / "missing"), nothing);
}

TEST_F(FsTest, LeftoversAreRemovedByTheirPrefixLinksWithoutWhatTheyName) {
  { std::ofstream(dir_ / "keep") << "x"; }
  for (const char* name : {".zantel.db.pull-a1B2c3", ".zantel.db.pull-a1B2c3-journal", ".zantel.db"})
    std::ofstream(dir_ / name) << "x";
  std::filesystem::create_symlink(dir_ / "keep", dir_ / ".zantel.db.pull-link");
  // The two pull files and the link carry the prefix; ".zantel.db" is shorter than the prefix and
  // stays.
  EXPECT_EQ(remove_leftovers(dir_, ".zantel.db.pull-"), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "keep"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".zantel.db"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".zantel.db.pull-a1B2c3"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / ".zantel.db.pull-link"));
  // A missing folder counts as nothing to remove.
  EXPECT_EQ(remove_leftovers(dir_ / "missing", "x"), 0u);

  for (const char* name : {"a.tmp-1", "b.part-2", "c.tmp-3", "a.tmp"}) std::ofstream(dir_ / name) << "x";
  // One call takes several prefixes and returns a single count; "a.tmp" lacks the final dash and
  // matches none of them.
  const std::string prefixes[] = {"a.tmp-", "b.part-", "c.tmp-"};
  EXPECT_EQ(remove_leftovers(dir_, prefixes), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "keep"));
}

}  // namespace
}  // namespace zantel_lib::platform::fs
