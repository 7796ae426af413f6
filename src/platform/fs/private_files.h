// The data folder holds a person's whole wealth: its folders are made 0700 and its files 0600, whatever
// the umask. Only what these functions create gets the private mode; what exists keeps its own.
// Any thread.
#pragma once

#include <filesystem>

#include "platform/error/error.h"

namespace zantel_lib::platform::fs {

// Both fail with the system's reason alone ("Not a directory"); the caller names what it was making.

// Creates `folder` and its missing parents, each with mode 0700.
Result<void> create_private_folders(const std::filesystem::path& folder);

// Creates `file` empty with mode 0600 when it does not exist; an existing file is left as it is.
Result<void> create_private_file(const std::filesystem::path& file);

}  // namespace zantel_lib::platform::fs
