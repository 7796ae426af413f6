/*
 * Starts the running gtest case a second time in a child process whose home, XDG folders and
 * session bus are replaced, and records whether that child passed. The constructor prepares the
 * runtime folder and, if asked, a mute bus socket, then builds the command and environment, spawns
 * the child and waits for it. A marker variable in the environment tells the child what it is. A
 * test must branch on in_isolated_child() before it makes an IsolatedRun, or the child would start
 * a child of its own, and so on.
 */
#include "support/isolated_run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace zantel_lib::platform::secret::test_support {
namespace {

namespace fs = std::filesystem;

constexpr char kChildMarker[] = "ZANTEL_SECRET_TEST_CHILD";
constexpr char kKeyringScript[] = ZANTEL_SOURCE_DIR "/tests/platform/secret/with_private_keyring.sh";

// Variables the child must not inherit: its own folders and bus replace them, and gtest's own
// settings (output files, sharding) belong to the parent run.
bool replaced_in_child(std::string_view entry) {
  static constexpr std::string_view kNames[] = {"HOME",
                                                "XDG_DATA_HOME",
                                                "XDG_CONFIG_HOME",
                                                "XDG_CACHE_HOME",
                                                "XDG_STATE_HOME",
                                                "XDG_RUNTIME_DIR",
                                                "DBUS_SESSION_BUS_ADDRESS",
                                                "DISPLAY",
                                                "WAYLAND_DISPLAY",
                                                "GNOME_KEYRING_CONTROL",
                                                "SSH_AUTH_SOCK",
                                                kChildMarker};
  const std::string_view name = entry.substr(0, entry.find('='));
  // Listed names are compared whole, so HOME=/root is dropped while HOMEPAGE=x stays; GTEST_ is
  // matched as a prefix. An entry without '=' counts as a name in full.
  return name.starts_with("GTEST_") || std::ranges::find(kNames, name) != std::end(kNames);
}

std::vector<std::string> child_environment(const fs::path& home, Session session) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced_in_child(*entry)) env.emplace_back(*entry);
  }
  env.push_back(std::string(kChildMarker) + "=1");
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  env.push_back("XDG_STATE_HOME=" + (home / ".local/state").string());
  env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
  // A private_keyring child gets no address here: dbus-run-session starts the bus and sets the
  // variable for the command it runs.
  if (session == Session::no_bus) {
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "runtime/no-such-bus").string());
  } else if (session == Session::silent_bus) {
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "runtime/silent-bus").string());
  }
  return env;
}

std::vector<std::string> child_command(Session session) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The link is resolved here in the parent, because /proc/self names whichever process opens it,
  // which under dbus-run-session would be another program. The filter selects the current test
  // alone, as in --gtest_filter=Suite.Name.
  std::vector<std::string> self = {
      fs::read_symlink("/proc/self/exe").string(),
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  if (session != Session::private_keyring) return self;
  std::vector<std::string> command = {"dbus-run-session", "--", "sh", kKeyringScript};
  command.insert(command.end(), self.begin(), self.end());
  return command;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. The null pointer at
// the end marks where the array stops.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the command to its end; true when it exited with status 0.
bool run(std::vector<std::string> command, std::vector<std::string> env) {
  auto argv = c_strings(command);
  auto envp = c_strings(env);
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno, and looks up a bare name such
  // as dbus-run-session in PATH.
  if (const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()); rc != 0) {
    ADD_FAILURE() << "cannot start " << command[0] << ": " << std::strerror(rc);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return false;
    }
  }
  // A child killed by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A listening socket nobody accepts from: connections complete in the kernel's backlog and then hear
// nothing, as from a bus that hangs. -1 when it cannot be made.
int listen_silently(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.string().size() >= sizeof address.sun_path) return -1;
  // The length check above is strict so that the terminating NUL fits too: 107 characters at most
  // in Linux's 108-byte sun_path.
  std::strcpy(address.sun_path, path.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool in_isolated_child() {
  return std::getenv(kChildMarker) != nullptr;
}

IsolatedRun::IsolatedRun(Session session) {
  if (home_.path().empty()) return;
  const fs::path& home = home_.path();
  fs::create_directory(home / "runtime");
  // The XDG rules want this folder open to its owner alone, whatever the umask left.
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  // The socket must listen before the child starts and stay open until run() returns, or the child
  // would be refused instead of left waiting.
  const int silent = session == Session::silent_bus ? listen_silently(home / "runtime/silent-bus") : -1;
  if (session == Session::silent_bus && silent < 0) {
    ADD_FAILURE() << "cannot listen on the silent bus socket: " << std::strerror(errno);
    return;
  }
  succeeded_ = run(child_command(session), child_environment(home, session));
  if (silent >= 0) close(silent);
}

}  // namespace zantel_lib::platform::secret::test_support
