#include "service/background_rates.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>
#include <vector>

#include "infra/repo/exchange_rate_repo.h"
#include "platform/log/log_capture.h"
#include "platform/time/clock.h"
#include "service/portfolio_db.h"
#include "support/loopback_http_server.h"

namespace zantel_test {
namespace {

namespace background_rates = zl::service::background_rates;
namespace rates = zl::service::exchange_rate_provider;
using namespace std::chrono_literals;

class RecordingSink final : public zl::platform::events::EventSink {
 public:
  zl::platform::Result<void> emit(std::string_view event, const nlohmann::json& payload) const override {
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(event) + " " + payload.dump());
    changed_.notify_all();
    return {};
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 60s) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<std::string> events_;
};

class BackgroundRatesTest : public ::testing::Test {
 protected:
  background_rates::Destination to(const LoopbackHttpServer& server,
                                   std::chrono::milliseconds timeout = 10s) {
    return {db_.folder() / "zantel.db", sink_, rates::RateService{server.url(""), timeout}};
  }
  // Waits for `count` warnings of failed fetches of that pair.
  static bool failures_logged(const zl::platform::log::Capture& log, std::string_view pair,
                              std::size_t count) {
    const std::string start = "Failed to fetch exchange rate for " + std::string(pair) + ":";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::size_t seen = 0;
      for (const auto& record : log.records()) seen += record.message.starts_with(start) ? 1 : 0;
      if (seen >= count) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  PortfolioDb db_;
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

// Asked twice while the first is under way, a pair is fetched once; into "CNY" the rate is stored, into
// another target it is kept for the day, and either way the page is told once.
TEST_F(BackgroundRatesTest, APairIsFetchedOnceAndThenKnown) {
  LoopbackHttpServer server(reply(200, R"({"result":"success","rates":{"CNY":7.25,"SGD":1.71}})"));
  for (const auto& [from, into, event_count] : {std::tuple{"EUR", "CNY", 1u}, std::tuple{"GBP", "SGD", 2u}}) {
    EXPECT_FALSE(background_rates::known_today(db_.db(), from, into));
    background_rates::fetch(from, into, to(server));
    background_rates::fetch(from, into, to(server));  // while the first is under way
    ASSERT_TRUE(sink_->wait_for(event_count));
    background_rates::fetch(from, into, to(server));  // after it brought the rate
    const auto known = background_rates::known_today(db_.db(), from, into);
    ASSERT_TRUE(known) << from << "->" << into;
    EXPECT_EQ(known->to_string(), into == std::string("CNY") ? "7.25" : "1.71");
  }
  // A second fetch of a known pair would answer with a third event.
  EXPECT_FALSE(sink_->wait_for(3, 500ms));
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(sink_->events(), (std::vector<std::string>(2, R"(db://changed {"source":"ui"})")));
  auto stored =
      zl::infra::repo::exchange_rate_repo::get_rate(db_.db(), "EUR", zl::platform::time::today_local());
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->rate.to_string(), "7.25");
}

// A service that never answers: the fetch gives up within its limit, says why in the log, tells the
// page nothing, and a later listing may ask again.
TEST_F(BackgroundRatesTest, AFetchThatTimesOutIsLoggedAndMayBeAskedAgain) {
  LoopbackHttpServer server(no_answer());
  zl::platform::log::Capture log;
  background_rates::fetch("JPY", "CNY", to(server, 300ms));
  ASSERT_TRUE(failures_logged(log, "JPY->CNY", 1));
  bool chained = false;
  for (const auto& record : log.records()) {
    chained |=
        record.level == zl::platform::log::Level::Warn &&
        record.target == "zantel_lib::commands::asset_commands" &&
        record.message.find("Failed to fetch live exchange rate\\n\\nCaused by:") != std::string::npos &&
        record.message.find("Failed to request exchange rate from http://127.0.0.1:") != std::string::npos;
  }
  EXPECT_TRUE(chained);
  EXPECT_TRUE(sink_->events().empty());
  EXPECT_FALSE(background_rates::known_today(db_.db(), "JPY", "CNY"));

  background_rates::fetch("JPY", "CNY", to(server, 300ms));
  EXPECT_TRUE(failures_logged(log, "JPY->CNY", 2));
  EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace zantel_test
