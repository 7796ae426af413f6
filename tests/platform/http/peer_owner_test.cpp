// The server serves its own user alone: the owner of a peer's socket asked of the kernel,
// and connections of any other user closed before a byte of them is read.
#include "platform/http/peer_owner.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/http/http_server.h"
#include "platform/log/log_capture.h"
#include "platform/runtime/runtime.h"
#include "support/http_client.h"

namespace zantel_lib::platform::http {
namespace {

using shell::testing::http_request;
using shell::testing::RawConnection;

// The bytes stand in the order they are written, most significant first, unlike the
// INADDR_LOOPBACK values below, which need htonl.
constexpr std::array<std::uint8_t, 4> kLoopback = {127, 0, 0, 1};

// Makes a real loopback connection, so the kernel has live sockets to look up. This process owns
// both ends, which is why its effective uid is the expected answer.
TEST(PeerOwnerTest, TheOwnerIsTheUidOfTheLiveSocketWithThoseExactEnds) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 from the initialiser, so bind picks a free one. getsockname then writes it
  // back into `address`, which connect below uses.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t size = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const std::uint16_t server_port = ntohs(address.sin_port);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  // No accept is needed: the kernel completes the handshake while the connection waits in the
  // listener's backlog.
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  sockaddr_in own{};
  size = sizeof own;
  ::getsockname(client, reinterpret_cast<sockaddr*>(&own), &size);
  const std::uint16_t client_port = ntohs(own.sin_port);

  const SocketAddress server = ipv4_socket_address(kLoopback, server_port);
  struct Case {
    std::string name;
    SocketAddress local;
    SocketAddress remote;
    std::optional<unsigned> owner;
  };
  const Case cases[] = {
      {"the client's end", ipv4_socket_address(kLoopback, client_port), server, ::geteuid()},
      {"no socket with those ends", ipv4_socket_address(kLoopback, client_port),
       ipv4_socket_address(kLoopback, 9), std::nullopt},
      {"another address, same ports", ipv4_socket_address({127, 0, 0, 2}, client_port), server, std::nullopt},
      {"a listener is no peer", server, ipv4_socket_address({0, 0, 0, 0}, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(socket_owner(c.local, c.remote), c.owner);
  }
  ::close(client);
  ::close(listener);
}

// Answers every request it is given, and counts the heads it was shown.
class CountingHandler final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override {
    // Counted on the server's side and read by the test's thread, hence the atomic.
    ++heads;
    return std::nullopt;
  }
  void handle(IncomingRequest, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(plain_response(200, "served"));
  }
  std::atomic<int> heads{0};
};

class AdmissionTest : public ::testing::Test {
 protected:
  // Starts a server with the given owner lookup, by default the real one. A failed start is
  // recorded and gives null, so callers assert the pointer before they use it.
  std::unique_ptr<HttpServer> serve(PeerOwner owner = socket_owner) {
    ServerOptions options;
    options.name = "test server";
    options.peer_owner = std::move(owner);
    auto server = HttpServer::start(*runtime_, std::move(options), handler_);
    EXPECT_TRUE(server) << server.error().message();
    return server ? std::move(*server) : nullptr;
  }

