#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fs/private_files.h"
#include "platform/fs/read_file.h"

namespace zantel_lib::platform::fs {
namespace {

class FsTest : public ::testing::Test {
 protected:
  FsTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zantel-fs-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  ~FsTest() override { std::filesystem::remove_all(dir_); }

  static unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  std::filesystem::path dir_;
};

TEST_F(FsTest, ReadingGivesTheBytesOrAnErrorNeverAnException) {
  { std::ofstream(dir_ / "plain", std::ios::binary) << std::string("a\0b", 3); }
  EXPECT_EQ(read_file(dir_ / "plain"), std::string("a\0b", 3));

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

TEST_F(FsTest, CreatedFoldersAndFilesArePrivateWhateverTheUmaskAndExistingOnesKeepTheirMode) {
  const mode_t previous = umask(0);
  const auto folder = dir_ / "share" / "app";
  ASSERT_TRUE(create_private_folders(folder));
  ASSERT_TRUE(create_private_file(folder / "data.db"));
  { std::ofstream(dir_ / "shared.db") << "kept"; }
  chmod((dir_ / "shared.db").c_str(), 0644);
  ASSERT_TRUE(create_private_file(dir_ / "shared.db"));
  ASSERT_TRUE(create_private_folders(folder));  // exists: no error
  umask(previous);

  EXPECT_EQ(mode_of(dir_ / "share"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "data.db"), 0600u);
  EXPECT_EQ(mode_of(dir_ / "shared.db"), 0644u);
  EXPECT_EQ(read_file(dir_ / "shared.db"), "kept");

  const auto blocked = create_private_folders(dir_ / "shared.db" / "below");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "Not a directory");
}

}  // namespace
}  // namespace zantel_lib::platform::fs
