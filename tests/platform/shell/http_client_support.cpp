/*
 * A small blocking HTTP client for tests that talk to a server on this machine. http_request sends
 * one request on its own connection and returns the whole reply. EventStreamClient keeps its
 * connection open instead: the constructor sends the request and reads the head, and each next()
 * then takes one event block from the stream, with bytes that arrived early held in a shared
 * buffer between the reads.
 */
#include "http_client_support.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

namespace zantel_lib::platform::shell::testing {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Uses the overload without an error code, so a port nobody listens on ends in an exception.
void connect(tcp::socket& socket, std::uint16_t port) {
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  const timeval limit{10, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

}  // namespace

HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers, std::string_view body) {
  asio::io_context io;
  tcp::socket socket(io);
  connect(socket, port);
  http::request<http::string_body> request(http::string_to_verb(method), target, 11);
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = std::string(body);
  // Works out the length header from the body, so it has to come after the body is set and before
  // the write.
  request.prepare_payload();
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 64 MiB; a larger body makes the read throw instead of returning a cut reply.
  parser.body_limit(64u << 20);
  parser.skip(request.method() == http::verb::head);  // a HEAD answer announces a body it does not send
  http::read(socket, buffer, parser);
  // The reply is complete by now, so it does not matter if the server has already closed its side.
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  const auto& response = parser.get();
  return {static_cast<unsigned>(response.result_int()), std::string(response[http::field::content_type]),
          response.body()};
}

struct EventStreamClient::Connection {
  asio::io_context io;
  tcp::socket socket{io};
  std::string buffer;

  // The text up to the next blank line ("\n\n"), or nothing when the connection ended first.
  std::optional<std::string> read_block(std::string_view separator) {
    beast::error_code error;
    // n counts up to the end of the separator, but the buffer may already hold more. With "a\n\nb"
    // n is 3: the block is "a", and "b" stays for the next call.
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
  // "HTTP/1.1 200" is the shortest usable head: nine characters up to the code, then its three
  // digits. Anything shorter leaves status_ untouched.
  if (!head || head->size() < 12) return;
  status_ = static_cast<unsigned>(std::stoul(head->substr(9, 3)));
  // Swallows the server's greeting block, so the first next() returns a real event.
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
    // The last line has no line break, so find gives npos and min cuts it to the block's size;
    // start then passes the size and the loop ends.
    const std::size_t end = std::min(block->find('\n', start), block->size());
    const std::string_view line = std::string_view(*block).substr(start, end - start);
    if (line.starts_with("event: ")) event.name = line.substr(7);
    if (line.starts_with("data: ")) event.data += line.substr(6);
    start = end + 1;
  }
  return event;
}

}  // namespace zantel_lib::platform::shell::testing
