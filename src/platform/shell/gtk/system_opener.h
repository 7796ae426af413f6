// Opens an address with the desktop's default handler for its scheme (a browser, the mail or
// telephone program), without a shell in between. Callers check the address with opener_allows
// first. Any thread.
#pragma once

#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::shell {

Result<void> open_with_system_handler(std::string_view url);

}  // namespace zantel_lib::platform::shell
