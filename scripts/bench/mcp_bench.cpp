// tools/call of get_portfolio_summary against the MCP server's two workers over keep-alive loopback
// connections from four client threads, on a portfolio of 2,000 assets and on one of 200 (one asset in
// five in USD, every asset with a few valuations, the dollar's rates stored as look-ups leave them, so the
// summary values the foreign ones at their newest valuation's rate), the two servers measured in alternate
// rounds (rounds.h): requests/s and p50 at 200 assets, and the workers' CPU time per call at 2,000 assets
// against that at 200 (the cost should grow with the assets, no faster), and the same for
// get_wealth_timeline. Prints rows.
//   mcp_bench [--rounds 7]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "infra/db/db.h"
#include "infra/db/sqlite.h"
#include "infra/db/transaction.h"
#include "infra/repo/exchange_rate_repo.h"
#include "platform/memory/allocator.h"
#include "platform/time/clock.h"
#include "rounds.h"
#include "service/mcp/db/writes.h"
#include "service/mcp_service.h"
#include "service/snapshot_service.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace mcp = zantel_lib::service::mcp;

constexpr int kClients = 4;
constexpr int kValuations = 5;            // per asset, on the last days
// A round makes 4 x 1,000 = 4,000 calls, enough to average out CPU times that the kernel counts in
// whole ticks: at 100 ticks a second, one tick of 10 ms adds 0.0025 ms per call.
constexpr int kRequestsPerClient = 1000;  // a round
constexpr std::string_view kCall =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_portfolio_summary","arguments":{}}})";
constexpr std::string_view kTimelineCall =
    R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"get_wealth_timeline","arguments":{}}})";

// Ends the whole process, also when a client thread calls it; std::exit does not unwind the stack,
// so destructors of local objects do not run.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "mcp_bench: %s\n", what.c_str());
  std::exit(101);
}

std::filesystem::path make_database(int assets) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zantel-mcp-bench-" + std::to_string(::getpid()) + "-" + std::to_string(assets));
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
  // One transaction holds all the rows below, so the 2,000 x 5 = 10,000 valuations of the large
  // portfolio are committed once, not one by one.
  auto transaction = zantel_lib::infra::db::Transaction::begin(*connection);
  if (!transaction) die(transaction.error().message());
  const auto today = zantel_lib::platform::time::today_local();
  // Dereferences the parse result unchecked, so it takes only texts that are valid decimals, as
  // those built here are.
  const auto decimal = [](const std::string& text) { return *zantel_lib::platform::Decimal::parse(text); };
  // The rates a user's database keeps from its look-ups: the dollar's on the valuation days.
  for (int v = 0; v < kValuations; ++v) {
    // With five valuations, v = 0 falls four days ago at 7.10 and v = 4 falls today at 7.14. The
    // valuations below use the same days and rates, so each dollar valuation has a stored rate for
    // its day.
    if (auto saved = zantel_lib::infra::repo::exchange_rate_repo::save_rate(
            *connection, {"USD", today.add_days(v - kValuations + 1), decimal("7.1" + std::to_string(v))});
        !saved) {
      die(saved.error().message());
    }
  }
  for (int i = 0; i < assets; ++i) {
    mcp::db::CreateAssetInput asset;
    asset.category_id = "c1";
    asset.name = "Asset " + std::to_string(i);
    // Assets 0, 5, 10 and so on are in dollars: 400 of 2,000 and 40 of 200, the same share in both
    // portfolios, so only the size differs between the two measurements.
    asset.currency = i % 5 == 0 ? "USD" : "CNY";
    asset.first_valuation_rate = asset.currency == "USD" ? "7.14" : "1";
    auto created = mcp::db::create_asset(*connection, asset);
    if (!created) die(created.error().message());
    const auto id = *zantel_lib::platform::uuid::Uuid::parse(*created);
    for (int v = 0; v < kValuations; ++v) {
      const std::string rate = asset.currency == "USD" ? "7.1" + std::to_string(v) : "1";
      // The first decimal varies with the asset and the day: asset 9 on the last day gets 10 + 2 +
      // 4 = 16.
      if (auto stored = zantel_lib::service::snapshot_service::upsert_snapshot(
              *connection, id, today.add_days(v - kValuations + 1), decimal(std::to_string(10 + i % 7 + v)),
              decimal("100.25"), asset.currency, decimal(rate), std::nullopt);
          !stored) {
        die(stored.error().message());
      }
    }
  }
  if (auto committed = transaction->commit(); !committed) die(committed.error().message());
  return path;
}

