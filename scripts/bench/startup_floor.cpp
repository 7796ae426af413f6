// The empty program zantel's start-up is measured against. It loads every shared library that zantel's
// web-bridge mode loads (it is linked to them) and does no more than the measure asks of zantel: listen
// on 127.0.0.1 at the port in ZANTEL_WEB_BRIDGE, print its address in zantel's words, and answer one
// request, the page's first database command, with the institutions read from zantel's database in the
// data folder (XDG_DATA_HOME), so the client's own work (reading the line, connecting, reading the
// answer) is on both sides.
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool send_all(int socket, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::write(socket, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The institutions' ids as a JSON array; none when the database does not open.
std::string institutions() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string path = std::string(data ? data : ".") + "/app.zantel/zantel.db";
  sqlite3* db = nullptr;
  std::string out = "[";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM institutions ORDER BY sort_order", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (out.size() > 1) out += ',';
        out +=
            "{\"id\":\"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "\"}";
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out + "]";
}

// The same list as the obvious program would read it: sqlite3_open and sqlite3_exec with a callback.
int add_institution(void* out, int, char** values, char**) {
  auto& text = *static_cast<std::string*>(out);
  if (text.size() > 1) text += ',';
  text += std::string("{\"id\":\"") + values[0] + "\"}";
  return 0;
}

std::string institutions_obviously() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string path = std::string(data ? data : ".") + "/app.zantel/zantel.db";
  sqlite3* db = nullptr;
  std::string out = "[";
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
    sqlite3_exec(db, "SELECT id FROM institutions ORDER BY sort_order", add_institution, &out, nullptr);
  sqlite3_close(db);
  return out + "]";
}

}  // namespace

// With --obvious, the simplest program for the same answer, which its reference check holds the floor
// against: the list read through sqlite3_exec.
int main(int argc, char** argv) {
  const bool obvious = argc > 1 && std::string(argv[1]) == "--obvious";
  const char* port = std::getenv("ZANTEL_WEB_BRIDGE");
  const char* token = std::getenv("ZANTEL_WEB_BRIDGE_TOKEN");
  if (port == nullptr || token == nullptr) {
    std::fputs("startup_floor: set ZANTEL_WEB_BRIDGE and ZANTEL_WEB_BRIDGE_TOKEN\n", stderr);
    return 2;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("startup_floor");
    return 1;
  }
  std::printf("zantel web bridge: http://127.0.0.1:%u/?token=%s\n", ntohs(address.sin_port), token);
  std::fflush(stdout);

  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return 1;
  std::string request;
  char buffer[4096];
  // The head, then the body its length gives (a POST's "{}"), so none is left unread at the close.
  std::size_t head_end = std::string::npos, length = 0;
  while (head_end == std::string::npos || request.size() < head_end + 4 + length) {
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n <= 0) return 1;
    request.append(buffer, static_cast<std::size_t>(n));
    if (head_end == std::string::npos && (head_end = request.find("\r\n\r\n")) != std::string::npos) {
      const std::size_t at = request.find("Content-Length: ");
      if (at != std::string::npos && at < head_end)
        length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
    }
  }
  // zantel's status line and headers, and the command's answer.
  const std::string body = obvious ? institutions_obviously() : institutions();
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nReferrer-Policy: "
      "no-referrer\r\n"
      "X-Content-Type-Options: nosniff\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  const bool sent = send_all(peer, answer);
  ::close(peer);
  return sent ? 0 : 1;
}
