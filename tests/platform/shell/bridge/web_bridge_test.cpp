/*
 * Sends HTTP requests to a running web bridge and checks statuses, headers, bodies and pushed
 * events. Tests on the WebBridgeTest fixture use an app that is already set up with fake commands.
 * The WebBridgeStart tests instead build listener, bridge and app themselves, because they check
 * what happens when these come up in a different order or not at all. Where a test has both a
 * bridge and a main thread, the bridge is stopped first. Expected pages come from the fixture
 * files on disk, expected compressed bytes from the asset table.
 */
#include "platform/shell/bridge/web_bridge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "web_bridge_fixture.h"

namespace zantel_lib::platform::shell {

namespace {

using testing::EventStreamClient;
using testing::Headers;
using testing::http_request;

// The key starts with a slash and is appended as it stands. A file that cannot be opened reads as
// an empty string.
std::string read_fixture(const std::string& key) {
  std::ifstream in(std::string(ZANTEL_SOURCE_DIR) + "/tests/platform/shell/fixture_dist" + key,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WebBridgeTest, CommandsAnswerWithTheirResultOrTheirErrorAsJsonText) {
  struct Case {
    std::string command;
    std::string body;
    unsigned status;
    std::string answer;
  };
  // Answers are JSON texts, so a string result carries its quotes. A handler that returns false
  // gives 404, a rejected call or unusable arguments 400. Command names are case-sensitive, hence
  // the 404 for "Add". In "{not json" the reader stops at the n, the second character, which is
  // the column the message names.
  const Case cases[] = {
      {"add", R"({"a": 2, "b": 40})", 200, "42"},
      {"add", "", 200, "0"},  // no body is an empty argument object
      {"later", "{}", 200, R"("done later")"},
      {"fail", "{}", 400, R"("boom: \"bad\" input")"},
      {"x", "{}", 404, R"("Command x not found")"},
      {"Add", "{}", 404, R"("Command Add not found")"},
      {"add", "[1, 2]", 400, R"("the arguments of command add must be a JSON object")"},
      {"add", "{not json", 400, R"("key must be a string at line 1 column 2")"},
      // our own reader caps the nesting, so a hostile body cannot exhaust the stack
      {"add", std::string(100000, '[') + std::string(100000, ']'), 400,
       R"("recursion limit exceeded at line 1 column 128")"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters, since one body is 200,000 brackets long.
    SCOPED_TRACE(c.command + " " + c.body.substr(0, 40));
    const auto reply = http_request(port(), "POST", "/ipc/" + c.command, with_token(), c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.content_type, "application/json");
    EXPECT_EQ(reply.body, c.answer);
  }
}

TEST_F(WebBridgeTest, TheShellsOwnOperationsTravelTheSameRoute) {
  const auto granted = http_request(port(), "POST", "/ipc/shell:window.minimize", with_token());
  EXPECT_EQ(granted.status, 200);
  EXPECT_EQ(granted.body, "null");
  // %3A is an encoded colon: the path must be decoded before the shell: prefix is recognised, and
  // the refusal names the decoded operation.
  const auto refused = http_request(port(), "POST", "/ipc/shell%3Awindow.set_size", with_token());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, R"("shell operation window.set_size is not allowed in window main")");
}

TEST_F(WebBridgeTest, IpcNeedsTheToken) {
  struct Case {
    std::string target;
    Headers headers;
    unsigned status;
  };
  const std::string query_token = "/ipc/events?token=" + std::string(kToken);
  // A missing or empty token gives 401, a wrong one 403. One wrong token differs only in its last
  // digit and another is the right one with two digits more, so a comparison of a mere prefix
  // would let them through.
  const Case cases[] = {
      {"/ipc/add", {}, 401},
      {"/ipc/add", {{"X-Zantel-Token", ""}}, 401},
      {"/ipc/add", {{"X-Zantel-Token", "5f3a0c9e81d24b6a97e3c1f08d5b2a65"}}, 403},
      {"/ipc/add", {{"X-Zantel-Token", std::string(kToken) + "00"}}, 403},
      {"/ipc/add?token=" + std::string(kToken), {}, 401},  // only the event stream reads the query
      {"/ipc/events", {}, 401},
      {"/ipc/events?token=wrong", {}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Every case is a POST, even those to /ipc/events, which answers 405 to a POST with a valid
    // token. Getting 401 or 403 here shows that the token is judged before the method.
    EXPECT_EQ(http_request(port(), "POST", c.target, c.headers).status, c.status);
  }
  EXPECT_EQ(EventStreamClient(port(), query_token).status(), 200u);
  EXPECT_EQ(http_request(port(), "GET", "/index.html").status, 200u);  // the page itself needs none
}

TEST_F(WebBridgeTest, OnlyItsOwnLoopbackHostAndOriginAreServed) {
  // The neighbouring port, say 40001 for 40000; at 65535 it falls back to 1, because 65536 is no
  // port.
  const std::string other_port = "127.0.0.1:" + std::to_string(port() == 65535 ? 1 : port() + 1);
  const std::string own_port = ":" + std::to_string(port());
  struct Case {
    Headers headers;
    unsigned status;
  };
  const Case cases[] = {
      {{{"Host", "localhost" + own_port}}, 200},
      {{{"Host", "LocalHost" + own_port}}, 200},
      {{{"Host", "[::1]" + own_port}}, 200},
      {{{"Host", "attacker.example" + own_port}}, 403},
      {{{"Host", "127.0.0.1"}}, 403},
      {{{"Host", other_port}}, 403},
      {{{"Host", "127.0.0.1:0" + own_port.substr(1)}}, 403},
      {{{"Host", "localhost" + own_port + own_port}}, 403},
      {{{"Host", "[::1]"}}, 403},
      {{{"Origin", "http://" + own_host()}}, 200},
      {{{"Origin", "HTTP://" + own_host()}}, 200},
      {{{"Origin", "http:/" + own_host()}}, 403},
      {{{"Origin", "http://attacker.example"}}, 403},
      {{{"Origin", "https://" + own_host()}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Host", "localhost" + own_port}, {"Origin", "http://127.0.0.1" + own_port}}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers.front().first + ": " + c.headers.front().second);
    // The right token does not make up for a foreign Host or Origin, and the page, which needs no
    // token, is guarded by the same check.
    EXPECT_EQ(http_request(port(), "POST", "/ipc/add", with_token(c.headers)).status, c.status);
    EXPECT_EQ(http_request(port(), "GET", "/", c.headers).status, c.status);
  }
}

TEST_F(WebBridgeTest, EventsReachEveryOpenStream) {
  const std::string target = "/ipc/events?token=" + std::string(kToken);
  EventStreamClient first(port(), target);
  EventStreamClient second(port(), target);
  ASSERT_EQ(first.status(), 200u);

  ASSERT_EQ(http_request(port(), "POST", "/ipc/announce", with_token()).status, 200u);
  // Emitted from the test's own thread, whereas the command emits from inside its handler.
  ASSERT_TRUE(app_.handle().emit("app://update-available", {{"version", "0.7.0"}, {"url", "u"}}));

  for (EventStreamClient* stream : {&first, &second}) {
    const auto changed = stream->next();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->name, "db://changed");
    EXPECT_EQ(changed->data, R"({"source":"ui"})");
    const auto update = stream->next();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->name, "app://update-available");
    // The JSON object sorts its keys, so url comes before version although it was given second.
    EXPECT_EQ(update->data, R"({"url":"u","version":"0.7.0"})");
  }
}

TEST_F(WebBridgeTest, AssetsAreServedByteIdenticalWithTheirType) {
  const std::pair<std::string, std::string> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/app-1a2b3c4d.js", "text/javascript"},
      {"/assets/style-1a2b3c4d.css", "text/css"},
      {"/assets/font-latin-400-normal.woff2", "application/font-woff"},
      {"/icon.png", "image/png"},
      {"/logo.svg", "image/svg+xml"},
  };
  for (const auto& [key, type] : cases) {
    SCOPED_TRACE(key);
    const auto reply = http_request(port(), "GET", key);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.content_type, type);
    // The asset table holds a compressed stream, so equality with the file on disk shows that the
    // bridge expanded it without changing a byte.
    EXPECT_EQ(reply.body, read_fixture(key));
  }
}

TEST_F(WebBridgeTest, PathsWithoutAFileGetTheLoadingPage) {
  // The query is ignored for the lookup. A path is also tried with .html added and, when it ends
  // in a slash, with index.html; what still has no file gets /index.html with status 200, even a
  // missing script under /assets.
  const std::pair<std::string, std::string> cases[] = {
      {"/", "/index.html"},
      {"/settings?tab=general", "/index.html"},
      {"/assets/institutions/3f2b", "/index.html"},
      {"/assets/missing-1234.js", "/index.html"},
      {"/docs", "/docs.html"},
      {"/guide/", "/guide/index.html"},
  };
  for (const auto& [target, file] : cases) {
    SCOPED_TRACE(target);
    const auto reply = http_request(port(), "GET", target);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.content_type, "text/html");
    EXPECT_EQ(reply.body, read_fixture(file));
  }
}

TEST_F(WebBridgeTest, AClientThatTakesBrotliGetsTheStoredStream) {
  // Codings are matched as whole names without regard to case, so "brotli" is not br. A weight of
  // zero refuses in any spelling, 0 or 0.000, while 0.001 still accepts. An explicit br entry
  // outranks the wildcard, whichever way round they stand: "*, br;q=0" refuses.
  const std::pair<std::string, bool> cases[] = {
      {"gzip, deflate, br", true},  // what a browser sends
      {"gzip, deflate, br, zstd", true},
      {"BR", true},
      {"br;q=0.5", true},
      {" gzip ;q=1 , br ; q=0.001 ", true},
      {"*", true},
      {"gzip, *;q=0.1", true},
      {"br;q=0", false},
      {"br;q=0.000, gzip", false},
      {"br;Q=0", false},
      {"*, br;q=0", false},
      {"*;q=0", false},
      {"gzip, deflate", false},
      {"identity", false},
      {"brotli", false},
      {"", false},
  };
  for (const auto& [accept, brotli] : cases) {
    for (const std::string target : {"/index.html", "/settings", "/assets/app-1a2b3c4d.js"}) {
      SCOPED_TRACE(accept + " " + target);
      const auto reply = http_request(port(), "GET", target, {{"Accept-Encoding", accept}});
      // /settings has no file of its own and is served from /index.html, so its bytes and type are
      // looked up under that key.
      const std::string key = target == "/settings" ? "/index.html" : target;
      const AssetEntry* entry = fixture_assets().find(key);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(reply.status, 200u);
      EXPECT_EQ(reply.content_type, entry->mime);
      // Sent with both forms of the body, since the same URL has two representations and a cache
      // must tell them apart.
      EXPECT_EQ(reply.header("Vary"), "Accept-Encoding");
      EXPECT_EQ(reply.header("Cache-Control"), "no-store");
      if (brotli) {
        EXPECT_EQ(reply.header("Content-Encoding"), "br");
        // The stored bytes go out as they are, so the body must equal the table's data over its
        // compressed size.
        EXPECT_EQ(reply.body, std::string(entry->data, entry->compressed_size));
      } else {
        EXPECT_EQ(reply.header("Content-Encoding"), "");
        EXPECT_EQ(reply.body, read_fixture(key));
      }
    }
  }
}

TEST_F(WebBridgeTest, EachRouteTakesOnlyItsMethod) {
  // The token is sent along so that the 405 is not hidden behind a 401.
  EXPECT_EQ(http_request(port(), "GET", "/ipc/add", with_token()).status, 405u);
  EXPECT_EQ(http_request(port(), "POST", "/ipc/events", with_token()).status, 405u);
  EXPECT_EQ(http_request(port(), "DELETE", "/index.html").status, 405u);
  const auto head = http_request(port(), "HEAD", "/index.html");
  EXPECT_EQ(head.status, 200u);
  // HEAD is the one other method the page route takes; it gets the status without the body.
  EXPECT_TRUE(head.body.empty());
}

TEST_F(WebBridgeTest, StoppingEndsTheEventStreamsAndTheListener) {
  EventStreamClient stream(port(), "/ipc/events?token=" + std::string(kToken));
  // Makes sure the stream is open before the stop, so that its end below is the work of stop().
  ASSERT_EQ(stream.status(), 200u);
  bridge_->stop();
  EXPECT_FALSE(stream.next());
  EXPECT_TRUE(app_.handle().emit("db://changed", {{"source", "ui"}}));  // nobody left to hear it
  // TearDown calls stop() on this bridge once more, so it has to stay repeatable.
  bridge_->stop();                                                      // a second stop does nothing
}

// SIGINT and SIGTERM reach the stop given, on the bridge's thread; a bridge that caught them and got
// none stops as soon as one that did not.
TEST_F(WebBridgeTest, TheStopSignalsReachTheStopGivenOnTheBridgesThread) {
  // Each signal gets a fresh bridge, so the second round also shows that signals can be caught
  // again after an earlier bridge has stopped.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    auto bridge = WebBridge::serve(fixture_assets(), *BridgeListener::open(options_));
    ASSERT_TRUE(bridge);
    std::promise<std::thread::id> stopped;
    (*bridge)->catch_stop_signals([&stopped] { stopped.set_value(std::this_thread::get_id()); });
    // The signal goes to the whole test process, whose default action would be to end it; the
    // catch must therefore be in place before this line.
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    auto on = stopped.get_future();
    ASSERT_EQ(on.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The callback must not run on the thread that sent the signal, which is this one.
    EXPECT_NE(on.get(), std::this_thread::get_id());
    (*bridge)->stop();
  }
  // This bridge never receives a signal: its stop() must cancel the pending wait instead of
  // sitting it out.
  auto waiting = WebBridge::serve(fixture_assets(), *BridgeListener::open(options_));
  ASSERT_TRUE(waiting);
  (*waiting)->catch_stop_signals([] { ADD_FAILURE() << "no signal was sent"; });
  const auto start = std::chrono::steady_clock::now();
  (*waiting)->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900))
      << "the signal still awaited held the bridge's thread until its end time";
}

