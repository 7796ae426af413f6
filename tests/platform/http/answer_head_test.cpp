/*
 * Checks the head text that answer_head builds in two ways. For answers of known length the
 * expected text comes from serialized_head, which builds the same answer as a Beast message and
 * collects what its serializer writes, so those heads are not spelled out by hand. For a stream
 * without a length the expected head is a literal.
 */
#include "platform/http/answer_head.h"

#include <gtest/gtest.h>

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>

namespace zantel_lib::platform::http {
namespace {

namespace bhttp = boost::beast::http;

// The head Beast's serializer writes for the same answer, the form the server's answers had before
// they were written straight.
std::string serialized_head(unsigned status, const std::string& content_type, const HeaderList& headers,
                            bool keep_alive, std::size_t length) {
  bhttp::response<bhttp::empty_body> message(static_cast<bhttp::status>(status), 11);
  if (!content_type.empty()) message.set(bhttp::field::content_type, content_type);
  // set replaces a field of the same name whatever its case, where insert would keep both: Vary: a
  // followed by VARY: b leaves one field with b. The content type is set before this loop so that
  // a header can replace it.
  for (const auto& [name, value] : headers) message.set(name, value);
  // Connection and length are settled after the loop, so they win over headers of those names: a
  // Content-Length of 9 with a length of 3 ends as 3.
  message.keep_alive(keep_alive);
  message.content_length(length);
  bhttp::response_serializer<bhttp::empty_body> serializer(message);
  std::string out;
  boost::beast::error_code error;
  while (!error && !serializer.is_done()) {
    serializer.next(error, [&](boost::beast::error_code&, const auto& buffers) {
      out += boost::beast::buffers_to_string(buffers);
      // next offers the pending buffers again until they are consumed, so without this call the
      // loop would not end.
      serializer.consume(boost::beast::buffer_bytes(buffers));
    });
  }
  return out;
}

TEST(AnswerHead, IsByteForByteWhatTheSerializerWrote) {
  struct Case {
    unsigned status;
    std::string content_type;
    HeaderList headers;
    bool keep_alive;
    std::size_t length;
  };
  const Case cases[] = {
      {200,
       "application/json",
       {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}},
       true,
       42},
      {200, "application/json", {}, false, 0},
      {404, "text/plain; charset=utf-8", {{"Vary", "Accept-Encoding"}}, true, 15},
      {413, "text/plain; charset=utf-8", {}, false, 123456789},
      {202, "", {{"Mcp-Session-Id", "abc"}}, true, 0},
      {299, "text/plain", {}, true, 1},  // a code without a reason phrase
      // A later header of the same name, in any case, takes the place of the earlier one, and of the
      // content type.
      {200, "text/html", {{"Vary", "a"}, {"content-type", "text/css"}, {"VARY", "b"}}, true, 3},
      {200, "text/html", {{"Content-Length", "9"}, {"Connection", "keep-alive"}}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.content_type << " keep-alive " << c.keep_alive);
    EXPECT_EQ(answer_head(c.status, c.content_type, c.headers, c.keep_alive, c.length),
              serialized_head(c.status, c.content_type, c.headers, c.keep_alive, c.length));
  }
}

TEST(AnswerHead, AStreamHeadHasNoLengthAndClosesTheConnection) {
  EXPECT_EQ(answer_head(200, "text/event-stream", {{"Cache-Control", "no-cache"}}, false, std::nullopt),
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
            "Connection: close\r\n\r\n");
}

}  // namespace
}  // namespace zantel_lib::platform::http
