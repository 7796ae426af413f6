#include "platform/shell/core/file_access.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/fs/read_file.h"

namespace zantel_lib::platform::shell {

namespace {

namespace fs = std::filesystem;

Result<fs::path> scoped(const FileScope& scope, const fs::path& path) {
  if (!scope.allows(path))
    return fail(fmt::format("path {} is outside the allowed file scope", path.string()));
  std::error_code error;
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
  fs::path partial = *target;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return fail(fmt::format("failed to create {}: {}", partial.string(), std::strerror(errno)));
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return fail(fmt::format("failed to write {}", partial.string()));
    }
  }
  std::error_code error;
  fs::rename(partial, *target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return fail(fmt::format("failed to replace {}: {}", target->string(), error.message()));
  }
  return {};
}

}  // namespace zantel_lib::platform::shell
