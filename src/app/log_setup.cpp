#include "app/log_setup.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/private_files.h"
#include "platform/text/ascii.h"

namespace zantel_lib::app::log_setup {

namespace log = platform::log;

namespace {

std::optional<std::string_view> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

spdlog::level::level_enum to_spdlog(log::Level level) {
  switch (level) {
    case log::Level::Error:
      return spdlog::level::err;
    case log::Level::Warn:
      return spdlog::level::warn;
    case log::Level::Info:
      return spdlog::level::info;
    case log::Level::Debug:
      return spdlog::level::debug;
    case log::Level::Trace:
      return spdlog::level::trace;
  }
  return spdlog::level::info;
}

}  // namespace

log::Filter parse_log_filter(std::optional<std::string_view> value) {
  constexpr std::array<std::pair<std::string_view, log::Filter>, 6> names{{
      {"off", log::Filter::Off},
      {"error", log::Filter::Error},
      {"warn", log::Filter::Warn},
      {"info", log::Filter::Info},
      {"debug", log::Filter::Debug},
      {"trace", log::Filter::Trace},
  }};
  if (value)
    for (const auto& [name, filter] : names)
      if (platform::text::equals_ignoring_case(*value, name)) return filter;
  return log::Filter::Info;
}

std::uint64_t parse_log_max_bytes(std::optional<std::string_view> value) {
  if (!value) return kDefaultMaxFileBytes;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return kDefaultMaxFileBytes;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t kib = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return kDefaultMaxFileBytes;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (kib > (kMax - digit) / 10) return kDefaultMaxFileBytes;
    kib = kib * 10 + digit;
  }
  // A KiB count whose byte count does not fit in 64 bits is treated like any other unusable value.
  if (kib > kMax / 1024) return kDefaultMaxFileBytes;
  return kib * 1024;
}

log::Filter log_level_from_env() {
  return parse_log_filter(env("ZANTEL_LOG"));
}

LogSettings settings_from_env() {
  return {.filter = log_level_from_env(), .max_file_bytes = parse_log_max_bytes(env("ZANTEL_LOG_MAX_KB"))};
}

std::string_view filter_name(log::Filter filter) {
  switch (filter) {
    case log::Filter::Off:
      return "OFF";
    case log::Filter::Error:
      return "ERROR";
    case log::Filter::Warn:
      return "WARN";
    case log::Filter::Info:
      return "INFO";
    case log::Filter::Debug:
      return "DEBUG";
    case log::Filter::Trace:
      return "TRACE";
  }
  return "INFO";
}

platform::Result<void> install_log_sinks(const std::filesystem::path& log_dir, const LogSettings& settings) {
  // The log folder and file are the program's own: a link planted at either is replaced, never written
  // through, and said once the log runs.
  std::vector<std::string> replaced;
  const auto replace = [&replaced](const std::filesystem::path& entry, platform::fs::EntryKind kind) {
    if (auto link = platform::fs::replace_link(entry, kind); link && *link)
      replaced.push_back(fmt::format("{} was a symbolic link to {}", entry.string(), (*link)->string()));
  };
  replace(log_dir, platform::fs::EntryKind::folder);
  replace(log_dir / kLogFileName, platform::fs::EntryKind::file);
  if (auto made = platform::fs::create_private_folders(log_dir); !made) {
    return platform::fail("Failed to create the log folder " + log_dir.string() + ": " +
                          made.error().message());
  }

  std::shared_ptr<spdlog::logger> logger;
  try {
    // spdlog rotates when a record would take the file past the limit; it refuses a limit of 0, which
    // then means one record per file.
    const auto max_bytes = static_cast<std::size_t>(std::max<std::uint64_t>(settings.max_file_bytes, 1));
    // Every log file, the first and each one a rotation starts, is created private before spdlog opens it.
    spdlog::file_event_handlers private_files;
    private_files.before_open = [](const spdlog::filename_t& name) {
      (void)platform::fs::replace_link(name, platform::fs::EntryKind::file);
      (void)platform::fs::create_private_file(name);
    };
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (log_dir / kLogFileName).string(), max_bytes, kRotatedFilesKept, false, private_files);
    auto out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    logger = std::make_shared<spdlog::logger>("zantel", spdlog::sinks_init_list{out, file});
  } catch (const spdlog::spdlog_ex& e) {
    return platform::fail(std::string("Failed to open the log file: ") + e.what());
  }
  // "[YYYY-MM-DD][HH:MM:SS]" in local time, then "[target][LEVEL] message" as the facade hands it over.
  logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%d][%H:%M:%S]%v",
                                                                    spdlog::pattern_time_type::local));
  logger->set_level(spdlog::level::trace);  // the facade's filter already decided
  logger->flush_on(spdlog::level::trace);

  log::set_filter(settings.filter);
  log::set_sink([logger](log::Level level, std::string_view target, std::string_view message) {
    logger->log(to_spdlog(level), "[{}][{}] {}", target, log::level_name(level), message);
  });
  for (const std::string& link : replaced) log::warn("app", "{}; replaced by one of its own", link);
  return {};
}

platform::Result<void> init_logging(const std::filesystem::path& log_dir) {
  return install_log_sinks(log_dir, settings_from_env());
}

}  // namespace zantel_lib::app::log_setup
