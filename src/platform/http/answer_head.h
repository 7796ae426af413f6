// The status line and header lines of the server's answers as they go on the wire, written straight
// into one string: no header container, no serializer. Plain functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http_server.h"

namespace zantel_lib::platform::http {

// "HTTP/1.1 <status> <reason>", Content-Type unless `content_type` is empty, `headers` in their order
// (one of the same name as a later one, compared without case, is left out, so the later replaces it),
// "Connection: close" unless `keep_alive`, Content-Length when `length` is given, and the blank line.
// `room` more bytes are reserved behind it, for the body the caller appends.
std::string answer_head(unsigned status, std::string_view content_type, const HeaderList& headers,
                        bool keep_alive, std::optional<std::size_t> length, std::size_t room = 0);

}  // namespace zantel_lib::platform::http
