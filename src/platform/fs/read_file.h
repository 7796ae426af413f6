// Reading a whole file into memory without exceptions: a folder, a missing or unreadable file gives an
// error naming the path and the system's reason. Any thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/error/error.h"

namespace zantel_lib::platform::fs {

// "cannot open {path}: {reason}" or "cannot read {path}: {reason}".
Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace zantel_lib::platform::fs
