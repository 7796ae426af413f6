// The trivial HTTP server the web bridge's trivial command is measured against: it listens where zantel
// would (127.0.0.1, the port in ZANTEL_WEB_BRIDGE), prints its address in zantel's words, and answers
// every request, kept alive, with zantel's headers around the JSON text it is given.
#include <cstdio>
#include <cstdlib>

#include "plain_http.h"

int main(int argc, char** argv) {
  const char* port = std::getenv("ZANTEL_WEB_BRIDGE");
  const char* token = std::getenv("ZANTEL_WEB_BRIDGE_TOKEN");
  if (argc != 2 || port == nullptr || token == nullptr) {
    std::fputs("usage: ZANTEL_WEB_BRIDGE=PORT ZANTEL_WEB_BRIDGE_TOKEN=T trivial_server ANSWER_JSON\n",
               stderr);
    return 2;
  }
  std::uint16_t bound = 0;
  const int listener = plain_http::listen_loopback(static_cast<std::uint16_t>(std::atoi(port)), &bound);
  if (listener < 0) {
    std::perror("trivial_server");
    return 1;
  }
  std::printf("zantel web bridge: http://127.0.0.1:%u/?token=%s\n", bound, token);
  std::fflush(stdout);
  plain_http::serve(listener, plain_http::json_answer(argv[1]));
  return 0;
}
