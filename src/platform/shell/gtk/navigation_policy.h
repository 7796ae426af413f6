// What the desktop window does with a navigation the web view asks about: the page's own origin
// loads, a link meant for a new window (or clicked with Ctrl or Shift) to a web, mail or telephone
// address goes to the system's handler, and everything else is blocked. Pure; any thread.
#pragma once

#include <string_view>

namespace zantel_lib::platform::shell {

// The page's fixed origin: the same on every run, so its local storage survives restarts.
inline constexpr std::string_view kAppScheme = "zantel";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppStartUrl = "zantel://app/";

// Whether `url` lies on the page's own origin (scheme and host in any case).
bool is_app_url(std::string_view url);

struct NavigationRequest {
  std::string_view url;
  bool new_window = false;  // the page asked for a new window (target "_blank", window.open)
  bool link_click = false;  // started by a click on a link
  bool primary_button = false;
  bool ctrl = false;
  bool shift = false;
  bool meta = false;
  bool alt = false;
};

enum class NavigationVerdict {
  load,             // let the web view load it
  open_externally,  // cancel it and open the address with the system's handler
  block,            // cancel it
};

NavigationVerdict decide_navigation(const NavigationRequest& request);

}  // namespace zantel_lib::platform::shell
