// A blocking HTTP client (libcurl underneath): TLS verified against the system's CA store, proxies from
// the usual environment variables (https_proxy, http_proxy, no_proxy), one time-out over the whole request.
// Each call makes its own transfer, so a client may be shared between threads; a call blocks its thread,
// so keep it off the async runtime's workers (run it through spawn_blocking there).
#pragma once

#include <chrono>
#include <cstddef>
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
  // Connecting, sending and receiving headers and body, together.
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // A longer body fails the request rather than filling memory.
  std::size_t max_body_bytes = 16 * 1024 * 1024;
};

class BlockingClient {
 public:
  explicit BlockingClient(ClientOptions options = {}) : options_(options) {}

  // GET of an http or https URL, following up to 10 redirects. Any status is a response; failures are
  // errors with a readable text (time-out, connection refused, unknown host, TLS, ...) naming the URL
  // without credentials or query.
  Result<Response> get(std::string_view url, const std::vector<Header>& headers = {}) const;

 private:
  ClientOptions options_;
};

}  // namespace zantel_lib::platform::http
