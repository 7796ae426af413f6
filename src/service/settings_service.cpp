#include "service/settings_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/log/log.h"
#include "platform/secret/credential_store.h"

namespace zantel_lib::service::settings_service {

namespace {

constexpr std::string_view kTarget = "zantel_lib::service::settings_service";

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++p;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) <= extra) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i <= extra; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += extra + 1;
  }
  return true;
}

platform::Error os_error(std::string_view what, const std::filesystem::path& path, int error) {
  return platform::Error(fmt::format("{} {}: {}", what, path.string(), std::strerror(error)));
}

platform::Result<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(os_error("cannot open", path, errno));
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::unexpected(os_error("cannot read", path, errno));
  if (!is_utf8(text)) return platform::fail("stream did not contain valid UTF-8");
  return text;
}

// Writes `text` beside `path` in a private temporary file, syncs it and renames it over `path`, so a
// reader sees the old file or the new one, never a part.
platform::Result<void> replace_file(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string temp = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());  // created with mode 0600
  if (fd < 0) return std::unexpected(os_error("cannot create a temporary file beside", path, errno));
  auto abandon = [&](std::string_view what) {
    const int error = errno;
    close(fd);
    unlink(temp.c_str());
    return std::unexpected(os_error(what, temp, error));
  };
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return abandon("cannot sync");
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return std::unexpected(os_error("cannot close", temp, error));
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return std::unexpected(os_error("cannot rename over", path, error));
  }
  // The rename lasts only once the folder's entry is on disk.
  const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

platform::secret::WebDavAccount account_of(const model::WebDavSettings& webdav) {
  return {webdav.url, webdav.username};
}

}  // namespace

platform::Result<model::AppSettings> SettingsService::load() const {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec) || ec) return model::AppSettings{};
  auto text = read_file(path_);
  if (!text) return std::unexpected(std::move(text.error()).context("Failed to read settings file"));

  auto settings = platform::json::from_text<model::AppSettings>(*text);
  if (!settings) {
    platform::log::warn(kTarget, "settings.json does not parse, using the default settings: {}",
                        settings.error().message());
    return model::AppSettings{};
  }
  if (settings->webdav && !settings->webdav->password) {
    auto password = platform::secret::load(account_of(*settings->webdav));
    if (password) {
      settings->webdav->password = std::move(*password);
    } else {
      platform::log::warn(kTarget, "the WebDAV password could not be read from the Secret Service: {}",
                          password.error().message());
    }
  }
  return std::move(*settings);
}

platform::Result<void> SettingsService::save(const model::AppSettings& settings) const {
  if (settings.webdav && settings.webdav->password) {
    if (auto stored = platform::secret::store(account_of(*settings.webdav), *settings.webdav->password);
        !stored) {
      return std::unexpected(
          std::move(stored.error()).context("Failed to store the WebDAV password in the Secret Service"));
    }
  } else if (auto removed = platform::secret::remove(); !removed) {
    // Without a reachable store there is no entry this could leave behind in the clear.
    platform::log::warn(kTarget, "the WebDAV password could not be removed from the Secret Service: {}",
                        removed.error().message());
  }
  // settings_file_text writes the password as null.
  if (auto written = replace_file(path_, model::settings_file_text(settings)); !written) {
    return std::unexpected(std::move(written.error()).context("Failed to write settings file"));
  }
  return {};
}

}  // namespace zantel_lib::service::settings_service