  // Declared first, so it is destroyed last and outlives the runtime.
  log::Capture log_;
  std::unique_ptr<runtime::Runtime> runtime_ = std::move(*runtime::Runtime::create("admission", 1));
  std::shared_ptr<CountingHandler> handler_ = std::make_shared<CountingHandler>();
};

TEST_F(AdmissionTest, OnlyTheOwnUserAndRootAreServedAndOthersAreClosedUnread) {
  const unsigned own = ::geteuid();
  // Differs from the own uid whoever runs the test: uid 1000 gives 5242, and root gives 4242,
  // which is not root's 0 either.
  const unsigned other = own + 4242;
  struct Case {
    std::string name;
    PeerOwner owner;
    bool served;
  };
  const Case cases[] = {
      {"the own user, from the kernel's tables", socket_owner, true},
      {"root", [](const SocketAddress&, const SocketAddress&) { return std::optional<unsigned>(0); }, true},
      {"another user", [other](const SocketAddress&, const SocketAddress&) { return std::optional(other); },
       false},
      {"an owner that cannot be told",
       [](const SocketAddress&, const SocketAddress&) { return std::optional<unsigned>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler is shared by the cases and its count keeps growing, so each case compares the
    // difference.
    const int heads_before = handler_->heads;
    auto server = serve(c.owner);
    ASSERT_TRUE(server);
    RawConnection connection(server->port());
    (void)connection.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // A status of 0 stands for a connection that ended without an answer. The result of send is
    // ignored because the server may close before the request is out.
    EXPECT_EQ(connection.read_status(), c.served ? 200u : 0u);
    EXPECT_EQ(handler_->heads - heads_before, c.served ? 1 : 0);
  }
  // Each case starts a server of its own, so each refusal is the first of its server and is logged
  // with its reason, not merely counted.
  EXPECT_TRUE(log_.contains(fmt::format("test server: refused a connection of uid {}", other)));
  EXPECT_TRUE(log_.contains("test server: refused a connection whose owner cannot be told"));
}

// A flood of another user's connections writes the first refusal and then one record per interval with
// the count, so the log keeps what came before it; the own user is served throughout.
TEST_F(AdmissionTest, AFloodOfRefusedConnectionsIsLoggedAsCounts) {
  constexpr int kFlood = 2000;
  const unsigned other = ::geteuid() + 4242;
  ServerOptions options;
  options.name = "test server";
  // Short enough for the records with counts to appear while the test runs.
  options.refusal_log_interval = std::chrono::milliseconds(300);
  // Atomic because the lookup reads it while the test may change it. The lookup holds it by
  // reference, so it is declared before the server and outlives it.
  std::atomic<bool> refuse{true};
  options.peer_owner = [&](const SocketAddress& peer, const SocketAddress& own) -> std::optional<unsigned> {
    if (refuse) return other;
    return socket_owner(peer, own);
  };
  auto server = HttpServer::start(*runtime_, std::move(options), handler_);
  ASSERT_TRUE(server) << server.error().message();
  for (int i = 0; i < kFlood; ++i) {
    // Reading until the server closes makes the connections follow one another, so at most one of
    // the flood is open at a time.
    RawConnection connection((*server)->port());
    EXPECT_EQ(connection.read_status(), 0u);
  }
  // Each record counts the refusals since the one before; together they account for every connection.
  auto refused = [this] {
    std::size_t records = 0, counted = 0;
    for (const auto& record : log_.records()) {
      // This must be tested before the shorter prefix, which the same message also matches: stoul
      // would then meet "a connection" and throw. One such record counts 1, and a following
      // "refused 1999 ..." adds 1999, giving 2 records and 2000 connections.
      if (record.message.starts_with("test server: refused a connection of uid")) {
        ++records;
        ++counted;
      } else if (record.message.starts_with("test server: refused ")) {
        ++records;
        counted += std::stoul(record.message.substr(std::string_view("test server: refused ").size()));
      }
    }
    return std::pair(records, counted);
  };
  // The last count may be written only after its interval has passed, so the log is polled instead
  // of read once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (refused().second < kFlood && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto [records, counted] = refused();
  EXPECT_EQ(counted, static_cast<std::size_t>(kFlood));
  // At one record per 300 ms, 100 records would take about 30 seconds of flood, while one per
  // refusal would give 2000.
  EXPECT_LT(records, 100u) << "one record per refusal";
  EXPECT_TRUE(log_.contains("test server: refused a connection of uid " + std::to_string(other)));
  // The same server now uses the real lookup, so the request below shows that the flood left it
  // able to serve.
  refuse = false;
  EXPECT_EQ(http_request((*server)->port(), "GET", "/").status, 200u);
}

// The real lookup against a client that runs as another user: needs root to switch users.
TEST_F(AdmissionTest, AClientOfAnotherUidIsRefusedAndTheLogNamesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  constexpr uid_t kNobody = 65534;
  auto server = serve();
  ASSERT_TRUE(server);
  // Read before the fork, so the child needs only this number and never touches the server object.
  const std::uint16_t port = server->port();
  const pid_t child = ::fork();
  // The child has only the thread that called fork, and the server goes on running in the parent.
  // The group is changed first, since after setuid the process would no longer have the right to
  // change it.
  if (child == 0) {
    // Only what is safe after fork in a threaded process; the exit status tells whether an answer came.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    // The array ends in a null byte, which the write leaves out by sending one byte less than its
    // size.
    constexpr char kRequest[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::write(fd, kRequest, sizeof kRequest - 1);
    // One byte is enough to prove an answer. An end of stream gives 0 and a reset gives -1, and
    // both count as refused.
    char byte = 0;
    ::_exit(::read(fd, &byte, 1) > 0 ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  // Waits for the child to finish, so its connection has been dealt with before the log and the
  // heads are checked.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not switch users, 3: could not connect";
  EXPECT_EQ(handler_->heads, 0);
  EXPECT_TRUE(log_.contains(fmt::format("test server: refused a connection of uid {}", kNobody)));
  EXPECT_EQ(http_request(port, "GET", "/").status, 200u);  // the own user still is
}

}  // namespace
}  // namespace zantel_lib::platform::http
