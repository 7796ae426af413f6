#include "platform/shell/gtk/navigation_policy.h"

#include "platform/shell/core/grants.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

bool is_app_url(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || !text::equals_ignoring_case(url.substr(0, colon), kAppScheme))
    return false;
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const std::size_t end = rest.find_first_of("/?#");
  // No user info, no port: the authority is exactly the host.
  return text::equals_ignoring_case(rest.substr(0, end), kAppHost);
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  const bool wants_outside = request.new_window || request.ctrl || request.shift;
  if (request.link_click && request.primary_button && !request.meta && !request.alt && wants_outside &&
      opener_allows(request.url)) {
    return NavigationVerdict::open_externally;
  }
  // There is only one window: nothing opens a second one, not even a page of our own origin.
  if (request.new_window) return NavigationVerdict::block;
  return is_app_url(request.url) ? NavigationVerdict::load : NavigationVerdict::block;
}

}  // namespace zantel_lib::platform::shell
