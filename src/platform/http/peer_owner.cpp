/*
 * Looks up the uid behind a TCP socket with one netlink query and one reply. socket_owner chooses
 * which address family to ask about, and ask_kernel builds the request and checks the reply; a
 * failed or unexpected exchange gives an empty result. Addresses stay in 16-byte form and are cut
 * to 4 bytes only for an IPv4 query.
 */
#include "platform/http/peer_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace zantel_lib::platform::http {

namespace {

constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool is_mapped(const SocketAddress& address) {
  return std::memcmp(address.ip.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0;
}

void put_address(__be32* out, const SocketAddress& address, int family) {
  if (family == AF_INET) {
    std::memcpy(out, address.ip.data() + 12, 4);
  } else {
    std::memcpy(out, address.ip.data(), 16);
  }
}

// One exact lookup (no dump): the kernel answers with the socket of those ends, or an error.
std::optional<unsigned> ask_kernel(int family, const SocketAddress& local, const SocketAddress& remote) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  // Bounds the wait for a reply to one second; after that recv fails and the owner stays empty.
  const timeval patience{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  struct {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.sdiag_family = static_cast<std::uint8_t>(family);
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = ~0u;
  request.body.id.idiag_sport = htons(local.port);
  request.body.id.idiag_dport = htons(remote.port);
  put_address(request.body.id.idiag_src, local, family);
  put_address(request.body.id.idiag_dst, remote, family);
  // No cookie is known for the socket, so it is matched by its addresses and ports alone.
  request.body.id.idiag_cookie[0] = request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<unsigned> owner;
  // Aligned because the reply is read in place as an nlmsghdr.
  alignas(nlmsghdr) char answer[4096];
  if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof request)) {
    const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    // The lengths are checked before the body is read: first that the message fits in the bytes
    // received, then that it holds a whole inet_diag_msg. An error reply has another type and is
    // passed over.
    if (got > 0 && NLMSG_OK(header, static_cast<unsigned>(got)) &&
        header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      // A socket in TIME_WAIT has no owner left (uid 0, inode 0); a listener is no peer.
      if (socket->idiag_inode != 0 && socket->idiag_state != TCP_LISTEN) owner = socket->idiag_uid;
    }
  }
  ::close(fd);
  return owner;
}

}  // namespace

SocketAddress ipv4_socket_address(std::array<std::uint8_t, 4> ip, std::uint16_t port) {
  SocketAddress address;
  std::memcpy(address.ip.data(), kMappedPrefix.data(), kMappedPrefix.size());
  std::memcpy(address.ip.data() + 12, ip.data(), 4);
  // The port stays in host order here; ask_kernel swaps it when it fills the request.
  address.port = port;
  return address;
}

std::optional<unsigned> socket_owner(const SocketAddress& local, const SocketAddress& remote) {
  // An IPv4 peer is an IPv4 socket, or an IPv6 one that connected to a mapped address.
  if (is_mapped(local) && is_mapped(remote)) {
    if (auto owner = ask_kernel(AF_INET, local, remote)) return owner;
  }
  // Reached by plain IPv6 ends, and by mapped ends whose IPv4 lookup found no owner.
  return ask_kernel(AF_INET6, local, remote);
}

}  // namespace zantel_lib::platform::http
