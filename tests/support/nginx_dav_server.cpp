/*
 * Runs a real nginx for the lifetime of an object, with everything it reads or writes kept under
 * one temporary prefix. The constructor lays out the folders, writes the password file and
 * configuration, spawns the process and polls its port until it answers. A failed start is
 * reported to gtest and leaves pid_ at -1, which running() and the destructor go by. Tests then
 * look at the served folder or at the access log to see what a client did.
 */
#include "support/nginx_dav_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/loopback_http_server.h"

extern char** environ;

namespace zantel_test {

namespace {

namespace fs = std::filesystem;

// One process that never changes its user, so the DAV folder is written as whoever runs the tests.
constexpr char kConfig[] = R"(daemon off;
master_process off;
worker_processes 1;
pid {prefix}/nginx.pid;
error_log {prefix}/logs/error.log;
events {{ worker_connections 32; }}
http {{
  log_format request_lines '$request $status';
  access_log {prefix}/logs/access.log request_lines;
  client_body_temp_path {prefix}/tmp/body;
  proxy_temp_path {prefix}/tmp/proxy;
  fastcgi_temp_path {prefix}/tmp/fastcgi;
  uwsgi_temp_path {prefix}/tmp/uwsgi;
  scgi_temp_path {prefix}/tmp/scgi;
  client_max_body_size 0;
  server {{
    listen 127.0.0.1:{port};
    location /dav/ {{
      root {prefix}/www;
      dav_methods PUT;
      create_full_put_path on;
      auth_basic "zantel test";
      auth_basic_user_file {prefix}/htpasswd;
    }}
  }}
}}
)";

// Tries a full connection and drops it at once; on loopback a port without a listener refuses
// immediately.
bool accepts_connections(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

NginxDav::NginxDav(const std::string& user, const std::string& password) {
  const fs::path prefix = prefix_.path();
  // These must exist before nginx starts. Its root directive appends the URI, so /dav/a.db lies at
  // www/dav/a.db under the prefix.
  for (const char* folder : {"www/dav", "logs", "tmp"}) fs::create_directories(prefix / folder);
  // {PLAIN} is the scheme by which nginx accepts an unhashed password. The temporary stream closes
  // at the end of the statement, so the file is complete before nginx reads it.
  std::ofstream(prefix / "htpasswd") << user << ":{PLAIN}" << password << "\n";
  port_ = closed_loopback_port();
  // fmt fills in {prefix} and {port} and turns each doubled brace of the template into a single
  // one.
  std::ofstream(prefix / "nginx.conf")
      << fmt::format(kConfig, fmt::arg("prefix", prefix.string()), fmt::arg("port", port_));

  std::string program = "nginx";
  std::string prefix_flag = "-p", prefix_arg = prefix.string() + "/";
  std::string config_flag = "-c", config_arg = (prefix / "nginx.conf").string();
  // The -e option names the log for errors that come before the configuration is read.
  std::string log_flag = "-e", log_arg = (prefix / "logs/error.log").string();
  // argv takes mutable char pointers, so the arguments live in named strings that last until the
  // spawn.
  char* argv[] = {program.data(),    prefix_flag.data(), prefix_arg.data(), config_flag.data(),
                  config_arg.data(), log_flag.data(),    log_arg.data(),    nullptr};
  // Debian keeps nginx in /usr/sbin, which a plain user's PATH may lack.
  std::string full = "/usr/sbin/nginx";
  // Its own output goes nowhere: a test run that dies must not leave it holding the runner's pipes.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  const int spawned = posix_spawn(&pid_, full.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // The pid is unspecified after a failed spawn, so it is put back to the value that means not
    // running.
    pid_ = -1;
    ADD_FAILURE() << "cannot start nginx";
    return;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a busy machine starts it late
  while (!accepts_connections(port_)) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while nginx runs and its pid once it has exited, so a refused
    // configuration ends the wait at once.
    if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "nginx did not start: " << read_file(prefix / "logs/error.log");
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

NginxDav::~NginxDav() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Waiting here reaps the process and makes sure it is gone before prefix_, destroyed after this
  // body, removes its folders.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string NginxDav::collection_url() const {
  return fmt::format("http://127.0.0.1:{}/dav", port_);
}

std::vector<std::string> NginxDav::requests() const {
  std::istringstream log(read_file(prefix_.path() / "logs/access.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

}  // namespace zantel_test
