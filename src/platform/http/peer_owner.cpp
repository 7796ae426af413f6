#include "platform/http/peer_owner.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace zantel_lib::platform::http {

namespace {

constexpr std::array<const char*, 2> kTables = {"/proc/net/tcp", "/proc/net/tcp6"};
constexpr std::size_t kUidField = 7;
constexpr std::size_t kInodeField = 9;

template <class Number>
std::optional<Number> parse_number(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "0100007F:1F90" or 32 hex digits and a port: each group of eight digits is one 32-bit word of the
// address as it lies in memory, written as a host-order number.
std::optional<SocketAddress> parse_address(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view ip = text.substr(0, colon);
  if (ip.size() != 8 && ip.size() != 32) return std::nullopt;
  const auto port = parse_number<std::uint16_t>(text.substr(colon + 1), 16);
  if (!port) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  const std::size_t words = ip.size() / 8;
  std::uint8_t* out = words == 1 ? bytes.data() + 12 : bytes.data();
  for (std::size_t i = 0; i < words; ++i) {
    const auto word = parse_number<std::uint32_t>(ip.substr(i * 8, 8), 16);
    if (!word) return std::nullopt;
    std::memcpy(out + i * 4, &*word, 4);
  }
  if (words == 1) bytes[10] = bytes[11] = 0xff;
  return SocketAddress{bytes, *port};
}

}  // namespace

SocketAddress ipv4_socket_address(std::array<std::uint8_t, 4> ip, std::uint16_t port) {
  SocketAddress address;
  address.ip[10] = address.ip[11] = 0xff;
  std::memcpy(address.ip.data() + 12, ip.data(), 4);
  address.port = port;
  return address;
}

std::optional<unsigned> socket_owner_in_table(std::string_view table, const SocketAddress& local,
                                              const SocketAddress& remote) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::array<std::string, kInodeField + 1> field;
    for (auto& one : field) fields >> one;
    if (parse_address(field[1]) != local || parse_address(field[2]) != remote) continue;
    // A socket in TIME_WAIT has no owner left: the kernel writes uid 0 and inode 0 for it.
    const auto inode = parse_number<unsigned long>(field[kInodeField], 10);
    if (!inode || *inode == 0) continue;
    return parse_number<unsigned>(field[kUidField], 10);
  }
  return std::nullopt;
}

std::optional<unsigned> socket_owner(const SocketAddress& local, const SocketAddress& remote) {
  for (const char* path : kTables) {
    std::ifstream file(path);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    if (auto owner = socket_owner_in_table(text.str(), local, remote)) return owner;
  }
  return std::nullopt;
}

}  // namespace zantel_lib::platform::http
