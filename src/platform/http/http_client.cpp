#include "platform/http/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cerrno>
#include <memory>

namespace zantel_lib::platform::http {

namespace {

void ensure_global_init() {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;  // a failed init shows again as a failed curl_easy_init
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};

// The URL as errors show it: scheme, host, port and path; credentials, query and fragment left out.
std::string display_url(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return "<invalid URL>";
  auto part = [&](CURLUPart which) -> std::string {
    char* raw = nullptr;
    if (curl_url_get(parsed.get(), which, &raw, 0) != CURLUE_OK || !raw) return {};
    std::unique_ptr<char, CurlText> text(raw);
    return text.get();
  };
  const std::string port = part(CURLUPART_PORT);
  return fmt::format("{}://{}{}{}", part(CURLUPART_SCHEME), part(CURLUPART_HOST),
                     port.empty() ? "" : ":" + port, part(CURLUPART_PATH));
}

struct Transfer {
  std::string body;
  std::size_t limit;
  bool too_large = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->limit) {
    transfer->too_large = true;
    return 0;  // makes curl end the transfer
  }
  transfer->body.append(data, bytes);
  return bytes;
}

bool safe_header_text(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

Error transfer_error(CURLcode code, CURL* handle, const char* detail, std::string_view url,
                     const ClientOptions& options, const Transfer& transfer) {
  const std::string where = display_url(url);
  const std::string reason = detail[0] ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Error(fmt::format("request to {} timed out after {} ms", where, options.timeout.count()));
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED) return Error(fmt::format("connection to {} refused", where));
      return Error(fmt::format("could not connect to {}: {}", where, reason));
    }
    case CURLE_COULDNT_RESOLVE_HOST:
      return Error(fmt::format("could not resolve the host of {}", where));
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Error(fmt::format("could not resolve the proxy for {}", where));
    case CURLE_URL_MALFORMAT:
      return Error(fmt::format("invalid URL: {}", where));
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Error(fmt::format("unsupported URL scheme: {}", where));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return Error(fmt::format("TLS failure with {}: {}", where, reason));
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return Error(fmt::format("response from {} is larger than {} bytes", where, options.max_body_bytes));
      [[fallthrough]];
    default:
      return Error(fmt::format("request to {} failed: {}", where, reason));
  }
}

}  // namespace

Result<Response> BlockingClient::get(std::string_view url, const std::vector<Header>& headers) const {
  ensure_global_init();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) return fail("could not create an HTTP transfer");

  std::unique_ptr<curl_slist, ListDeleter> header_list;
  for (const auto& h : headers) {
    if (h.name.empty() || !safe_header_text(h.name) || h.name.find(':') != std::string::npos ||
        !safe_header_text(h.value))
      return fail(fmt::format("invalid HTTP header name or value for {}", display_url(url)));
    curl_slist* extended =
        curl_slist_append(header_list.get(), fmt::format("{}: {}", h.name, h.value).c_str());
    if (!extended) return fail("could not build the HTTP headers");
    (void)header_list.release();
    header_list.reset(extended);
  }

  Transfer transfer{.body = {}, .limit = options_.max_body_bytes};
  char detail[CURL_ERROR_SIZE] = {};
  const std::string target(url);
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, target.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for resolver time-outs in a threaded program
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  if (header_list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return std::unexpected(transfer_error(code, h, detail, url, options_, transfer));

  Response response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(transfer.body);
  return response;
}

}  // namespace zantel_lib::platform::http
