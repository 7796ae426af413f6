/*
 * Opens the path, checks the kind of file on the open descriptor and reads to the end in pieces of
 * 64 KiB. Since the check concerns the descriptor and not the path, the file that was checked is
 * the one that is read.
 */
#include "platform/fs/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/os_error.h"

namespace zantel_lib::platform::fs {

Result<std::string> read_file(const std::filesystem::path& path, Links links) {
  // Not blocking: opening a FIFO would otherwise wait for a writer.
  const int fd =
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0));
  if (fd < 0 && errno == ELOOP && links == Links::refuse)
    return fail(fmt::format("cannot open {}: it is a symbolic link", path.string()));
  if (fd < 0) return std::unexpected(os_error("cannot open", path, errno));
  std::string text;
  struct stat info {};
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    close(fd);
    return fail(fmt::format("cannot read {}: not a regular file", path.string()));
  } else {
    // The size is only a hint for the allocation. Reading goes on until read returns 0, so a file
    // that grows meanwhile, or reports size 0, is still read to its end.
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (error != 0) return std::unexpected(os_error("cannot read", path, error));
  return text;
}

}  // namespace zantel_lib::platform::fs
