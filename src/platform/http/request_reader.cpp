#include "platform/http/request_reader.h"

#include <boost/beast/http/error.hpp>

namespace zantel_lib::platform::http {

namespace bhttp = boost::beast::http;

namespace {

// Room for the fields a client usually sends, so that the list seldom grows while they are read.
constexpr std::size_t kUsualFields = 8;

std::string_view view(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

}  // namespace

RequestReader::RequestReader() {
  request_.headers.reserve(kUsualFields);
}

void RequestReader::on_request_impl(bhttp::verb method, string_view method_string, string_view target, int,
                                    error_code&) {
  verb_ = method;
  request_.method = view(method_string);
  request_.target = view(target);
}

// A request reader is never given a status line.
void RequestReader::on_response_impl(int, string_view, int, error_code&) {}

void RequestReader::on_field_impl(bhttp::field name, string_view name_string, string_view value,
                                  error_code&) {
  if (name == bhttp::field::host) ++hosts_;
  if (name == bhttp::field::origin) ++origins_;
  request_.headers.emplace_back(view(name_string), view(value));
}

void RequestReader::on_header_impl(error_code&) {}

// Appended part by part rather than zero-filled first and copied in, which for an upload of tens of
// megabytes would be a pass over all of it.
void RequestReader::on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& error) {
  if (!length) return;
  if (*length > request_.body.max_size()) {
    error = bhttp::error::buffer_overflow;
    return;
  }
  request_.body.reserve(static_cast<std::size_t>(*length));
}

std::size_t RequestReader::on_body_impl(string_view part, error_code& error) {
  return append_body(part, error);
}

void RequestReader::on_chunk_header_impl(std::uint64_t, string_view, error_code&) {}

std::size_t RequestReader::on_chunk_body_impl(std::uint64_t, string_view part, error_code& error) {
  return append_body(part, error);
}

void RequestReader::on_finish_impl(error_code&) {}

std::size_t RequestReader::append_body(string_view part, error_code& error) {
  if (part.size() > request_.body.max_size() - request_.body.size()) {
    error = bhttp::error::buffer_overflow;
    return 0;
  }
  request_.body.append(part.data(), part.size());
  return part.size();
}

}  // namespace zantel_lib::platform::http
