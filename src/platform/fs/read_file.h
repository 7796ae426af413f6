// Reading a whole regular file into memory without exceptions: a folder, a FIFO or any other kind of
// file, a missing or unreadable one gives an error naming the path and the reason, at once. Any thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/error/error.h"

namespace zantel_lib::platform::fs {

// Whether a symbolic link at the path's last name is followed; a refused one fails with "cannot open".
enum class Links { follow, refuse };

// "cannot open {path}: {reason}" or "cannot read {path}: {reason}".
Result<std::string> read_file(const std::filesystem::path& path, Links links = Links::follow);

}  // namespace zantel_lib::platform::fs
