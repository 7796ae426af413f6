// Who owns the far end of a loopback connection: the uid of the peer's socket in the kernel's socket
// tables (/proc/net/tcp, /proc/net/tcp6), so a server can serve its own user alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zantel_lib::platform::http {

// An address as the socket tables write it: IPv6 form, an IPv4 address mapped (::ffff:a.b.c.d).
struct SocketAddress {
  std::array<std::uint8_t, 16> ip{};
  std::uint16_t port = 0;
  bool operator==(const SocketAddress&) const = default;
};

SocketAddress ipv4_socket_address(std::array<std::uint8_t, 4> ip, std::uint16_t port);

// The uid of the socket bound to `local` and connected to `remote` in `table` (the text of
// /proc/net/tcp or tcp6); nothing when no live socket matches (a closed one keeps no owner).
std::optional<unsigned> socket_owner_in_table(std::string_view table, const SocketAddress& local,
                                              const SocketAddress& remote);

// The same, looked up in this machine's tables.
std::optional<unsigned> socket_owner(const SocketAddress& local, const SocketAddress& remote);

}  // namespace zantel_lib::platform::http