// Leaves the port at 0 in bind, so the kernel picks an unused one, and reads the choice back with
// getsockname. The socket is closed before returning so that the server can bind the port itself.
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
    // Without this, Nagle's algorithm could hold back a small request until earlier data is
    // acknowledged, and the latencies would include that wait.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~Connection() { ::close(fd_); }

  // The answer's head and body.
  std::string post(const std::string& session, std::string_view body) {
    std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // The session is empty only for initialize, whose answer supplies the id that the later calls
    // send.
    if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request += body;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process without a message. A partial send counts as a failure too.
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      die("send failed");
    }
    std::size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) fill();
    // The match is case-sensitive and runs over the whole buffer, so a hit past head_end lies in
    // the body and is refused. The name with its colon and space is 16 characters, and stoul stops
    // at the carriage return after the digits.
    const std::size_t at = buffer_.find("Content-Length: ");
    if (at == std::string::npos || at > head_end) die("an answer without a length");
    const std::size_t length = std::stoul(buffer_.substr(at + 16));
    while (buffer_.size() < head_end + 4 + length) fill();
    std::string answer = buffer_.substr(0, head_end + 4 + length);
    // Removes just this answer; bytes received beyond it stay for the next call. With head_end at
    // 150 and a length of 300, the answer is 150 + 4 + 300 = 454 bytes.
    buffer_.erase(0, head_end + 4 + length);
    return answer;
  }

 private:
  void fill() {
    char chunk[16384];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero means the peer closed and a negative value an error; ending here keeps the loops in
    // post from waiting for bytes that cannot come.
    if (got <= 0) die("the server closed the connection");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  int fd_;
  std::string buffer_;
};

// The results of one round. figures() sets the first three from the latencies and leaves
// worker_cpu_ms at 0 until over_http fills it in.
struct Figures {
  double per_second;
  double p50_ms;
  double p99_ms;
  double worker_cpu_ms = 0;  // per request, over HTTP
};

// CPU seconds the server's worker threads ("mcp-w0", "mcp-w1") have used so far.
double worker_cpu_seconds() {
  double total = 0;
  // The servers run inside this process, so their threads are listed here beside the clients', and
  // the name test below keeps the clients' CPU time out. Workers of both servers are summed, so
  // callers take the difference across a round in which one server gets the calls.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "stat");
    std::string line;
    std::getline(file, line);
    const std::size_t open = line.find('(');
    // The last closing parenthesis ends the name, even if the name itself contains one. A line
    // without parentheses, such as the empty one from a thread that has just ended, is skipped.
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
    // The counters are in clock ticks: 250 ticks at 100 a second are 2.5 s.
    total += static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  return total;
}

