#include "support/http_client.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cctype>
#include <fstream>
#include <utility>

namespace zantel_lib::platform::shell::testing {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

void connect(tcp::socket& socket, std::uint16_t port) {
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  const timeval limit{60, 0};  // generous: a loaded machine may pause a server for seconds
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

}  // namespace

HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers, std::string_view body) {
  http::request<http::string_body> request(http::string_to_verb(method), target, 11);
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  // Replaces a field of the same name, so a caller can override Host, and of a repeated name the
  // last value wins.
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = std::string(body);
  // Must follow the body assignment, because Content-Length is derived from the body's size.
  request.prepare_payload();
  // Connected only once the request is ready: copying a large body on a loaded machine can take longer
  // than a server waits for a head.
  asio::io_context io;
  tcp::socket socket(io);
  connect(socket, port);
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 64 MiB; a longer answer makes the read throw.
  parser.body_limit(64u << 20);
  parser.skip(request.method() == http::verb::head);  // a HEAD answer announces a body it does not send
  http::read(socket, buffer, parser);
  // The whole reply is already in the parser, so a peer that closed first does no harm here.
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  const auto& response = parser.get();
  HttpReply reply{static_cast<unsigned>(response.result_int()),
                  std::string(response[http::field::content_type]),
                  response.body(),
                  {}};
  for (const auto& field : response) reply.headers.emplace_back(field.name_string(), field.value());
  return reply;
}

// The match is case-sensitive and the first of several equal names wins. An absent header and an
// empty one both give an empty string.
std::string HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

RawConnection::RawConnection(std::uint16_t port, int receive_buffer)
    : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  // Set before connecting, since TCP settles its window scaling during the handshake. Zero or less
  // keeps the system's default.
  if (fd_ >= 0 && receive_buffer > 0)
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const timeval limit{60, 0};  // generous: a loaded machine may pause a server for seconds
  if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops because the kernel may accept only part of the bytes. MSG_NOSIGNAL turns a write to a
// closed peer into a false return instead of a SIGPIPE that would end the process.
bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void RawConnection::end_sending() {
  ::shutdown(fd_, SHUT_WR);
}

// Also true when the peer has closed or reset the connection, so it does not promise data.
bool RawConnection::readable(int milliseconds) const {
  pollfd watched{fd_, POLLIN, 0};
  return ::poll(&watched, 1, milliseconds) > 0;
}

// Returns 0 when the connection ends before a full first line. Whatever arrived after the status
// line is dropped, not put in pending_, so a later read_answer would not see it.
unsigned RawConnection::read_status() {
  std::string head;
  char chunk[512];
  while (head.find("\r\n") == std::string::npos) {
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return 0;
    head.append(chunk, static_cast<std::size_t>(got));
  }
  return head.starts_with("HTTP/1.1 ") && head.size() >= 12
             ? static_cast<unsigned>(std::stoul(head.substr(9, 3)))
             : 0;
}

// Returns one head with its body and leaves the start of a following answer in pending_. If the
// connection ends or times out first, it returns the incomplete bytes and empties pending_.
std::string RawConnection::read_answer() {
  std::string& got = pending_;
  char chunk[64 * 1024];
  for (;;) {
    const auto head_end = got.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::string head = got.substr(0, head_end + 2);
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
      const auto at = head.find("\r\ncontent-length:");
      // With the blank line found at 60 and a length of 5, whole is 60 + 4 + 5 = 69. Without the
      // header the answer is taken to end with its head.
      const std::size_t whole =
          head_end + 4 + (at == std::string::npos ? 0 : std::stoul(head.substr(at + 17)));
      if (got.size() >= whole) {
        std::string answer = got.substr(0, whole);
        got.erase(0, whole);
        return answer;
      }
    }
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return std::exchange(got, std::string());
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

// Makes a single recv, discards the bytes and returns their count; 0 stands for end, error or
// timeout alike.
std::size_t RawConnection::read_some(std::size_t most) {
  char chunk[64 * 1024];
  const ssize_t got = ::recv(fd_, chunk, std::min(most, sizeof chunk), 0);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

unsigned send_until_answered(std::uint16_t port, std::string_view head, std::size_t body_bytes) {
  RawConnection connection(port);
  if (!connection.send(head)) return 0;
  const std::string chunk(1u << 20, 'x');
  // Looks for an answer before each 1 MiB piece. A body of 2.5 MiB goes out as 1, 1 and 0.5. A
  // failed send only leaves the loop, as the server may have answered before closing.
  for (std::size_t sent = 0; sent < body_bytes && !connection.readable(0); sent += chunk.size()) {
    if (!connection.send(std::string_view(chunk).substr(0, std::min(chunk.size(), body_bytes - sent)))) break;
  }
  return connection.read_status();
}

// The second number in statm counts this process's resident pages: 2560 pages of 4096 bytes give
// 10 MiB. An unreadable file gives 0.
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct EventStreamClient::Connection {
  asio::io_context io;
  // Declared after io, which it is built on and must not outlive.
  tcp::socket socket{io};
  std::string buffer;

  // The text up to the next blank line ("\n\n"), or nothing when the connection ended first.
  std::optional<std::string> read_block(std::string_view separator) {
    beast::error_code error;
    // May read past the separator; n counts up to and including it. From "data: a\n\ndata", n is
    // 9, the block is "data: a" and "data" stays for the next call.
    const std::size_t n = asio::read_until(socket, asio::dynamic_buffer(buffer), separator, error);
    if (error && n == 0) return std::nullopt;
    std::string block = buffer.substr(0, n - separator.size());
    buffer.erase(0, n);
    return block;
  }
};

EventStreamClient::EventStreamClient(std::uint16_t port, std::string_view target)
    : connection_(std::make_unique<Connection>()) {
  connect(connection_->socket, port);
  const std::string request = "GET " + std::string(target) +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nAccept: text/event-stream\r\n\r\n";
  asio::write(connection_->socket, asio::buffer(request));
  const auto head = connection_->read_block("\r\n\r\n");
  if (!head || head->size() < 12) return;
  status_ = static_cast<unsigned>(std::stoul(head->substr(9, 3)));
  // Waits for the server's first block and discards it, so next() starts with the one after.
  if (status_ == 200) connection_->read_block("\n\n");  // ": connected"
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
EventStreamClient::~EventStreamClient() = default;

std::optional<Event> EventStreamClient::next() {
  const auto block = connection_->read_block("\n\n");
  if (!block) return std::nullopt;
  Event event;
  std::size_t start = 0;
  while (start <= block->size()) {
    // The last line has no newline, so find gives npos and min caps it at the size; start then
    // passes the size and ends the loop.
    const std::size_t end = std::min(block->find('\n', start), block->size());
    const std::string_view line = std::string_view(*block).substr(start, end - start);
    if (line.starts_with("event: ")) event.name = line.substr(7);
    if (line.starts_with("data: ")) event.data += line.substr(6);
    start = end + 1;
  }
  return event;
}

}  // namespace zantel_lib::platform::shell::testing
