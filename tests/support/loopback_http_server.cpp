/*
 * Serves canned or computed HTTP replies from one background thread and keeps a copy of each
 * request it has read. serve() waits on the listening socket and a wake pipe, and passes each
 * accepted connection to answer(), which reads the request, records it, calls the handler and
 * writes the reply. The mutex guards the recorded requests, which the test's thread reads; the
 * held connections belong to the server thread until it is joined. The destructor ends the thread
 * through the pipe before it closes any descriptor.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace zantel_test {

namespace {

// Port 0 lets the kernel pick a free port, which getsockname then reads back into `port`. The
// socket is bound but not yet listening; the caller decides that.
int bound_loopback_socket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("bind failed");
  port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, so a char above 127 must pass through unsigned
  // char first.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Reads more of the request into `data`; false when the peer closed or stayed silent for 30 s (a client
// on a loaded machine may pause for seconds).
bool read_more(int connection, std::string& data) {
  char buffer[4096];
  pollfd p{connection, POLLIN, 0};
  if (::poll(&p, 1, 30000) <= 0) return false;
  const ssize_t n = ::read(connection, buffer, sizeof buffer);
  if (n <= 0) return false;
  data.append(buffer, static_cast<std::size_t>(n));
  return true;
}

HttpRequest parse_head(const std::string& head) {
  HttpRequest request;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  std::istringstream first(line);
  first >> request.method >> request.target;
  while (std::getline(lines, line) && line != "\r") {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    // For an empty or all-blank value the search gives npos, and the erase then clears the whole
    // string.
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end the
    // test program. One send may take part of the text, hence the loop.
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Requests to this server must not go through a proxy the machine may have configured.
void bypass_proxies_for_loopback() {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* old = std::getenv(name);
    std::string value = old && *old ? std::string(old) + ",127.0.0.1" : "127.0.0.1";
    ::setenv(name, value.c_str(), 1);
  }
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (lower(key) == lower(std::string(name))) return value;
  return {};
}

LoopbackHttpServer::LoopbackHttpServer(std::function<HttpReply(const HttpRequest&)> handler)
    : handler_(std::move(handler)) {
  // The static runs this once per process, so the address is not appended again by each new
  // server.
  static const bool bypassed = (bypass_proxies_for_loopback(), true);
  (void)bypassed;
  listener_ = bound_loopback_socket(port_);
  if (::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("listen failed");
  // The thread starts last because it uses the listener and the pipe at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply)
    : LoopbackHttpServer([reply](const HttpRequest&) { return reply; }) {}

LoopbackHttpServer::~LoopbackHttpServer() {
  (void)!::write(wake_[1], "x", 1);
  // A connection being answered is finished first, since the pipe is looked at between
  // connections. The descriptors and held_ may be touched only after this join.
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string LoopbackHttpServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return read_.wait_for(lock, std::chrono::minutes(1), [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The wake pipe is checked before the listener, so shutdown wins over a waiting client.
    if (fds[1].revents) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) answer(connection);
  }
}

void LoopbackHttpServer::answer(int connection) {
  std::string data;
  std::size_t head_end = std::string::npos;
  // The search covers all the data each time, so a blank line split across two reads is still
  // found.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more(connection, data)) {
      ::close(connection);
      return;
    }
  }
  HttpRequest request = parse_head(data.substr(0, head_end + 4));
  // The body is read whole, so that closing never resets a connection the client still writes on.
  const std::string length = request.header("content-length");
  const std::size_t expected = length.empty() ? 0 : std::stoul(length);
  // Body bytes may have come with the head: with Content-Length 10 and 4 bytes here, 6 are still
  // to be read.
  request.body = data.substr(head_end + 4);
  // Clients that send this header hold the body back until they get the interim answer.
  if (lower(request.header("expect")) == "100-continue")
    write_all(connection, "HTTP/1.1 100 Continue\r\n\r\n");
  while (request.body.size() < expected && read_more(connection, request.body)) {
  }
  {
    // The request is recorded before the handler runs, and the lock is released by then, so a
    // handler may call requests() itself.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  read_.notify_all();
  const HttpReply reply = handler_(request);
  // Raw bytes go out before the choice between holding and closing, so a cut answer can either
  // hang or end.
  if (!reply.raw.empty()) write_all(connection, reply.raw);
  if (reply.never_answer) {
    held_.push_back(connection);
    return;
  }
  if (!reply.raw.empty()) {
    ::close(connection);
    return;
  }
  write_all(connection, "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                            "\r\nContent-Type: " + reply.content_type + "\r\nContent-Length: " +
                            std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
  ::close(connection);
}

std::uint16_t closed_loopback_port() {
  std::uint16_t port = 0;
  ::close(bound_loopback_socket(port));
  return port;
}

}  // namespace zantel_test
