/*
 * Decides from a request's head whether the bridge answers it, and frames events for the event
 * stream. check_access tests the host, then the origin, then, for ipc requests alone, the token;
 * the first failing test picks the refusal, and nullopt admits the request. No state is kept
 * between calls.
 */
#include "platform/shell/bridge/bridge_access.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

namespace {

// Takes the same time for every `provided` of the right length, so the token cannot be guessed
// byte by byte from response times.
bool tokens_equal(std::string_view provided, std::string_view expected) {
  if (provided.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A bit once set stays set, so the result is zero only if all bytes matched.
    difference |= static_cast<unsigned char>(provided[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

// Compared in place: every request of the page passes here.
bool is_own_host(std::string_view host, std::uint16_t port) {
  // The last colon is the split, as "[::1]:8080" has colons in its name too.
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos) return false;
  // A 16-bit port has at most five digits, so to_chars cannot run out of room; it writes no
  // terminator, hence the explicit length below.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
  if (host.substr(colon + 1) != std::string_view(digits, static_cast<std::size_t>(end - digits)))
    return false;
  const std::string_view name = host.substr(0, colon);
  return text::equals_ignoring_case(name, "127.0.0.1") || text::equals_ignoring_case(name, "localhost") ||
         text::equals_ignoring_case(name, "[::1]");
}

std::optional<Refusal> check_access(const RequestHead& request, std::uint16_t port, std::string_view token) {
  if (!is_own_host(request.host, port)) return Refusal{403, "this bridge answers only its own loopback host"};
  constexpr std::string_view kScheme = "http://";
  if (request.origin && !(text::starts_with_ignoring_case(*request.origin, kScheme) &&
                          text::equals_ignoring_case(request.origin->substr(kScheme.size()), request.host))) {
    return Refusal{403, "requests from other origins are refused"};
  }
  if (!request.ipc) return std::nullopt;
  if (!request.token || request.token->empty()) return Refusal{401, "the bridge token is missing"};
  if (!tokens_equal(*request.token, token)) return Refusal{403, "the bridge token is wrong"};
  return std::nullopt;
}

std::string event_stream_frame(std::string_view event, std::string_view data) {
  std::string frame = fmt::format("event: {}\n", event);
  // "a\n" gives "data: a" and an empty data line; empty data still gives one line.
  for (;;) {
    const std::size_t newline = data.find('\n');
    frame += fmt::format("data: {}\n", data.substr(0, newline));
    if (newline == std::string_view::npos) break;
    data.remove_prefix(newline + 1);
  }
  frame += '\n';
  return frame;
}

}  // namespace zantel_lib::platform::shell
