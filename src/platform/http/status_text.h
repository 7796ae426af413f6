// The wording of HTTP status codes from our own table of standard reason phrases, so that texts never
// carry what a server chose to send. Plain functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::platform::http {

// The standard reason phrase of `status` ("Unauthorized" for 401), or none for a code without one.
std::optional<std::string_view> reason_phrase(long status);

// The code, a blank and its reason phrase ("401 Unauthorized"); "<unknown status code>" stands in for
// the phrase of a code without one.
std::string status_text(long status);

}  // namespace zantel_lib::platform::http
