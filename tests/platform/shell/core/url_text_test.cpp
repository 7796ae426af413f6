/*
 * Checks how text is taken out of a URL: percent decoding, which must give valid UTF-8 whatever
 * the input, and query lookup by exact name.
 */
#include "platform/shell/core/url_text.h"

#include <gtest/gtest.h>

namespace zantel_lib::platform::shell {
namespace {

TEST(UrlText, PercentDecodingKeepsMalformedEscapesAndRepairsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"/assets/a%20b.js", "/assets/a b.js"},
      {"shell%3Alog.write", "shell:log.write"},
      {"%e4%bd%a0%E5%A5%BD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"a+b", "a+b"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // an overlong "/" is no "/"
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(UrlText, QueryParametersAreFoundByExactName) {
  EXPECT_EQ(query_param("token=abc", "token"), "abc");
  // The first of two equal names wins. In a query a bare "+" is a space while "%2B" is a real
  // plus, so "a%2Bb+c" reads "a+b c"; percent_decode alone leaves "+" as it is.
  EXPECT_EQ(query_param("x=1&token=a%2Bb+c&token=second", "token"), "a+b c");
  EXPECT_EQ(query_param("tokens=1&token", "token"), "");
  EXPECT_EQ(query_param("xtoken=1", "token"), std::nullopt);
  EXPECT_EQ(query_param("", "token"), std::nullopt);
}

}  // namespace
}  // namespace zantel_lib::platform::shell
