// The data folder holds a person's whole wealth: its folders are made 0700 and its files 0600, whatever
// the umask. What these functions create gets the private mode; what exists keeps its own, except where
// make_private says otherwise. No function here follows a symbolic link at a name it creates or changes.
// Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::fs {

// Creates `folder` and its missing parents, each with mode 0700. Fails with the system's reason alone
// ("Not a directory"); the caller names what it was making.
Result<void> create_private_folders(const std::filesystem::path& folder);

// Creates `file` empty with mode 0600 when it does not exist; an existing file is left as it is. Fails
// with the system's reason alone.
Result<void> create_private_file(const std::filesystem::path& file);

// Replaces the contents of `file` as a whole: writes them to a new temporary file beside it (named
// temporary_prefix(file) and six random characters, mode 0600), syncs it and renames it over `file`, so
// a reader sees the old file or the new one, never a part. A symbolic link at `file` is itself
// replaced, never followed. The error names the path and the system's reason.
Result<void> replace_private_file(const std::filesystem::path& file, std::string_view contents);

// "<file name>.tmp-": what the temporary files of replace_private_file begin with, for finding those an
// interrupted run left behind.
std::string temporary_prefix(const std::filesystem::path& file);

enum class EntryKind { file, folder };
// When `entry` is a symbolic link, removes the link itself (never what it names) and puts an empty
// private file or folder of the program's own in its place. What the link named when it was replaced,
// for the caller to say so; nothing when `entry` is no link.
Result<std::optional<std::filesystem::path>> replace_link(const std::filesystem::path& entry, EntryKind kind);

struct ModeChange {
  unsigned before;
  unsigned after;
  friend bool operator==(const ModeChange&, const ModeChange&) = default;
};
// Takes the group's and the others' permissions off `path`, a folder or a regular file (a symbolic link
// is left alone); the owner's stay as they are. The change, or nothing when there was nothing to take.
Result<std::optional<ModeChange>> make_private(const std::filesystem::path& path);

// Removes every entry of `folder` whose name begins with one of `prefixes` (a symbolic link itself, not
// what it names), in one listing of the folder; logs a warning for each one that cannot be removed. The
// number removed.
std::size_t remove_leftovers(const std::filesystem::path& folder, std::span<const std::string> prefixes);
std::size_t remove_leftovers(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace zantel_lib::platform::fs
