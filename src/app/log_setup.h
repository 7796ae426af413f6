// The program's real log output: lines "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message" in local time to
// standard output and to a rotating file in the log folder, with the level from ZANTEL_LOG and the file
// size limit from ZANTEL_LOG_MAX_KB. The run procedure calls init_logging once on the main thread, before
// other threads log; records may then come from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/error/error.h"
#include "platform/log/log.h"

namespace zantel_lib::app::log_setup {

inline constexpr std::string_view kLogFileName = "zantel.log";
inline constexpr std::uint64_t kDefaultMaxFileBytes = 2048 * 1024;
// Rotated files kept beside the current one: zantel.1.log (newest) to zantel.3.log.
inline constexpr std::size_t kRotatedFilesKept = 3;

struct LogSettings {
  platform::log::Filter filter = platform::log::Filter::Info;
  std::uint64_t max_file_bytes = kDefaultMaxFileBytes;
};

// "off", "error", "warn", "info", "debug", "trace" in any ASCII case, compared whole; anything else
// (unset included) gives info.
platform::log::Filter parse_log_filter(std::optional<std::string_view> value);
// An unsigned decimal count of KiB with an optional leading "+", times 1024; anything else (unset, signs,
// blanks, a byte count beyond 64 bits) gives 2048 KiB. 0 stays 0.
std::uint64_t parse_log_max_bytes(std::optional<std::string_view> value);

// The filter from ZANTEL_LOG, read anew on each call.
platform::log::Filter log_level_from_env();
LogSettings settings_from_env();
// "OFF", "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view filter_name(platform::log::Filter filter);

// Installs the sinks and the filter: standard output and <log_dir>/zantel.log, rotated when a record
// would take it past the limit (a limit of 0 puts each record in a file of its own). Creates log_dir.
platform::Result<void> install_log_sinks(const std::filesystem::path& log_dir, const LogSettings& settings);
// install_log_sinks with the settings from the environment.
platform::Result<void> init_logging(const std::filesystem::path& log_dir);

}  // namespace zantel_lib::app::log_setup
