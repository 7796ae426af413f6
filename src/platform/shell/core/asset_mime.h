// Content types of the embedded front-end files. Used by the asset-table generator at build time, so
// the served type is fixed per file; pure, callable from any thread.
#pragma once

#include <string_view>

namespace zantel_lib::platform::shell {

// The type of the file stored under `key` ("/assets/main-x.css"): from the signature in its first
// bytes where the format has one, else from the extension of the key, else "text/html".
std::string_view asset_mime_type(std::string_view key, std::string_view first_bytes);

}  // namespace zantel_lib::platform::shell
