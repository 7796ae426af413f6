/*
 * Exercises keep_copy on real SQLite files in a temporary directory: the name and mode of a copy,
 * how many copies stay for a reason, and what a missing or malformed source gives. make_database
 * writes the source and names_in lists the directory afterwards, so the tests compare the complete
 * set of files and a stray one would show. Fixed timestamps make the expected names exact.
 */
#include "infra/db/kept_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "infra/db/db.h"
#include "infra/test_db.h"

namespace zantel_lib::infra::db {
namespace {

namespace fs = std::filesystem;
using platform::time::Timestamp;
using test::rows;
using test::TempDir;

// 2026-12-17T01:45:00.123Z
const Timestamp kTaken = Timestamp::from_unix(1797471900, 123'000'000);

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path make_database(const TempDir& dir, std::string_view note) {
  const fs::path path = dir / "zantel.db";
  auto connection = open_connection(path);
  EXPECT_TRUE(connection);
  EXPECT_TRUE(connection->execute_batch("CREATE TABLE IF NOT EXISTS notes(text TEXT)"));
  EXPECT_TRUE(connection->execute("INSERT INTO notes VALUES (?1)", {note}));
  return path;
}

TEST(KeptCopies, AKeptCopyHoldsTheRecordsPrivatelyUnderADatedName) {
  TempDir dir;
  const fs::path db = make_database(dir, "mine");
  auto kept = keep_copy(db, "before-pull", kTaken);
  ASSERT_TRUE(kept) << kept.error().message();
  ASSERT_TRUE(*kept);
  // The name is the database's file name, the reason, then the UTC time down to milliseconds:
  // 01:45:00.123 becomes 014500-123.
  EXPECT_EQ(**kept, dir / "zantel.db.before-pull-20261217-014500-123");
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"zantel.db", "zantel.db.before-pull-20261217-014500-123"}));
  struct stat info {};
  ASSERT_EQ(::stat((*kept)->c_str(), &info), 0);
  // Masking with 0777 drops the file type bits from st_mode; what is left must be read and write
  // for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Restoring is a file copy.
  fs::copy_file(**kept, db, fs::copy_options::overwrite_existing);
  auto restored = open_connection(db);
  ASSERT_TRUE(restored);
  EXPECT_EQ(rows(*restored, "SELECT text FROM notes"), std::vector<std::string>{"mine"});
}

TEST(KeptCopies, EachReasonKeepsItsLastFiveAndTheSameMillisecondTwiceMakesTwo) {
  TempDir dir;
  const fs::path db = make_database(dir, "mine");
  // Older than the copies below, yet it must survive them: the limit counts each reason
  // separately.
  ASSERT_TRUE(keep_copy(db, "before-clean-up", kTaken));
  for (int i = 0; i < 7; ++i) {
    // i / 2 gives offsets of 0, 0, 1, 1, 2, 2 and 3 seconds. The second copy of a pair moves on to
    // 001, and of the seven the two oldest, both at 014500, are removed.
    auto kept = keep_copy(db, "before-pull", Timestamp::from_unix(kTaken.seconds_since_epoch() + i / 2));
    ASSERT_TRUE(kept) << kept.error().message();
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{
                                      "zantel.db",
                                      "zantel.db.before-clean-up-20261217-014500-123",
                                      "zantel.db.before-pull-20261217-014501-000",
                                      "zantel.db.before-pull-20261217-014501-001",
                                      "zantel.db.before-pull-20261217-014502-000",
                                      "zantel.db.before-pull-20261217-014502-001",
                                      "zantel.db.before-pull-20261217-014503-000",
                                  }));
}

TEST(KeptCopies, NoFileKeepsNothingAndAFileThatIsNoDatabaseLeavesNothingBehind) {
  TempDir dir;
  auto none = keep_copy(dir / "zantel.db", "before-pull", kTaken);
  // A missing source is a success holding an empty optional, not an error.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  std::ofstream(dir / "zantel.db") << std::string(4096, 'x');
  // Here the result itself is an error, and the listing shows that no partial copy stays.
  EXPECT_FALSE(keep_copy(dir / "zantel.db", "before-pull", kTaken));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"zantel.db"});
}

}  // namespace
}  // namespace zantel_lib::infra::db
