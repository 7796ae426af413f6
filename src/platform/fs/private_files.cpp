/*
 * Creates, replaces and tightens files and folders so that only their owner can use them, mostly
 * with direct system calls so that flags and modes are set in the same step as the open. New files
 * come from open_new_private, whether made empty or as the temporary file that
 * replace_private_file fills, syncs and renames into place. A run cut short can leave such a
 * temporary file behind; temporary_prefix gives the beginning of its name, by which
 * remove_leftovers can find it.
 */
#include "platform/fs/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/fs/os_error.h"
#include "platform/log/log.h"

namespace zantel_lib::platform::fs {

namespace {

namespace stdfs = std::filesystem;

// A new file, never through a link planted at its name.
int open_new_private(const stdfs::path& file) {
  // O_EXCL turns a name already in use into EEXIST, which both callers test for. The mode is given
  // at creation, so there is no moment at which the file has wider permissions.
  return open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A new private file beside `file`, its name in `temporary`; -1 with errno when none can be made.
int open_temporary_beside(const stdfs::path& file, std::string& temporary) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  // The same folder means the same filesystem in the usual case, which rename needs. A bare file
  // name has an empty parent path and gives a name in the current folder.
  const std::string prefix = (file.parent_path() / temporary_prefix(file)).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = prefix;
    for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
    const int fd = open_new_private(temporary);
    // Only a name already taken is worth another try. Six letters out of 62 make about 57 billion
    // endings, so a second clash is rare; after 100 of them errno is still EEXIST for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// 0, or the errno of the write that failed.
int write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write may take fewer bytes than asked for, so the loop goes on with the rest.
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

Result<void> create_private_folders(const stdfs::path& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};  // at every start but the first
  stdfs::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // EEXIST stands for a file as well as a folder. A file in the middle of the path makes the
    // next mkdir fail; one at the end is caught by the check after the loop.
    if (mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return fail(std::strerror(errno));
  }
  if (stat(folder.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return fail(std::strerror(ENOTDIR));
  return {};
}

Result<void> create_private_file(const stdfs::path& file) {
  const int fd = open_new_private(file);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  if (errno == EEXIST) return {};
  return fail(std::strerror(errno));
}

Result<std::optional<stdfs::path>> replace_link(const stdfs::path& entry, EntryKind kind) {
  std::error_code error;
  if (!stdfs::is_symlink(stdfs::symlink_status(entry, error))) return std::nullopt;
  // Read before the unlink, since afterwards nothing tells where the link led.
  stdfs::path target = stdfs::read_symlink(entry, error);
  if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(os_error("cannot remove", entry, errno));
  if (kind == EntryKind::folder) {
    if (::mkdir(entry.c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(os_error("cannot create", entry, errno));
  } else if (auto made = create_private_file(entry); !made) {
    return fail(fmt::format("cannot create {}: {}", entry.string(), made.error().message()));
  }
  return target;
}

std::string temporary_prefix(const stdfs::path& file) {
  return file.filename().string() + ".tmp-";
}

Result<void> replace_private_file(const stdfs::path& file, std::string_view contents) {
  std::string temporary;
  const int fd = open_temporary_beside(file, temporary);
  if (fd < 0) return std::unexpected(os_error("cannot create a temporary file beside", file, errno));
  // The error number comes in as an argument because unlink may overwrite errno. For the same
  // reason the callers save errno before they close the descriptor.
  auto abandon = [&](std::string_view what, int error) {
    unlink(temporary.c_str());
    return std::unexpected(os_error(what, temporary, error));
  };
  if (const int error = write_all(fd, contents); error != 0) {
    close(fd);
    return abandon("cannot write", error);
  }
  // The contents must be on disk before the rename. In the other order a crash could leave the
  // final name on a file whose data was never written.
  if (fsync(fd) != 0) {
    const int error = errno;
    close(fd);
    return abandon("cannot sync", error);
  }
  if (close(fd) != 0) return abandon("cannot close", errno);
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return std::unexpected(os_error("cannot rename over", file, error));
  }
  // The rename lasts only once the folder's entry is on disk.
  const stdfs::path folder = file.parent_path().empty() ? stdfs::path(".") : file.parent_path();
  // A failure here is not reported: `file` already has its new contents by now.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

Result<std::optional<ModeChange>> make_private(const stdfs::path& path) {
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a FIFO from waiting for a
  // writer. The check and the change both go through this descriptor, so they concern the same
  // file even if the path is renamed meanwhile.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    return std::unexpected(os_error("cannot open", path, errno));
  }
  struct stat info {};
  Result<std::optional<ModeChange>> outcome = std::nullopt;
  if (fstat(fd, &info) != 0) {
    outcome = std::unexpected(os_error("cannot read the mode of", path, errno));
  } else if ((S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)) && (info.st_mode & 077) != 0) {
    // 07700 keeps the owner's bits and the set-id and sticky bits: 0644 becomes 0600 and 0755
    // becomes 0700. A mode of 0600 has nothing in 077 and does not get here.
    const ModeChange change{static_cast<unsigned>(info.st_mode & 07777),
                            static_cast<unsigned>(info.st_mode & 07700)};
    if (fchmod(fd, change.after) == 0) {
      outcome = change;
    } else {
      outcome = std::unexpected(os_error("cannot change the mode of", path, errno));
    }
  }
  close(fd);
  return outcome;
}

std::size_t remove_leftovers(const stdfs::path& folder, std::span<const std::string> prefixes) {
  std::size_t removed = 0;
  std::error_code ec;
  // A folder that cannot be opened or listed further ends the loop without an error; the count so
  // far is returned.
  for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (std::none_of(prefixes.begin(), prefixes.end(),
                     [&name](const std::string& prefix) { return name.starts_with(prefix); }))
      continue;
    std::error_code failed;
    // An entry that is already gone gives false without an error and is neither counted nor
    // logged. A folder that is not empty cannot be removed this way and is logged.
    if (stdfs::remove(it->path(), failed)) {
      ++removed;
    } else if (failed) {
      log::warn("zantel_lib::platform::fs", "cannot remove the leftover {}: {}", it->path().string(),
                failed.message());
    }
  }
  return removed;
}

std::size_t remove_leftovers(const stdfs::path& folder, std::string_view prefix) {
  const std::string one(prefix);
  return remove_leftovers(folder, std::span<const std::string>(&one, 1));
}

}  // namespace zantel_lib::platform::fs
