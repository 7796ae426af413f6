// Who owns the far end of a loopback connection: the uid of the peer's socket, asked of the kernel's
// socket diagnostics by the connection's exact ends, so a server can serve its own user alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zantel_lib::platform::http {

// An address in IPv6 form, an IPv4 address mapped (::ffff:a.b.c.d), with its port.
struct SocketAddress {
  std::array<std::uint8_t, 16> ip{};
  std::uint16_t port = 0;
};

SocketAddress ipv4_socket_address(std::array<std::uint8_t, 4> ip, std::uint16_t port);

// The uid of the live TCP socket bound to `local` and connected to `remote`; nothing when there is
// none (a closed socket keeps no owner) or the kernel cannot be asked.
std::optional<unsigned> socket_owner(const SocketAddress& local, const SocketAddress& remote);

}  // namespace zantel_lib::platform::http
