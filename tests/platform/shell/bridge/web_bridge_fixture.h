// A web bridge on a free port over an app whose commands are fakes, for the bridge's tests.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/log/log_capture.h"
#include "platform/shell/bridge/web_bridge.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "support/http_client.h"

namespace zantel_lib::platform::shell {

const AssetTable& fixture_assets();  // generated from tests/platform/shell/fixture_dist

constexpr std::string_view kToken = "5f3a0c9e81d24b6a97e3c1f08d5b2a64";

// "add" sums a and b on the main thread; "fail" rejects; "later" answers from another thread;
// "announce" emits "db://changed" and answers null.
class FakeHandler final : public CommandHandler {
 public:
  bool handle(Invocation& call, const AppHandle& app) override {
    const std::string& name = call.command();
    if (name == "add") {
      call.resolve(call.args().value("a", 0) + call.args().value("b", 0));
    } else if (name == "fail") {
      call.reject("boom: \"bad\" input");
    } else if (name == "later") {
      std::thread([call = std::move(call)]() mutable { call.resolve("done later"); }).detach();
    } else if (name == "announce") {
      (void)app.emit("db://changed", {{"source", "ui"}});
      call.resolve(nullptr);
    } else {
      return false;
    }
    return true;
  }
};

class WebBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::promise<Result<void>> setup;
    app_.start([&setup](Result<void> outcome) { setup.set_value(std::move(outcome)); });
    ASSERT_TRUE(setup.get_future().get());
    auto bridge = WebBridge::start(app_.handle(), fixture_assets(), options_);
    ASSERT_TRUE(bridge) << bridge.error().message();
    bridge_ = std::move(*bridge);
  }
  void TearDown() override {
    if (bridge_) bridge_->stop();
    main_thread_->stop();
  }

  std::uint16_t port() const { return bridge_->port(); }
  std::string own_host() const { return "127.0.0.1:" + std::to_string(port()); }
  testing::Headers with_token(testing::Headers headers = {}) const {
    headers.emplace_back("X-Zantel-Token", kToken);
    return headers;
  }

  // What the bridge starts with; a derived fixture may change it before SetUp.
  WebBridgeOptions options_{0, std::string(kToken)};
  log::Capture quiet_;
  std::shared_ptr<DedicatedMainThread> main_thread_ = std::make_shared<DedicatedMainThread>();
  App app_{AppConfig{std::make_shared<FakeHandler>(), nullptr}, main_thread_,
           std::make_shared<DetachedWindow>("main")};
  std::unique_ptr<WebBridge> bridge_;
};

}  // namespace zantel_lib::platform::shell
