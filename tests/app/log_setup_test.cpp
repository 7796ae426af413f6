/*
 * Checks how the log level and the size limit are read from text, and what the installed sinks
 * leave on disk: line format, filtering, rotation and file modes. The parser tests run input
 * tables through parse_log_filter and parse_log_max_bytes. Each sink test installs into a TempDir
 * inside an inner block and writes through the log facade. It reads the files only after
 * RestoreLog has left scope and put the earlier sink and filter back, since both are shared by the
 * whole process.
 */
#include "app/log_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "support/temp_dir.h"

namespace zantel_lib::app::log_setup {
namespace {

namespace log = platform::log;
using zantel_test::read_file;
using zantel_test::TempDir;

TEST(LogSettings, LevelComesFromTheWholeValueInAnyCase) {
  // Only a whole level name counts: "warning" and "debug " with its trailing space give Info, as
  // do an empty and an unset value.
  const std::pair<std::optional<std::string_view>, log::Filter> cases[] = {
      {"DEBUG", log::Filter::Debug}, {"Debug", log::Filter::Debug},     {"off", log::Filter::Off},
      {"eRRoR", log::Filter::Error}, {"warn", log::Filter::Warn},       {"trace", log::Filter::Trace},
      {"INFO", log::Filter::Info},   {"warning", log::Filter::Info},    {"debug ", log::Filter::Info},
      {"", log::Filter::Info},       {std::nullopt, log::Filter::Info},
  };
  for (const auto& [value, filter] : cases)
    EXPECT_EQ(parse_log_filter(value), filter) << value.value_or("<unset>");
}

TEST(LogSettings, FilterNamesAreTheUpperCaseLevels) {
  for (auto filter : {log::Filter::Off, log::Filter::Error, log::Filter::Warn, log::Filter::Info,
                      log::Filter::Debug, log::Filter::Trace}) {
    std::string name(filter_name(filter));
    EXPECT_EQ(parse_log_filter(name), filter) << name;
    for (char c : name) EXPECT_TRUE(c >= 'A' && c <= 'Z') << name;
  }
}

TEST(LogSettings, SizeLimitIsAnUnsignedKiBCountElseTwoMiB) {
  // The count is multiplied by 1024, and 0 stays 0 instead of becoming the default.
  // 18014398509481983 is 2^54 - 1; one more would make 2^64 bytes, so it falls back.
  const std::pair<std::optional<std::string_view>, std::uint64_t> cases[] = {
      {"512", 524'288},
      {"+512", 524'288},
      {"0", 0},
      {"18014398509481983", 18014398509481983ull * 1024},  // the largest count whose bytes fit
      {"-1", 2'097'152},
      {"", 2'097'152},
      {"+", 2'097'152},
      {"++5", 2'097'152},
      {" 512", 2'097'152},
      {"512 ", 2'097'152},
      {"1e3", 2'097'152},
      {"18446744073709551616", 2'097'152},  // beyond 64 bits
      {"18014398509481984", 2'097'152},     // bytes beyond 64 bits
      {std::nullopt, 2'097'152},
  };
  for (const auto& [value, bytes] : cases)
    EXPECT_EQ(parse_log_max_bytes(value), bytes) << value.value_or("<unset>");
}

// Puts back the facade's sink and filter when the test ends.
class RestoreLog {
 public:
  // set_sink returns the sink it replaces, which is held here until the destructor gives it back.
  RestoreLog() : filter_(log::filter()) { sink_ = log::set_sink(nullptr); }
  ~RestoreLog() {
    log::set_sink(std::move(sink_));
    log::set_filter(filter_);
  }

 private:
  log::Sink sink_;
  log::Filter filter_;
};

TEST(LogSinks, WritesDatedLinesWithTargetAndLevelAndAppliesTheFilter) {
  TempDir dir;
  const auto log_dir = dir.path() / "logs";
  {
    RestoreLog restore;
    ASSERT_TRUE(
        install_log_sinks(log_dir, {.filter = log::Filter::Info, .max_file_bytes = 1 << 20}).has_value());
    log::info("app", "zantel v0.6.0 starting");
    log::debug("app", "not shown at info");
    log::error("panic", "panic at src/lib.cpp:81:18: boom");
  }
  std::istringstream lines(read_file(log_dir / "zantel.log"));
  const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\])");
  std::vector<std::string> rest;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // match_continuous ties the stamp to the start of the line, so the suffix is exactly what
    // follows it. Only the stamp's shape is checked, as its value changes with each run.
    ASSERT_TRUE(std::regex_search(line, m, stamp, std::regex_constants::match_continuous)) << line;
    rest.push_back(m.suffix());
  }
  EXPECT_EQ(rest, (std::vector<std::string>{"[app][INFO] zantel v0.6.0 starting",
                                            "[panic][ERROR] panic at src/lib.cpp:81:18: boom"}));
}

TEST(LogSinks, RotatesAtTheLimitKeepingThreeRotatedFiles) {
  TempDir dir;
  {
    RestoreLog restore;
    ASSERT_TRUE(
        install_log_sinks(dir.path(), {.filter = log::Filter::Info, .max_file_bytes = 1024}).has_value());
    // A line takes 106 bytes with its newline, so at most nine fit in 1024. A hundred records
    // therefore need more than the four files kept, and the oldest are dropped.
    for (int i = 0; i < 100; ++i) log::info("app", "record {:03} {}", i, std::string(60, '.'));
  }
  const char* files[] = {"zantel.3.log", "zantel.2.log", "zantel.1.log", "zantel.log"};  // oldest first
  // Stays negative until a record is seen, because the first number that survives rotation is not
  // fixed.
  int previous = -1;
  for (const char* name : files) {
    const std::string content = read_file(dir.path() / name);
    ASSERT_FALSE(content.empty()) << name;
    EXPECT_LE(content.size(), 1024u) << name;
    // Records follow each other across the files, ending with the last one written.
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
      const int number = std::stoi(line.substr(line.find("record ") + 7, 3));
      if (previous >= 0) {
        EXPECT_EQ(number, previous + 1) << name;
      }
      previous = number;
    }
  }
  EXPECT_EQ(previous, 99);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "zantel.4.log"));
}

TEST(LogSinks, TheLogFolderAndEveryLogFileArePrivate) {
  TempDir dir;
  const auto folder = dir.path() / "logs";
  // Under this mask, default modes would come out as 0755 and 0644, so 0700 and 0600 below must be
  // set on purpose. The mask is process-wide and is put back after the writes.
  const mode_t previous = umask(022);
  {
    RestoreLog restore;
    ASSERT_TRUE(install_log_sinks(folder, {.filter = log::Filter::Info, .max_file_bytes = 1024}).has_value());
    // About 4240 bytes, enough to fill the three files checked below.
    for (int i = 0; i < 40; ++i) log::info("app", "record {:03} {}", i, std::string(60, '.'));
  }
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const char* name : {"zantel.log", "zantel.1.log", "zantel.2.log"}) {
    ASSERT_EQ(stat((folder / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
}

}  // namespace
}  // namespace zantel_lib::app::log_setup