// The bridge's address goes out before setup has run: the page must come at once, and a call must
// wait for setup (it may need the database setup opens).
TEST(WebBridgeStart, ServesThePageBeforeSetupReturnsAndHoldsCallsUntilItHas) {
  log::Capture quiet;
  std::promise<void> release;
  std::atomic<bool> setup_returned = false;
  // Setup blocks until the test fulfils the promise. share() makes the captured future copyable,
  // and with it the lambda.
  auto setup = [held = release.get_future().share(), &setup_returned](const AppHandle&) -> Result<void> {
    held.wait();
    // Set after the wait, so a handler that reads true can only have run once setup was released.
    setup_returned = true;
    return {};
  };
  class AsksWhetherSetupReturned final : public CommandHandler {
   public:
    // Keeps a reference to the flag, which must outlive the app; the test declares it first for
    // that reason.
    explicit AsksWhetherSetupReturned(const std::atomic<bool>& returned) : returned_(returned) {}
    bool handle(Invocation& call, const AppHandle&) override {
      // The flag is read when the call is handled, so a call let through too early would answer
      // false.
      call.resolve(returned_.load());
      return true;
    }

   private:
    const std::atomic<bool>& returned_;
  };
  auto main_thread = std::make_shared<DedicatedMainThread>();
  App app(AppConfig{std::make_shared<AsksWhetherSetupReturned>(setup_returned), setup}, main_thread,
          std::make_shared<DetachedWindow>("main"));
  auto bridge = WebBridge::start(app.handle(), fixture_assets(), {0, std::string(kToken)});
  ASSERT_TRUE(bridge) << bridge.error().message();
  app.start([](Result<void>) {});

  // Setup is still blocked here and is released only further down, so a page that waited for it
  // would hang the test.
  const auto page = http_request((*bridge)->port(), "GET", "/");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.body, read_fixture("/index.html"));
  // The call needs a thread of its own: waiting for its answer here would block forever, as the
  // release comes after it. Without launch::async it might not be sent until get().
  auto call = std::async(std::launch::async, [port = (*bridge)->port()] {
    return http_request(port, "POST", "/ipc/ready", {{"X-Zantel-Token", std::string(kToken)}});
  });
  release.set_value();
  const auto answer = call.get();
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body, "true");

  (*bridge)->stop();
  main_thread->stop();
}

