/*
 * Covers how an exception becomes text and a log record. panic_payload turns an exception pointer
 * into text, log_panic writes a record for a source location, report_panic does both for a named
 * boundary and returns the text, and log_current_exception works from inside a catch block.
 * Records are read back through a Capture.
 */
#include "platform/runtime/panic.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/log/log_capture.h"

namespace zantel_lib::platform::runtime {
namespace {

// Throws for real, since panic_payload works on a caught exception. E is taken by value, so a
// string literal arrives as a const char*, not as an array.
template <class E>
std::exception_ptr thrown(E value) {
  try {
    throw value;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(Panic, PayloadIsTheExceptionTextOrTheNonStringMarker) {
  struct Case {
    std::exception_ptr error;
    std::string expected;
  };
  const Case cases[] = {
      {thrown(std::runtime_error("disk gone")), "disk gone"},
      {thrown(std::string("owned text")), "owned text"},
      {thrown("borrowed text"), "borrowed text"},
      {thrown(42), "<non-string panic payload>"},
      {nullptr, "<non-string panic payload>"},
  };
  for (const auto& c : cases) EXPECT_EQ(panic_payload(c.error), c.expected);
}

TEST(Panic, RecordNamesFileLineAndColumnAtErrorLevel) {
  log::Capture capture;
  // Kept in a variable so that the expected text comes from the same object and still fits when
  // lines move.
  const auto where = std::source_location::current();
  log_panic(where, "it broke");
  auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "panic");
  EXPECT_EQ(records[0].message, "panic at " + std::string(where.file_name()) + ":" +
                                    std::to_string(where.line()) + ":" + std::to_string(where.column()) +
                                    ": it broke");
}

// A null exception pointer and a thrown null char pointer both give the marker, so neither is read
// as a string.
TEST(Panic, ABoundaryThatNamesItselfGetsTheSameRecordEvenForNullPayloads) {
  const struct {
    std::exception_ptr error;
    std::string payload;
  } cases[] = {
      {thrown(std::logic_error("bad state")), "bad state"},
      {nullptr, "<non-string panic payload>"},
      {thrown(static_cast<const char*>(nullptr)), "<non-string panic payload>"},
  };
  for (const auto& c : cases) {
    // A new Capture for each case, so that the count of one record holds.
    log::Capture capture;
    EXPECT_EQ(report_panic("command get_asset", c.error), c.payload);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].target, "panic");
    EXPECT_EQ(records[0].message, "panic at command get_asset: " + c.payload);
  }
}

TEST(Panic, LogOffWritesNoRecord) {
  log::Capture capture(log::Filter::Off);
  try {
    throw 7;
  } catch (...) {
    log_current_exception();
  }
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
}  // namespace zantel_lib::platform::runtime
