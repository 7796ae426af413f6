// Inside of the web bridge (Boost.Beast); included only by its two sources. Everything below runs
// on the bridge's single I/O thread, except Mailbox::post.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/shell/web_bridge.h"

namespace zantel_lib::platform::shell::bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Carries work from other threads (answers, events) onto the I/O thread until the bridge closes it.
class Mailbox {
 public:
  explicit Mailbox(asio::io_context& io) : io_(&io) {}
  template <class Handler>
  void post(Handler&& handler) {
    std::lock_guard lock(mutex_);
    if (io_ != nullptr) asio::post(*io_, std::forward<Handler>(handler));
  }
  void close() {
    std::lock_guard lock(mutex_);
    io_ = nullptr;
  }

 private:
  std::mutex mutex_;
  asio::io_context* io_;
};

class Server;

// One connection: requests one after another, or, after GET /ipc/events, an event stream.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server& server);
  void start() { read_request(); }
  // Ends the connection now, unless an answer is still owed or being written.
  void stop_when_idle();
  void send_event(const std::string& frame);
  bool streaming() const { return streaming_; }

 private:
  void read_request();
  void on_request(beast::error_code error);
  void handle_command(std::string name);
  void start_stream();
  void answer(Answer answer);
  void respond(http::status status, std::string_view type, std::string body);
  void on_written(beast::error_code error, bool keep_alive);
  void write_stream();
  void watch_stream_close();
  void close();

  beast::tcp_stream stream_;
  Server& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  bool keep_alive_ = false;
  bool head_request_ = false;
  bool busy_ = false;  // an answer is owed or being written
  bool streaming_ = false;
  bool closed_ = false;
  std::deque<std::string> stream_queue_;
  char discard_[64];
};

class Server {
 public:
  Server(AppHandle app, const AssetTable& assets, std::string token);
  Result<void> listen(std::uint16_t port);
  void run();
  void stop();

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  const AssetTable& assets() const { return assets_; }
  const AppHandle& app() const { return app_; }
  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }
  bool stopping() const { return stopping_; }
  void forget(Session* session);

 private:
  void accept();
  void begin_stop();
  void broadcast(const std::string& frame);

  asio::io_context io_;
  tcp::acceptor acceptor_;
  asio::steady_timer stop_deadline_;
  AppHandle app_;
  const AssetTable& assets_;
  std::string token_;
  std::uint16_t port_ = 0;
  std::shared_ptr<Mailbox> mailbox_;
  std::optional<ListenerId> listener_;
  std::map<Session*, std::shared_ptr<Session>> sessions_;
  bool stopping_ = false;
  std::thread thread_;
  std::once_flag stopped_;
};

}  // namespace zantel_lib::platform::shell::bridge