// The address goes out before the bridge serves: a request that came meanwhile waits in the listener
// and is answered, its Host judged by the bridge's port, once the bridge starts.
TEST(WebBridgeStart, AnswersARequestThatCameBeforeItStarted) {
  auto listener = BridgeListener::open({0, std::string(kToken)});
  ASSERT_TRUE(listener) << listener.error().message();
  const std::string url = listener->url();
  const std::string scheme_and_host = "http://127.0.0.1:";
  ASSERT_TRUE(url.starts_with(scheme_and_host) && url.ends_with("/?token=" + std::string(kToken))) << url;
  // stoi stops at the slash, so "40000/?token=..." yields 40000.
  const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(scheme_and_host.size())));
  // The listener is open but nothing accepts yet; the system completes the connection and keeps
  // the request until the bridge takes it.
  testing::RawConnection early(port);
  ASSERT_TRUE(early.connected());
  ASSERT_TRUE(early.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"));

  auto main_thread = std::make_shared<DedicatedMainThread>();
  App app(AppConfig{}, main_thread, std::make_shared<DetachedWindow>("main"));
  // The listener is moved in, so the bridge keeps the same socket and port. The app is never
  // started, which the page does not need.
  auto bridge = WebBridge::start(app.handle(), fixture_assets(), std::move(*listener));
  ASSERT_TRUE(bridge) << bridge.error().message();
  EXPECT_EQ((*bridge)->port(), port);
  EXPECT_EQ(early.read_status(), 200u);

  (*bridge)->stop();
  main_thread->stop();
}

