// The server's reader of one request: Beast's parser judges the syntax and the limits, and each part is
// copied once, straight into an IncomingRequest, without Beast's field container (an allocation and a
// tree insert a field, then a copy of each field out of it). Included only by the server's sources.
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <cstdint>

#include "platform/http/http_server.h"

namespace zantel_lib::platform::http {

class RequestReader final : public boost::beast::http::basic_parser<true> {
 public:
  RequestReader();

  IncomingRequest& request() { return request_; }
  boost::beast::http::verb verb() const { return verb_; }
  // How many Host and Origin fields came: a request may carry each at most once.
  std::size_t hosts() const { return hosts_; }
  std::size_t origins() const { return origins_; }

 private:
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(boost::beast::http::verb method, string_view method_string, string_view target,
                       int version, error_code& error) override;
  void on_response_impl(int status, string_view reason, int version, error_code& error) override;
  void on_field_impl(boost::beast::http::field name, string_view name_string, string_view value,
                     error_code& error) override;
  void on_header_impl(error_code& error) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& error) override;
  std::size_t on_body_impl(string_view part, error_code& error) override;
  void on_chunk_header_impl(std::uint64_t size, string_view extensions, error_code& error) override;
  std::size_t on_chunk_body_impl(std::uint64_t remain, string_view part, error_code& error) override;
  void on_finish_impl(error_code& error) override;

  std::size_t append_body(string_view part, error_code& error);

  IncomingRequest request_;
  boost::beast::http::verb verb_ = boost::beast::http::verb::unknown;
  std::size_t hosts_ = 0;
  std::size_t origins_ = 0;
};

}  // namespace zantel_lib::platform::http
