// Whole-text-file reading and writing for the page, limited to what FileScope allows (the home
// folder's own entries and the paths the user picked in a dialog). Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/shell/core/grants.h"

namespace zantel_lib::platform::shell {

Result<std::string> read_text_file(const FileScope& scope, const std::filesystem::path& path);

// Replaces the file's contents as a whole and privately (platform::fs::replace_private_file), so a
// failed write never leaves half a file. A symbolic link at `path` is refused, not followed.
Result<void> write_text_file(const FileScope& scope, const std::filesystem::path& path,
                             std::string_view contents);

}  // namespace zantel_lib::platform::shell
