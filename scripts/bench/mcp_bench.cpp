// tools/call of a read tool (get_portfolio_summary over 50 assets) against the MCP server's two workers,
// over keep-alive loopback connections from several client threads, beside the same calls through the
// protocol entry in process on one thread and on two (what two workers could do at most), and a ping
// over HTTP (the transport alone). Prints requests/s, p50 and p99, and over HTTP the workers' CPU time
// per request, which a busy machine disturbs less than the wall-clock figures. A benchmark, not a test.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "infra/db/db.h"
#include "infra/db/sqlite.h"
#include "platform/mcp/message.h"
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
constexpr std::string_view kPing = R"({"jsonrpc":"2.0","id":8,"method":"ping"})";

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
  auto connection = zantel_lib::infra::db::open_connection(path);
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
  double worker_cpu_ms = 0;  // per request, over HTTP
};

// CPU seconds the server's worker threads ("mcp-w0", "mcp-w1") have used so far.
double worker_cpu_seconds() {
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "stat");
    std::string line;
    std::getline(file, line);
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (!line.substr(open + 1, close - open - 1).starts_with("mcp-w")) continue;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15).
    std::istringstream fields(line.substr(close + 2));
    std::string skipped;
    for (int field = 3; field <= 13; ++field) fields >> skipped;
    unsigned long user = 0;
    unsigned long system = 0;
    fields >> user >> system;
    total += static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  return total;
}

Figures figures(std::vector<double> latencies_ms, double seconds) {
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const auto at = [&](double q) {
    return latencies_ms[static_cast<std::size_t>(q * (latencies_ms.size() - 1))];
  };
  return {static_cast<double>(latencies_ms.size()) / seconds, at(0.50), at(0.99)};
}

Figures over_http(std::uint16_t port, std::string_view call) {
  Connection first(port);
  const std::string head = first.post(
      "", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  const std::size_t at = head.find("Mcp-Session-Id: ");
  if (at == std::string::npos) die("initialize made no session");
  const std::string session = head.substr(at + 16, 36);

  std::vector<std::vector<double>> latencies(kClients);
  const double cpu_before = worker_cpu_seconds();
  const auto began = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      Connection connection(port);
      latencies[c].reserve(kRequestsPerClient);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        const auto sent = Clock::now();
        const std::string answer = connection.post(session, call);
        latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (answer.find("\"result\":") == std::string::npos ||
            answer.find("\"isError\":true") != std::string::npos)
          die("the call failed: " + answer);
      }
    });
  }
  for (auto& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const double cpu_ms = (worker_cpu_seconds() - cpu_before) * 1000.0 / (kClients * kRequestsPerClient);
  std::vector<double> all;
  for (auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
  Figures out = figures(std::move(all), seconds);
  out.worker_cpu_ms = cpu_ms;
  return out;
}

// The calls through the protocol entry on `threads` threads at once, each on its own share of the calls.
Figures in_process(const std::filesystem::path& db, int threads) {
  auto state = std::make_shared<mcp::McpServerState>();
  state->db_path = db.string();
  const mcp::handler::McpHandler handler(state);
  const int count = kClients * kRequestsPerClient / 4;
  std::vector<std::vector<double>> latencies(threads);
  const auto began = Clock::now();
  std::vector<std::thread> callers;
  for (int t = 0; t < threads; ++t) {
    callers.emplace_back([&, t] {
      latencies[t].reserve(count / threads);
      for (int i = 0; i < count / threads; ++i) {
        const auto sent = Clock::now();
        const auto outcome = zantel_lib::platform::mcp::handle_message(handler, kCall, {});
        latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!outcome.response || outcome.response->find("\"isError\":false") == std::string::npos)
          die("the tool failed");
      }
    });
  }
  for (auto& caller : callers) caller.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  std::vector<double> all;
  for (auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
  return figures(std::move(all), seconds);
}

void print(const char* what, const Figures& f) {
  std::printf("  %-34s %7.0f requests/s  p50 %.3f ms  p99 %.3f ms", what, f.per_second, f.p50_ms, f.p99_ms);
  if (f.worker_cpu_ms > 0) std::printf("  worker CPU %.3f ms/request", f.worker_cpu_ms);
  std::printf("\n");
}

}  // namespace

int main() {
  // As the program does at start.
  if (auto engine = zantel_lib::infra::db::configure_engine(); !engine) die(engine.error().message());
  const auto db = make_database();
  const std::uint16_t port = free_port();
  zantel_lib::service::mcp_service::McpService service;
  if (auto started = service.start(db, port, false, nullptr); !started) die(started.error().message());

  const Figures one = in_process(db, 1);
  const Figures two = in_process(db, 2);
  const Figures http = over_http(port, kCall);
  const Figures ping = over_http(port, kPing);
  std::printf("get_portfolio_summary over %d assets\n", kAssets);
  print("protocol entry in process, 1 thread", one);
  print("protocol entry in process, 2 threads", two);
  print(("HTTP, " + std::to_string(kClients) + " keep-alive clients").c_str(), http);
  print("HTTP ping (the transport alone)", ping);
  std::printf("  HTTP / in process: %.2fx the time per request at p50; %.0f%% of the two threads' rate\n",
              http.p50_ms / one.p50_ms, 100.0 * http.per_second / two.per_second);
  std::printf("  target over HTTP: p50 < 1 ms and 5000 requests/s or more\n");
  (void)service.stop();
  std::filesystem::remove_all(db.parent_path());
  return 0;
}
