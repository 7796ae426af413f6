/*
 * Checks a path against the scope first, then works on the resolved form that scoped returns and
 * not on the path as the page gave it. Both entry points pass a refusal on as an error and leave
 * the reading or replacing itself to the platform file helpers.
 */
#include "platform/shell/core/file_access.h"

#include <fmt/format.h>

#include <system_error>

#include "platform/fs/private_files.h"
#include "platform/fs/read_file.h"

namespace zantel_lib::platform::shell {

namespace {

namespace fs = std::filesystem;

Result<fs::path> scoped(const FileScope& scope, const fs::path& path) {
  if (!scope.allows(path))
    return fail(fmt::format("path {} is outside the allowed file scope", path.string()));
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist, so a new file can be written.
  fs::path canonical = fs::weakly_canonical(path, error);
  if (error) return fail(fmt::format("path {} cannot be resolved: {}", path.string(), error.message()));
  return canonical;
}

}  // namespace

Result<std::string> read_text_file(const FileScope& scope, const fs::path& path) {
  auto target = scoped(scope, path);
  if (!target) return std::unexpected(target.error());
  return platform::fs::read_file(*target);
}

Result<void> write_text_file(const FileScope& scope, const fs::path& path, std::string_view contents) {
  auto target = scoped(scope, path);
  if (!target) return std::unexpected(target.error());
  // The scope judged where a link at the name leads, but a write replaces the name itself: refused.
  std::error_code error;
  // symlink_status looks at the name itself, where status would follow the link; a name that does
  // not exist yet passes.
  if (fs::is_symlink(fs::symlink_status(path, error)))
    return fail(fmt::format("path {} is a symbolic link", path.string()));
  return platform::fs::replace_private_file(*target, contents);
}

}  // namespace zantel_lib::platform::shell
