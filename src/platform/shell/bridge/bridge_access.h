// Who may talk to the web bridge: requests for this bridge's own loopback host and port, from its
// own page (a present Origin must be the bridge's), and for /ipc the bridge's token. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::platform::shell {

struct RequestHead {
  bool ipc = false;  // the path is /ipc or lies below it
  std::string_view host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> token;  // the X-Zantel-Token header, or for /ipc/events ?token=
};

struct Refusal {
  unsigned status;  // 401 no token, 403 otherwise
  std::string reason;
};

// "127.0.0.1:<port>", "localhost:<port>" or "[::1]:<port>".
bool is_own_host(std::string_view host, std::uint16_t port);

std::optional<Refusal> check_access(const RequestHead& request, std::uint16_t port, std::string_view token);

// One server-sent event: "event: <name>", a "data: " line per line of `data`, then a blank line.
std::string event_stream_frame(std::string_view event, std::string_view data);

}  // namespace zantel_lib::platform::shell
