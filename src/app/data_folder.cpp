#include "app/data_folder.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_paths.h"
#include "infra/db/kept_copies.h"
#include "platform/fs/private_files.h"
#include "platform/log/log.h"
#include "service/pulled_database.h"
#include "service/webdav_sync_state.h"

namespace zantel_lib::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "app";

// Files of a demonstration database older versions kept beside the user's data.
void remove_legacy_demo_files(const fs::path& folder) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = folder / fmt::format("demo_data.db{}", suffix);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) fs::remove(file, ec);
  }
}

// The settings file is the program's own: a link planted at its name is replaced, and what it named is
// left as it was.
void replace_planted_link(const fs::path& file) {
  auto replaced = platform::fs::replace_link(file, platform::fs::EntryKind::file);
  if (!replaced) {
    platform::log::warn(kTarget, "cannot replace the link {}: {}", file.string(), replaced.error().message());
  } else if (*replaced) {
    platform::log::warn(kTarget, "{} was a symbolic link to {}; replaced by one of its own", file.string(),
                        (*replaced)->string());
  }
}

// Makes `folder` and the files directly in it private; notes each change as "name 0644 -> 0600", with
// the names below `shown_as`.
void take_others_permissions(const fs::path& folder, const fs::path& shown_as,
                             std::vector<std::string>& changes) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(folder, ec))) return;  // what a link names is not ours to change
  std::vector<fs::path> paths{folder};
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code unknown; it->symlink_status(unknown).type() == fs::file_type::regular)
      paths.push_back(it->path());
  std::sort(paths.begin() + 1, paths.end());
  for (const fs::path& path : paths) {
    auto changed = platform::fs::make_private(path);
    const fs::path name = path != folder ? shown_as / path.filename() : shown_as.empty() ? "." : shown_as;
    if (!changed) {
      platform::log::warn(kTarget, "cannot make {} private: {}", name.string(), changed.error().message());
    } else if (*changed) {
      changes.push_back(
          fmt::format("{} {:04o} -> {:04o}", name.string(), (*changed)->before, (*changed)->after));
    }
  }
}

}  // namespace

void tidy_data_folder(const fs::path& folder, const fs::path& db_path, const fs::path& sandbox_db_path,
                      const fs::path& settings_path) {
  remove_legacy_demo_files(folder);
  replace_planted_link(settings_path);
  // A database is built whole under its temporary name and then moved into place (infra/db).
  const std::string leftovers[] = {
      platform::fs::temporary_prefix(settings_path),
      platform::fs::temporary_prefix(db_path),
      platform::fs::temporary_prefix(sandbox_db_path),
      service::webdav_service::pull_file_prefix(db_path),
      infra::db::kept_copy_temporary_prefix(db_path),
      platform::fs::temporary_prefix(service::webdav_service::sync_state_path(db_path)),
  };
  platform::fs::remove_leftovers(folder, leftovers);

  std::vector<std::string> changes;
  take_others_permissions(folder, "", changes);
  take_others_permissions(log_dir(folder), log_dir(""), changes);
  if (!changes.empty()) {
    platform::log::info(kTarget, "the data folder {} was open to other users; now private: {}",
                        folder.string(), fmt::join(changes, ", "));
  }
}

}  // namespace zantel_lib::app