// The bridge serves before the program has built its app: the page comes at once, while calls and
// event streams wait for the app and then work as ever, calls in the order they came.
// Serving, with no app yet; nullptr when it cannot.
std::unique_ptr<WebBridge> served_bridge() {
  // Port 0 lets the system pick a free one; callers ask the bridge which it got.
  auto listener = BridgeListener::open({0, std::string(kToken)});
  if (!listener) return nullptr;
  auto bridge = WebBridge::serve(fixture_assets(), std::move(*listener));
  return bridge ? std::move(*bridge) : nullptr;
}

TEST(WebBridgeStart, ServesThePageBeforeItHasTheAppAndHoldsCallsUntilThen) {
  const auto bridge = served_bridge();
  ASSERT_NE(bridge, nullptr);
  const auto port = bridge->port();

  const auto page = http_request(port, "GET", "/");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.body, read_fixture("/index.html"));
  EventStreamClient stream(port, "/ipc/events?token=" + std::string(kToken));
  // The stream's head is answered at once, before there is an app; only its events have to wait.
  ASSERT_EQ(stream.status(), 200u);
  const Headers token = {{"X-Zantel-Token", std::string(kToken)}};
  // Captures locals by reference. They are declared before the future, whose destructor waits for
  // the request to end, so they outlive it.
  auto first = std::async(std::launch::async, [&] {
    return http_request(port, "POST", "/ipc/add", token, R"({"a": 1, "b": 2})");
  });
  // Shows that the call is held, and also gives it time to reach the bridge before the second one
  // is sent.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  auto second =
      std::async(std::launch::async, [&] { return http_request(port, "POST", "/ipc/announce", token); });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

  log::Capture quiet;
  auto main_thread = std::make_shared<DedicatedMainThread>();
  App app(AppConfig{std::make_shared<FakeHandler>(), nullptr}, main_thread,
          std::make_shared<DetachedWindow>("main"));
  app.start([](Result<void>) {});
  // Hands the waiting calls and the open stream over to the app.
  bridge->attach(app.handle());
  EXPECT_EQ(first.get().body, "3");
  EXPECT_EQ(second.get().status, 200u);
  // The event comes from the held announce call, so the stream opened earlier must be joined to
  // the app by the time that call runs.
  const auto changed = stream.next();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->name, "db://changed");

  bridge->stop();
  main_thread->stop();
}