Figures figures(std::vector<double> latencies_ms, double seconds) {
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const auto at = [&](double q) {
    // Picks by rank from the sorted list, rounding down: of 4,000 latencies the median is index
    // 0.50 x 3,999 = 1,999. The list must not be empty, as size() - 1 would wrap around.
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

  // Each client thread writes only its own list, so no lock is needed; the lists are merged after
  // the joins.
  std::vector<std::vector<double>> latencies(kClients);
  // CPU time is read before the clock starts and again after it stops, which keeps the scan of
  // /proc out of the measured seconds.
  const double cpu_before = worker_cpu_seconds();
  const auto began = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // The index is captured by value because the loop goes on changing it; everything else is
    // captured by reference and outlives the threads, which are joined below.
    clients.emplace_back([&, c] {
      Connection connection(port);
      latencies[c].reserve(kRequestsPerClient);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        const auto sent = Clock::now();
        const std::string answer = connection.post(session, call);
        latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        // A tool's failure can arrive as a result with isError set, so both marks are checked. The
        // search comes after the latency is taken and does not count in it.
        if (answer.find("\"result\":") == std::string::npos ||
            answer.find("\"isError\":true") != std::string::npos)
          die("the call failed: " + answer);
      }
    });
  }
  for (auto& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  // For example, 2 s of worker time over the 4,000 calls is 0.5 ms per call.
  const double cpu_ms = (worker_cpu_seconds() - cpu_before) * 1000.0 / (kClients * kRequestsPerClient);
  std::vector<double> all;
  for (auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
  Figures out = figures(std::move(all), seconds);
  out.worker_cpu_ms = cpu_ms;
  return out;
}

// A server on a portfolio of `assets` assets.
struct Server {
  explicit Server(int assets) : db(make_database(assets)), port(free_port()) {
    if (auto started = service.start(db, port, false, nullptr); !started) die(started.error().message());
  }
  ~Server() {
    (void)service.stop();
    // Runs after the service is stopped, so the files are not deleted under a running server.
    std::filesystem::remove_all(db.parent_path());
  }
  // Members are initialised in this order, so the path and the port are ready when the
  // constructor's body starts the service.
  std::filesystem::path db;
  std::uint16_t port;
  zantel_lib::service::mcp_service::McpService service;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  // Arguments are read in pairs; other names and a last name without a value are ignored. A value
  // that is not a number becomes 0 and is raised to 1.
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string_view(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  // As the program does at start.
  zantel_lib::platform::memory::keep_freed_memory();
  if (auto engine = zantel_lib::infra::db::configure_engine(); !engine) die(engine.error().message());
  Server large(2000), small(200);
  std::vector<Figures> at_200;
  const auto cpu = bench::alternate_measures(
      rounds, [&] { return over_http(large.port, kCall).worker_cpu_ms; },
      [&] {
        // Keeps the full figures as well as returning the CPU time, so the same rounds give both
        // the rate and p50 rows and the CPU comparison.
        at_200.push_back(over_http(small.port, kCall));
        return at_200.back().worker_cpu_ms;
      });
  at_200.erase(at_200.begin());  // the warm-up round
  std::vector<double> rates, p50s;
  for (const auto& f : at_200) {
    rates.push_back(f.per_second);
    p50s.push_back(f.p50_ms);
  }
  const double rate = bench::median(rates), p50 = bench::median(p50s);
  const auto spread = [](const std::vector<double>& v, int places) {
    return bench::fixed(*std::min_element(v.begin(), v.end()), "", places) + "-" +
           bench::fixed(*std::max_element(v.begin(), v.end()), "", places);
  };
  bench::row("MCP get_portfolio_summary, 4 clients", "200 assets", bench::fixed(rate, " req/s", 0), "-", "-",
             spread(rates, 0), ">= 5000 req/s", bench::met(rate >= 5000));
  bench::row("MCP get_portfolio_summary p50", "200 assets", bench::fixed(p50, " ms", 3), "-", "-",
             spread(p50s, 3), "< 1 ms", bench::met(p50 < 1));
  // The large portfolio has 2,000 / 200 = 10 times the assets, so a ratio of up to 10 means the
  // cost grows no faster than they do.
  const auto cpu_row = [](const std::string& call, const bench::Comparison& c) {
    bench::row(call + " CPU/call, 2,000 vs 200 assets", "2000 / 200", bench::fixed(c.zantel_ms, " ms", 3),
               bench::fixed(c.baseline_ms, " ms", 3), bench::fixed(c.ratio, "x"),
               bench::fixed(c.lowest) + "-" + bench::fixed(c.highest), "<= 10x", bench::met(c.ratio <= 10));
  };
  cpu_row("MCP summary", cpu);
  cpu_row("MCP get_wealth_timeline",
          bench::alternate_measures(
              rounds, [&] { return over_http(large.port, kTimelineCall).worker_cpu_ms; },
              [&] { return over_http(small.port, kTimelineCall).worker_cpu_ms; }));
  return 0;
}
