// A small blocking HTTP client for the shell's tests: one request per connection, and a reader of
// server-sent events. Reads give up after a few seconds so a broken server fails a test, not hangs it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zantel_lib::platform::shell::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
  unsigned status = 0;
  std::string content_type;
  std::string body;
  Headers headers;
  // The first header of that name (exact spelling), or empty.
  std::string header(std::string_view name) const;
};

// Sends one request to 127.0.0.1:<port>. Host is "127.0.0.1:<port>" unless `headers` names one.
HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers = {}, std::string_view body = "");

struct Event {
  std::string name;
  std::string data;
};

// A plain TCP connection to 127.0.0.1:<port>, for requests no client library would send.
class RawConnection {
 public:
  // `receive_buffer` > 0 fixes the socket's receive buffer (in bytes) instead of letting it grow.
  explicit RawConnection(std::uint16_t port, int receive_buffer = 0);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return fd_ >= 0; }
  // Sends all of `bytes`; false once the server closed its side.
  bool send(std::string_view bytes);
  // Sends the end of the stream; the answers may still be read.
  void end_sending();
  // Whether an answer arrived within `milliseconds`.
  bool readable(int milliseconds) const;
  // The status of the answer, or 0 when the connection ended (or stayed silent for 60 s) without one.
  unsigned read_status();
  // One whole answer as it came, its head and the body its Content-Length gives; what came before the
  // connection ended (or stayed silent for 60 s) otherwise. Bytes past it are kept for the next one.
  std::string read_answer();
  // Up to `most` (at most 64 KiB) of the bytes that arrived, waiting for the first; 0 once the
  // connection ended (or stayed silent for 60 s).
  std::size_t read_some(std::size_t most);

 private:
  int fd_ = -1;
  std::string pending_;  // read past the last whole answer
};

// Sends `head`, then up to `body_bytes` of body in 1 MiB writes while watching for an answer; returns
// the answer's status, or 0 when none came.
unsigned send_until_answered(std::uint16_t port, std::string_view head, std::size_t body_bytes);

// The resident memory of this process, in bytes.
std::size_t resident_bytes();

class EventStreamClient {
 public:
  // Opens GET <target>; returns once the response head and the opening comment have arrived.
  EventStreamClient(std::uint16_t port, std::string_view target);
  ~EventStreamClient();
  unsigned status() const { return status_; }
  // The next event, or nothing when the stream ended.
  std::optional<Event> next();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  unsigned status_ = 0;
};

}  // namespace zantel_lib::platform::shell::testing