// A call held when the bridge stops gets its answer: that it ended unanswered.
TEST(WebBridgeStart, ACallHeldWhenTheBridgeStopsIsAnswered) {
  // Declared before the bridge, so that the line about the waiting call is captured; the loop
  // below uses it as its signal.
  log::Capture log;
  const auto bridge = served_bridge();
  ASSERT_NE(bridge, nullptr);
  auto held = std::async(std::launch::async, [port = bridge->port()] {
    return http_request(port, "POST", "/ipc/add", {{"X-Zantel-Token", std::string(kToken)}});
  });
  // Stopped only once the call is held: one still on its way would meet a closed listener instead.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!log.contains("add waits for the app") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(log.contains("add waits for the app"));
  // No app is ever attached here, so only stop() can bring the answer.
  ASSERT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  bridge->stop();
  const auto answer = held.get();
  EXPECT_EQ(answer.status, 400u);
  EXPECT_EQ(answer.body, R"("command add ended without an answer")");
}

TEST(WebBridgeStart, RefusesToStartWithoutATokenOf128Bits) {
  auto main_thread = std::make_shared<DedicatedMainThread>();
  App app(AppConfig{}, main_thread, nullptr);
  // 128 bits are 32 hex digits. This token is one digit short; the next has the full length but
  // ends in a g.
  const std::string short_token(31, 'a');
  const std::string not_hex = std::string(31, 'a') + "g";
  for (const std::string& token :
       {std::string(), std::string("has space"), std::string("new\nline"), short_token, not_hex}) {
    const auto bridge = WebBridge::start(app.handle(), fixture_assets(), {0, token});
    ASSERT_FALSE(bridge);
    EXPECT_NE(bridge.error().message().find("token"), std::string::npos);
  }
  main_thread->stop();
}

