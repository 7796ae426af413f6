/*
 * The search for a newer release is checked in layers: comparing versions, parsing the manifest,
 * and fetching it over HTTP from a loopback server. A check ends in a newer version, in an empty
 * optional when there is none, or in one error text shared by the failures tried here.
 * check_for_update takes its address from the environment, so that test sets the variable before
 * the call and lets ScopedEnv restore it.
 */
#include "service/update_service.h"

#include <gtest/gtest.h>

#include "service/scoped_env.h"
#include "support/loopback_http_server.h"

namespace zantel_lib::service::update_service {
namespace {

using namespace std::chrono_literals;
using zantel_test::LoopbackHttpServer;
using zantel_test::no_answer;
using zantel_test::reply;
using zantel_test::ScopedEnv;

TEST(UpdateVersion, ComparesPartByPartNumericallyElseByBytes) {
  // The checker test below compares its manifests, 0.7.0 and v0.6.0, with this running version, so
  // its cases have to move when the version does.
  EXPECT_EQ(current_version(), "0.6.0");
  const std::pair<const char*, bool> cases[] = {
      {"0.6.0", false},
      {"0.6", false},
      {"0.6.0.0", false},
      {"v0.6.0", false},
      {"vv0.6.0", false},
      {" 0.6.0 ", false},
      {"0.5.9", false},
      {"", false},
      {"0.6.1", true},
      {"0.7", true},
      {"1.0.0", true},
      {"0.10.0", true},
      {"0.6.0.1", true},
      {"0.6.0-beta", true},
      {"V0.7.0", true},
      {"0.6.+1", true},
      {"0.99999999999999999999.0", true},  // too large for a number: "9..." after "6" as bytes
  };
  for (const auto& [candidate, newer] : cases) EXPECT_EQ(is_newer(candidate, "0.6.0"), newer) << candidate;
}

TEST(UpdateManifest, NeedsTextVersionAndUrlAndIgnoresOtherKeys) {
  auto ok = parse_manifest(R"({"notes":"x","url":"https://zantel.example/d","version":"0.7.0"})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (LatestVersionInfo{"0.7.0", "https://zantel.example/d"}));
  for (const char* bad : {"", "not json", "[]", R"({"version":"0.7.0"})", R"({"url":"u"})",
                          R"({"version":7,"url":"u"})", R"({"version":"0.7.0","url":null})"})
    EXPECT_FALSE(parse_manifest(bad).has_value()) << bad;
}

// The status is looked at as well as the body: a 404 fails although it carries a complete
// manifest. An equal version, even with spaces and a "v" around it, is a success without a value.
TEST(UpdateChecker, AnswersNewerNotNewerOrUnreachable) {
  struct Case {
    zantel_test::HttpReply reply;
    std::optional<LatestVersionInfo> newer;
    bool unreachable;
  };
  const Case cases[] = {
      {reply(200, R"({"version":"0.7.0","url":"https://zantel.example/d"})"),
       LatestVersionInfo{"0.7.0", "https://zantel.example/d"}, false},
      {reply(200, R"({"version":" v0.6.0 ","url":"https://zantel.example/d"})"), std::nullopt, false},
      {reply(404, R"({"version":"0.7.0","url":"u"})"), std::nullopt, true},
      {reply(200, "<html>not json</html>", "text/html"), std::nullopt, true},
      {reply(200, R"({"version":"0.7.0"})"), std::nullopt, true},
      {no_answer(), std::nullopt, true},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(c.reply);
    // Only the silent server is meant to run out of time.
    const auto limit = c.reply.never_answer ? std::chrono::milliseconds(300) : std::chrono::milliseconds(60s);
    const auto result = UpdateChecker(server.url("/download/latest.json"), limit).check();
    if (c.unreachable) {
      ASSERT_FALSE(result.has_value()) << c.reply.body;
      EXPECT_EQ(result.error().message(), "latest_manifest_unreachable");
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().full();
      EXPECT_EQ(*result, c.newer);
    }
    ASSERT_TRUE(server.wait_for_requests(1));
    // One request for each check, the failed ones included: nothing is retried.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/download/latest.json");
  }
}

TEST(UpdateChecker, TheEnvironmentPointsTheCheckElsewhere) {
  {
    // Takes away a value that the machine may have set, so that the built-in address is examined,
    // and puts it back at the end of the block.
    ScopedEnv unset("ZANTEL_UPDATE_MANIFEST_URL", std::nullopt);
    EXPECT_TRUE(manifest_url().starts_with("https://")) << manifest_url();
    EXPECT_TRUE(manifest_url().ends_with("/download/latest.json")) << manifest_url();
  }
  LoopbackHttpServer server(reply(200, R"({"version":"1.0.0","url":"https://zantel.example/d"})"));
  // Declared after the server and so destroyed before it: the variable does not outlive the
  // address it names.
  ScopedEnv local("ZANTEL_UPDATE_MANIFEST_URL", server.url("/download/latest.json"));
  const auto result = check_for_update();
  ASSERT_TRUE(result.has_value()) << result.error().full();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version, "1.0.0");
}

}  // namespace
}  // namespace zantel_lib::service::update_service
