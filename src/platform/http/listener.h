// A socket listening on 127.0.0.1, bound before any server takes it: a program can give out its
// address first and serve later, and a client that connects meanwhile waits in the backlog.
#pragma once

#include <cstdint>

#include "platform/error/error.h"

namespace zantel_lib::platform::http {

class Listener {
 public:
  // Binds 127.0.0.1:<port> (0: a free port chosen by the system) on the caller's thread, with address
  // reuse on (a start right after a stop binds past TIME_WAIT) and port reuse never (no second
  // listener shares the port). Fails with "Failed to bind 127.0.0.1:{port}: {system text}".
  static Result<Listener> bind_loopback(std::uint16_t port);

  Listener(Listener&& other) noexcept;
  Listener& operator=(Listener&& other) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener();  // closes the socket unless a server took it

  std::uint16_t port() const { return port_; }
  // The socket, now the caller's to close.
  int release();

 private:
  Listener(int socket, std::uint16_t port) : socket_(socket), port_(port) {}
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace zantel_lib::platform::http