TEST(WebBridgeStart, ReadsItsOptionsFromTheEnvironment) {
  struct Case {
    const char* port;
    const char* token;
    bool ok;
    bool asked;
  };
  // Exactly 32 hex digits, the valid token of the table.
  const char* const t = "00112233445566778899aabbccddeeff";
  // ok says whether the variables could be read, asked whether they call for a bridge. An unset or
  // empty port asks for none and is no error. Port 0 is accepted, 65536 is one past the largest
  // port, and "87a" shows that the whole text must be a number. The longer refused token has 31
  // digits.
  const Case cases[] = {
      {nullptr, t, true, false},      {"", t, true, false},
      {"8765", t, true, true},        {"0", t, true, true},
      {"8765", nullptr, false, true}, {"8765", "", false, true},
      {"8765", "t0k3n", false, true}, {"8765", "00112233445566778899aabbccddeef", false, true},
      {"65536", t, false, true},      {"-1", t, false, true},
      {"87a", t, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port ? c.port : "(unset)") + " / " + (c.token ? c.token : "(unset)"));
    // Unsetting matters as much as setting, because the previous case's value would otherwise
    // still be there.
    c.port ? setenv("ZANTEL_WEB_BRIDGE", c.port, 1) : unsetenv("ZANTEL_WEB_BRIDGE");
    c.token ? setenv("ZANTEL_WEB_BRIDGE_TOKEN", c.token, 1) : unsetenv("ZANTEL_WEB_BRIDGE_TOKEN");
    const auto options = web_bridge_options_from_env();
    ASSERT_EQ(options.has_value(), c.ok);
    if (c.ok) {
      // The outer result tells success from error; the inner optional is empty when no bridge was
      // asked for.
      EXPECT_EQ(options->has_value(), c.asked);
    }
  }
  setenv("ZANTEL_WEB_BRIDGE", "8765", 1);
  setenv("ZANTEL_WEB_BRIDGE_TOKEN", t, 1);
  const auto options = web_bridge_options_from_env();
  EXPECT_EQ((*options)->port, 8765);
  EXPECT_EQ((*options)->token, t);
  // The environment belongs to the whole process, so both variables are cleared for the tests that
  // run later.
  unsetenv("ZANTEL_WEB_BRIDGE");
  unsetenv("ZANTEL_WEB_BRIDGE_TOKEN");
}

}  // namespace
}  // namespace zantel_lib::platform::shell
