// A blocking HTTP client (libcurl underneath): TLS verified against the system's CA store, proxies from
// the usual environment variables (https_proxy, http_proxy, no_proxy), time-outs from ClientOptions.
// Each call makes its own transfer, so a client may be shared between threads; a call blocks its thread,
// so keep it off the async runtime's workers (run it through spawn_blocking there).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"

namespace zantel_lib::platform::http {

struct Header {
  std::string name;
  std::string value;
};

struct Response {
  long status = 0;
  std::string body;

  bool success() const { return status >= 200 && status <= 299; }
};

struct ClientOptions {
  // The whole request, from connecting to the body's end; zero sets no such limit.
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // Reaching the server (name, connection, TLS); zero keeps the library's own limit.
  std::chrono::milliseconds connect_timeout{0};
  // A transfer moving fewer than `low_speed_bytes` a second for this long ends as timed out; zero: never.
  std::chrono::seconds low_speed_window{0};
  long low_speed_bytes = 1;
  // A longer body kept in memory fails the request rather than filling memory; bodies given to a
  // BodyReader have no cap.
  std::size_t max_body_bytes = 16 * 1024 * 1024;
};

enum class Method { get, head, put };

// RFC 7617 credentials, sent with the first request ("user:" when there is no password) and to
// redirect targets only on the same scheme, host and port.
struct BasicCredentials {
  std::string_view username;
  std::optional<std::string_view> password;
};

struct Request {
  Method method = Method::get;
  std::string_view url;
  std::vector<Header> headers;
  std::optional<BasicCredentials> credentials;
  std::string_view body;  // the body of a PUT
};

// Takes the body of the final answer as it arrives.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // The final answer's head has arrived; false leaves its body unread.
  virtual bool accept(long status) = 0;
  // The next piece of an accepted body; false ends the transfer (a body error).
  virtual bool write(std::string_view piece) = 0;
};

// What an answered request brought: the final status, the final answer's header fields and, when the
// head arrived but the body did not come whole (cut off, stalled, refused by the reader), why.
struct Transfer {
  long status = 0;
  std::optional<Error> body_error;
  std::vector<Header> headers;  // values without the blanks around them

  bool success() const { return status >= 200 && status <= 299; }
  // The value of the first field named `name` (in any case), or none.
  std::optional<std::string> header(std::string_view name) const;
};

class BlockingClient {
 public:
  explicit BlockingClient(ClientOptions options = {}) : options_(options) {}

  // GET of an http or https URL with compressed answers accepted, the body kept in memory. Any status
  // is a response; failures are errors with a readable text (time-out, connection refused, unknown
  // host, TLS, ...) naming the URL without credentials or query.
  Result<Response> get(std::string_view url, const std::vector<Header>& headers = {}) const;

  // Sends the request and hands the final answer's body to `reader`. The error means no final answer
  // came (unusable URL, name resolution, connection, TLS, time-out before the head, too many or
  // refused redirects). Redirects are followed up to 10 times: a GET or HEAD on 301, 302, 303, 307 and 308, a
  // PUT only on 307 and 308 (which keep the method and body); never from https to http.
  Result<Transfer> send(const Request& request, BodyReader& reader) const;

 private:
  Result<Transfer> send(const Request& request, BodyReader& reader, bool accept_compressed) const;

  ClientOptions options_;
};

}  // namespace zantel_lib::platform::http
