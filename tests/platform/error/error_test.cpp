/*
 * Checks how an Error gathers context: context() puts a new message in front, full() prints the
 * chain, and with_context() wraps a failed Result but passes a success through.
 */
#include "platform/error/error.h"

#include <gtest/gtest.h>

namespace zantel_lib::platform {
namespace {

TEST(Error, FullFormListsCausesFromNearestToDeepest) {
  struct Case {
    Error error;
    std::string full;
  };
  // One cause is only indented; two are numbered from the nearest, with later lines of a message
  // aligned under its first.
  const Case cases[] = {
      {Error("Failed to create asset"), "Failed to create asset"},
      {Error("disk I/O error").context("Failed to create asset"),
       "Failed to create asset\n\nCaused by:\n    disk I/O error"},
      {Error("line one\nline two").context("outer"), "outer\n\nCaused by:\n    line one\n    line two"},
      {Error("deep").context("middle\nsecond line").context("outer"),
       "outer\n\nCaused by:\n    0: middle\n       second line\n    1: deep"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.full(), c.full);
}

TEST(Error, MessageIsTheOutermostContext) {
  Result<int> failed = fail("constraint failed");
  auto wrapped = with_context(failed, "Failed to delete category");
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().message(), "Failed to delete category");
  EXPECT_EQ(wrapped.error().causes(), std::vector<std::string>{"constraint failed"});
  EXPECT_EQ(*with_context(Result<int>(7), "unused"), 7);
}

}  // namespace
}  // namespace zantel_lib::platform
