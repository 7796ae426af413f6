#include "platform/shell/gtk/navigation_policy.h"

#include <gtest/gtest.h>

namespace zantel_lib::platform::shell {
namespace {

using V = NavigationVerdict;

TEST(NavigationPolicy, OnlyThePagesOwnOriginLoadsAndOnlyOutwardLinksGoToTheSystem) {
  struct Case {
    const char* what;
    NavigationRequest request;
    NavigationVerdict verdict;
  };
  const auto link = [](const char* url) {
    return NavigationRequest{.url = url, .link_click = true, .primary_button = true};
  };
  const auto blank = [&](const char* url) {
    NavigationRequest r = link(url);
    r.new_window = true;
    return r;
  };
  // Takes a pointer to member, so one helper can set whichever modifier flag a case names on a
  // copy of the request.
  const auto with = [](NavigationRequest r, bool NavigationRequest::*key) {
    r.*key = true;
    return r;
  };
  NavigationRequest middle = blank("https://example.org/");
  middle.primary_button = false;
  // Same address and new_window as the _blank web link that opens externally, but link_click is
  // not set, and that alone turns the verdict to block.
  NavigationRequest script_open{.url = "https://example.org/", .new_window = true};
  const Case cases[] = {
      {"start page", {.url = "zantel://app/"}, V::load},
      {"route of the page", link("zantel://app/assets/institutions/1?tab=x#top"), V::load},
      {"origin in upper case", {.url = "ZANTEL://APP/settings"}, V::load},
      {"other host of the scheme", {.url = "zantel://evil/"}, V::block},
      {"host with a port", {.url = "zantel://app:80/"}, V::block},
      {"look-alike host", {.url = "zantel://app.evil/"}, V::block},
      {"user info before the host", {.url = "zantel://app@evil/"}, V::block},
      {"plain link to the web", link("https://example.org/"), V::block},
      {"_blank link to the web", blank("https://example.org/"), V::open_externally},
      {"_blank mail link", blank("mailto:me@example.org"), V::open_externally},
      {"_blank telephone link", blank("tel:+41000000"), V::open_externally},
      {"ctrl-click on a web link", with(link("http://example.org/"), &NavigationRequest::ctrl),
       V::open_externally},
      {"shift-click on a web link", with(link("http://example.org/"), &NavigationRequest::shift),
       V::open_externally},
      {"_blank with meta held", with(blank("https://example.org/"), &NavigationRequest::meta), V::block},
      {"_blank with alt held", with(blank("https://example.org/"), &NavigationRequest::alt), V::block},
      {"_blank with the middle button", middle, V::block},
      {"window.open without a click", script_open, V::block},
      {"_blank file link", blank("file:///etc/passwd"), V::block},
      {"_blank javascript link", blank("javascript:alert(1)"), V::block},
      {"_blank link of the page itself", blank("zantel://app/help"), V::block},
      {"ctrl-click on a page link", with(link("zantel://app/help"), &NavigationRequest::ctrl), V::load},
      {"frame to about:blank", {.url = "about:blank"}, V::block},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_navigation(c.request), c.verdict) << c.what;
  }
}

}  // namespace
}  // namespace zantel_lib::platform::shell
