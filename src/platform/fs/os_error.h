// The error of a failed system call on a path: "{what} {path}: {reason}", the reason from errno's text.
#pragma once

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::fs {

inline Error os_error(std::string_view what, const std::filesystem::path& path, int error) {
  return Error(fmt::format("{} {}: {}", what, path.string(), std::strerror(error)));
}

}  // namespace zantel_lib::platform::fs
