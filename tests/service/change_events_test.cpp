/*
 * Runs emit_db_changed against a sink that either keeps each event as one line of text or refuses
 * it. Every test builds its own sink, makes the call and then reads the sink's list or the
 * captured log, the two places where an outcome shows.
 */
#include "service/change_events.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log_capture.h"

namespace zantel_lib::service::change_events {
namespace {

// Keeps what it is sent, or refuses everything when `refusal` is set.
class RecordingSink final : public platform::events::EventSink {
 public:
  platform::Result<void> emit(std::string_view event, const nlohmann::json& payload) const override {
    if (refusal) return platform::fail(*refusal);
    sent.push_back(fmt::format("{} {}", event, payload.dump()));
    return {};
  }
  std::optional<std::string> refusal;
  // Mutable because emit is const in the EventSink interface and still has to record.
  mutable std::vector<std::string> sent;
};

TEST(ChangeEvents, SendsTheSourceUnchanged) {
  RecordingSink sink;
  for (const char* source : {"ui", "sync", "mcp"}) emit_db_changed(sink, source);
  const std::vector<std::string> expected{R"(db://changed {"source":"ui"})",
                                          R"(db://changed {"source":"sync"})",
                                          R"(db://changed {"source":"mcp"})"};
  EXPECT_EQ(sink.sent, expected);
}

TEST(ChangeEvents, AFailedEmitIsOneWarningAndNothingElse) {
  RecordingSink sink;
  sink.refusal = "window closing";
  // The capture must exist before the emit, because the warning is read from it afterwards.
  platform::log::Capture log;
  emit_db_changed(sink, "ui");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, platform::log::Level::Warn);
  EXPECT_EQ(records[0].target, "zantel_lib::service::change_events");
  EXPECT_EQ(records[0].message, "Failed to emit db://changed event: window closing");
}

}  // namespace
}  // namespace zantel_lib::service::change_events
