// The trivial HTTP server the web bridge's answer to a trivial command is measured against, and the
// kept-alive client that drives both sides: plain sockets, one connection at a time, one read and one
// write per request, the fixed answer written whole.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plain_http {

// zantel's status line and headers for a command's answer, around `body`.
inline std::string json_answer(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n"
         "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The value of Content-Length in the head [head, head + size), 0 when there is none.
inline std::size_t content_length(const char* head, std::size_t size) {
  static constexpr std::string_view kName = "\r\ncontent-length:";
  for (std::size_t i = 0; i + kName.size() <= size; ++i) {
    if (head[i] == '\r' && strncasecmp(head + i, kName.data(), kName.size()) == 0)
      return std::strtoul(head + i + kName.size(), nullptr, 10);
  }
  return 0;
}

// The length of the first whole message (head and the body its length gives) in [data, data + size),
// 0 while it is incomplete; `head_size` gets the head's length with its blank line.
inline std::size_t message_size(const char* data, std::size_t size, std::size_t* head_size = nullptr) {
  const void* end = memmem(data, size, "\r\n\r\n", 4);
  if (end == nullptr) return 0;
  const std::size_t head = static_cast<const char*>(end) - data + 4;
  if (head_size) *head_size = head;
  const std::size_t whole = head + content_length(data, head);
  return whole <= size ? whole : 0;
}

class Buffer {
 public:
  // Reads from `fd` until a whole message is held; false at the end of the stream or an error.
  bool read_message(int fd) {
    drop_front();
    while ((size_ = message_size(data_ + start_, end_ - start_, &head_)) == 0) {
      if (end_ == sizeof data_) {
        if (start_ == 0) return false;  // no message this large here
        std::memmove(data_, data_ + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
      }
      const ssize_t n = ::read(fd, data_ + end_, sizeof data_ - end_);
      if (n <= 0) return false;
      end_ += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::string_view body() const { return {data_ + start_ + head_, size_ - head_}; }
  std::string_view head() const { return {data_ + start_, head_}; }

 private:
  void drop_front() {
    start_ += size_;
    size_ = 0;
    if (start_ == end_) start_ = end_ = 0;
  }
  char data_[65536];
  std::size_t start_ = 0, end_ = 0, size_ = 0, head_ = 0;
};

inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

inline void no_delay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Answers every request of each connection in turn with `answer` (a whole HTTP message), until the
// listener is shut down.
inline void serve(int listener, const std::string& answer) {
  Buffer buffer;
  for (;;) {
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    no_delay(peer);
    while (buffer.read_message(peer) && write_all(peer, answer)) {
    }
    ::close(peer);
    buffer = Buffer();
  }
}

// A listener on 127.0.0.1 at `port` (0: any); its port in `bound`.
inline int listen_loopback(std::uint16_t port, std::uint16_t* bound) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(listener);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return listener;
}

// One kept-alive connection to 127.0.0.1:port.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect to port " + std::to_string(port));
    no_delay(fd_);
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends one request and reads its answer whole; the answer's body, valid until the next call.
  std::string_view call(std::string_view request) {
    if (!write_all(fd_, request) || !buffer_.read_message(fd_))
      throw std::runtime_error("the connection ended before an answer");
    if (!buffer_.head().starts_with("HTTP/1.1 200 "))
      throw std::runtime_error("answer: " + std::string(buffer_.head()));
    return buffer_.body();
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  Buffer buffer_;
};

// A command's request as the page sends it, with an empty arguments object.
inline std::string command_request(std::string_view command, std::uint16_t port, std::string_view token) {
  return "POST /ipc/" + std::string(command) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nX-Zantel-Token: " + std::string(token) +
         "\r\nContent-Length: 2\r\n\r\n{}";
}

}  // namespace plain_http
