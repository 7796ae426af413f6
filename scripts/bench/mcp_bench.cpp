// tools/call of a read tool (get_portfolio_summary over 50 assets) against the MCP server's two workers,
// over keep-alive loopback connections from several client threads, beside the same calls through the
// protocol entry in process. Prints requests/s, p50 and p99 of both. A benchmark, not a test.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "infra/db/db.h"
#include "platform/mcp/message.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/db/writes.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/mcp_service.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace mcp = zantel_lib::service::mcp;

constexpr int kAssets = 50;
constexpr int kClients = 4;
constexpr int kRequestsPerClient = 5000;
constexpr std::string_view kCall =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_portfolio_summary","arguments":{}}})";

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "mcp_bench: %s\n", what.c_str());
  std::exit(101);
}

std::filesystem::path make_database() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zantel-mcp-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "zantel.db";
  if (auto init = zantel_lib::infra::db::init_db(path); !init) die(init.error().message());
  auto connection = mcp::db::open_connection(mcp::McpServerState{path.string()});
  if (!connection) die(connection.error().message());
  (void)connection->execute(
      "INSERT INTO institutions (id, name, institution_type, sort_order, is_visible) "
      "VALUES ('i1', 'Bank', 'bank', 0, 1)");
  (void)connection->execute(
      "INSERT INTO asset_categories (id, institution_id, name, sort_order) "
      "VALUES ('c1', 'i1', 'Funds', 0)");
  for (int i = 0; i < kAssets; ++i) {
    mcp::db::CreateAssetInput asset;
    asset.category_id = "c1";
    asset.name = "Asset " + std::to_string(i);
    asset.currency = "CNY";
    asset.initial_quantity = 10.0 + i;
    asset.initial_unit_price = 100.0;
    if (auto created = mcp::db::create_asset(*connection, asset); !created) die(created.error().message());
  }
  return path;
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// One keep-alive connection that sends a request and reads its whole answer.
class Connection {
 public:
  explicit Connection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) die("cannot connect");
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~Connection() { ::close(fd_); }

  // The answer's head and body.
  std::string post(const std::string& session, std::string_view body) {
    std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request += body;
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      die("send failed");
    }
    std::size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) fill();
    const std::size_t at = buffer_.find("Content-Length: ");
    if (at == std::string::npos || at > head_end) die("an answer without a length");
    const std::size_t length = std::stoul(buffer_.substr(at + 16));
    while (buffer_.size() < head_end + 4 + length) fill();
    std::string answer = buffer_.substr(0, head_end + 4 + length);
    buffer_.erase(0, head_end + 4 + length);
    return answer;
  }

 private:
  void fill() {
    char chunk[16384];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) die("the server closed the connection");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  int fd_;
  std::string buffer_;
};

struct Figures {
  double per_second;
  double p50_ms;
  double p99_ms;
};

Figures figures(std::vector<double> latencies_ms, double seconds) {
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const auto at = [&](double q) {
    return latencies_ms[static_cast<std::size_t>(q * (latencies_ms.size() - 1))];
  };
  return {static_cast<double>(latencies_ms.size()) / seconds, at(0.50), at(0.99)};
}

Figures over_http(std::uint16_t port) {
  Connection first(port);
  const std::string head = first.post(
      "", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  const std::size_t at = head.find("Mcp-Session-Id: ");
  if (at == std::string::npos) die("initialize made no session");
  const std::string session = head.substr(at + 16, 36);

  std::vector<std::vector<double>> latencies(kClients);
  const auto began = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      Connection connection(port);
      latencies[c].reserve(kRequestsPerClient);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        const auto sent = Clock::now();
        const std::string answer = connection.post(session, kCall);
        latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (answer.find("\"isError\":false") == std::string::npos) die("the tool failed: " + answer);
      }
    });
  }
  for (auto& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  std::vector<double> all;
  for (auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
  return figures(std::move(all), seconds);
}

Figures in_process(const std::filesystem::path& db) {
  auto state = std::make_shared<mcp::McpServerState>();
  state->db_path = db.string();
  const mcp::handler::McpHandler handler(state);
  std::vector<double> latencies;
  const int count = kClients * kRequestsPerClient / 4;
  latencies.reserve(count);
  const auto began = Clock::now();
  for (int i = 0; i < count; ++i) {
    const auto sent = Clock::now();
    const auto outcome = zantel_lib::platform::mcp::handle_message(handler, kCall, {});
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    if (!outcome.response || outcome.response->find("\"isError\":false") == std::string::npos)
      die("the tool failed");
  }
  return figures(std::move(latencies), std::chrono::duration<double>(Clock::now() - began).count());
}

}  // namespace

int main() {
  const auto db = make_database();
  const std::uint16_t port = free_port();
  zantel_lib::service::mcp_service::McpService service(port);
  if (auto started = service.start(db, false, nullptr); !started) die(started.error().message());

  const Figures direct = in_process(db);
  const Figures http = over_http(port);
  std::printf("get_portfolio_summary over %d assets\n", kAssets);
  std::printf("  protocol entry in process : %9.0f requests/s  p50 %.3f ms  p99 %.3f ms\n", direct.per_second,
              direct.p50_ms, direct.p99_ms);
  std::printf("  HTTP, %d keep-alive clients: %9.0f requests/s  p50 %.3f ms  p99 %.3f ms\n", kClients,
              http.per_second, http.p50_ms, http.p99_ms);
  std::printf("  HTTP / in process: %.2fx the time per request at p50\n", http.p50_ms / direct.p50_ms);
  (void)service.stop();
  std::filesystem::remove_all(db.parent_path());
  return 0;
}
