/*
 * Opens a loopback TCP socket that is already listening and passes its descriptor from one owner
 * to the next. A descriptor of -1 marks an object that owns nothing: a move or release() leaves
 * that value behind, and the destructor then closes nothing.
 */
#include "platform/http/listener.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zantel_lib::platform::http {

Result<Listener> Listener::bind_loopback(std::uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const int on = 1;
  // The chain stops at the first call that fails, so errno still belongs to that call. getsockname
  // overwrites the requested address with the bound one, which turns port 0 into the real port.
  const bool listening = socket >= 0 && ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                         ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                         ::listen(socket, SOMAXCONN) == 0 &&
                         ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  if (!listening) {
    // Kept before close(), which may change errno.
    const int error = errno;
    if (socket >= 0) ::close(socket);
    return fail(fmt::format("Failed to bind 127.0.0.1:{}: {}", port, std::strerror(error)));
  }
  return Listener(socket, ntohs(address.sin_port));
}

Listener::Listener(Listener&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), port_(other.port_) {}

Listener& Listener::operator=(Listener&& other) noexcept {
  // A self-move would otherwise close the socket it is meant to keep.
  if (this != &other) {
    if (socket_ >= 0) ::close(socket_);
    socket_ = std::exchange(other.socket_, -1);
    port_ = other.port_;
  }
  return *this;
}

Listener::~Listener() {
  if (socket_ >= 0) ::close(socket_);
}

int Listener::release() {
  return std::exchange(socket_, -1);
}

}  // namespace zantel_lib::platform::http
