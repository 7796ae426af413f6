/*
 * Sends a request through libcurl and hands the answer's body to a BodyReader, following redirects
 * itself. send() builds the header list once and runs a new easy handle for each hop. The
 * callbacks of a hop share a Hop: on_header sorts each finished head into interim, redirect or
 * final, on_body drops or passes on the bytes, and send() reads the flags afterwards to tell what
 * a stopped transfer means. get() is a send into a MemoryReader with a size limit. A failure
 * before the final head is an error result; a later one is kept beside the status and headers.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace zantel_lib::platform::http {

namespace {

constexpr int kMaxRedirects = 10;

void ensure_global_init() {
  // A static local is initialised once, even when several threads make their first request
  // together.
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

// A URL taken apart by the library's own parser; every part is "" when the URL does not parse.
class ParsedUrl {
 public:
  explicit ParsedUrl(std::string_view url) : url_(curl_url()) {
    valid_ = url_ && curl_url_set(url_.get(), CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK;
  }
  bool valid() const { return valid_; }
  std::string part(CURLUPart which, unsigned flags = 0) const {
    char* raw = nullptr;
    // A part the URL does not have is an error to libcurl and gives "" too, such as the port of a
    // URL that writes none, unless the flags ask for the default.
    if (!valid_ || curl_url_get(url_.get(), which, &raw, flags) != CURLUE_OK || !raw) return {};
    // The text is allocated by libcurl and must go back through curl_free.
    std::unique_ptr<char, CurlText> text(raw);
    return text.get();
  }

 private:
  std::unique_ptr<CURLU, UrlDeleter> url_;
  bool valid_ = false;
};

// The URL as errors show it: scheme, host, port and path; credentials, query and fragment left out.
std::string display_url(std::string_view url) {
  const ParsedUrl parsed(url);
  if (!parsed.valid()) return "<invalid URL>";
  const std::string port = parsed.part(CURLUPART_PORT);
  return fmt::format("{}://{}{}{}", parsed.part(CURLUPART_SCHEME), parsed.part(CURLUPART_HOST),
                     port.empty() ? "" : ":" + port, parsed.part(CURLUPART_PATH));
}

// Scheme, host and port (the scheme's default when none is written) agree.
bool same_origin(std::string_view a, std::string_view b) {
  const ParsedUrl first(a), second(b);
  if (!first.valid() || !second.valid()) return false;
  return first.part(CURLUPART_SCHEME) == second.part(CURLUPART_SCHEME) &&
         strcasecmp(first.part(CURLUPART_HOST).c_str(), second.part(CURLUPART_HOST).c_str()) == 0 &&
         first.part(CURLUPART_PORT, CURLU_DEFAULT_PORT) == second.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

bool is_https(std::string_view url) {
  return ParsedUrl(url).part(CURLUPART_SCHEME) == "https";
}

bool followed(Method method, long status) {
  if (status == 307 || status == 308) return true;
  // A PUT moved by 301, 302 or 303 would arrive as a GET without its body: the status stands instead.
  return method != Method::put && (status == 301 || status == 302 || status == 303);
}

bool safe_header_text(std::string_view text) {
  // A line break would end the header line early and start another one.
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// One request of a send: the state its callbacks share.
struct Hop {
  CURL* handle;
  Method method;
  BodyReader* reader;
  std::string_view body;
  std::size_t sent = 0;
  long status = 0;
  bool location = false;             // the head being read names a Location
  bool redirect = false;             // the head of a redirect that is followed
  bool head = false;                 // the head of the final answer
  bool skipped = false;              // the reader left the body unread
  bool refused = false;              // the reader did not take a piece
  std::vector<Header> headers = {};  // of the head being read
};

// "Name: value\r\n" into the head's fields; anything else (the status line, a folded line) is left out.
void add_field(std::string_view line, std::vector<Header>& headers) {
  const auto colon = line.find(':');
  // The line is known not to be empty here, because a colon was found before front() is read.
  if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t') return;
  std::string_view value = line.substr(colon + 1);
  const auto first = value.find_first_not_of(" \t\r\n");
  const auto last = value.find_last_not_of(" \t\r\n");
  value = first == std::string_view::npos ? std::string_view() : value.substr(first, last - first + 1);
  headers.push_back(Header{std::string(line.substr(0, colon)), std::string(value)});
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  // One transfer can bring several heads, such as a 100 before the final one. What was gathered
  // from the earlier head must not count for the next.
  if (line.starts_with("HTTP/")) {  // a new head begins
    hop->location = false;
    hop->headers.clear();
  }
  // The line has no terminating null, so its length is checked before nine characters are
  // compared.
  if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0) hop->location = true;
  if (line != "\r\n" && line != "\n") {
    add_field(line, hop->headers);
    return bytes;
  }
  long code = 0;
  curl_easy_getinfo(hop->handle, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return bytes;  // an interim head; the final one follows
  hop->status = code;
  // A 304, a redirect without a Location or a 302 to a PUT is not followed: it is the final answer
  // and goes to the reader like a 200.
  if (hop->location && followed(hop->method, code)) {
    hop->redirect = true;
  } else {
    hop->head = true;
    // The reader is asked at the end of the head, before the first byte of the body. When it
    // declines, on_body stops the transfer at the first piece that arrives.
    hop->skipped = !hop->reader->accept(code);
  }
  return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const std::size_t bytes = size * count;
  if (hop->redirect) return bytes;  // a redirect's page is dropped
  // Returning less than was given makes libcurl fail the transfer. send() tells a skipped body
  // from a real failure by the flag.
  if (!hop->head || hop->skipped) return 0;
  if (!hop->reader->write(std::string_view(data, bytes))) {
    hop->refused = true;
    return 0;  // makes curl end the transfer
  }
  return bytes;
}

std::size_t on_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  // Returning 0 marks the end of the body. With a buffer of 65536 bytes, a body of 100000 goes out
  // as 65536, then 34464, then 0.
  const std::size_t bytes = std::min(size * count, hop->body.size() - hop->sent);
  std::memcpy(buffer, hop->body.data() + hop->sent, bytes);
  hop->sent += bytes;
  return bytes;
}

int on_seek(void* user, curl_off_t offset, int origin) {
  auto* hop = static_cast<Hop*>(user);
  // libcurl calls this to rewind when it must send the body again within the same transfer. An
  // offset equal to the body's size is valid: the next on_upload then returns 0.
  if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > hop->body.size())
    return CURL_SEEKFUNC_CANTSEEK;
  hop->sent = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

Error transfer_error(CURLcode code, CURL* handle, const char* detail, std::string_view url,
                     const ClientOptions& options) {
  const std::string where = display_url(url);
  // libcurl does not fill the error buffer for every failure; the general text for the code then
  // stands in.
  const std::string reason = detail[0] ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      // Without an overall limit it was the connect or low-speed limit that ran out, so there is
      // no single figure to name and libcurl's reason is given.
      if (options.timeout.count() > 0)
        return Error(fmt::format("request to {} timed out after {} ms", where, options.timeout.count()));
      return Error(fmt::format("request to {} timed out: {}", where, reason));
    case CURLE_COULDNT_CONNECT: {
      // libcurl reports a refused connection and other connect failures under one code; the
      // system's errno tells them apart.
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
    default:
      return Error(fmt::format("request to {} failed: {}", where, reason));
  }
}

// Keeps the body in memory up to a limit.
class MemoryReader final : public BodyReader {
 public:
  explicit MemoryReader(std::size_t limit) : limit_(limit) {}
  bool accept(long) override { return true; }
  bool write(std::string_view piece) override {
    // Tested before the append, so body_ never grows past the limit. With a limit of 100 and 90
    // bytes held, a piece of 10 is taken and one of 11 refused.
    if (body_.size() + piece.size() > limit_) {
      too_large_ = true;
      return false;
    }
    body_.append(piece);
    return true;
  }
  std::string& body() { return body_; }
  bool too_large() const { return too_large_; }

 private:
  std::size_t limit_;
  std::string body_;
  bool too_large_ = false;
};

}  // namespace

// The name is compared without case, and of several fields with the same name the first is
// returned. The lengths must agree first, or a name that merely begins alike would match.
std::optional<std::string> Transfer::header(std::string_view name) const {
  for (const auto& field : headers)
    if (field.name.size() == name.size() && strncasecmp(field.name.data(), name.data(), name.size()) == 0)
      return field.value;
  return std::nullopt;
}

Result<Response> BlockingClient::get(std::string_view url, const std::vector<Header>& headers) const {
  MemoryReader reader(options_.max_body_bytes);
  auto exchange =
      send(Request{.method = Method::get, .url = url, .headers = headers, .credentials = {}, .body = {}},
           reader, true);
  if (!exchange) return fwd(exchange);
  // Comes before the look at body_error: a refused piece also sets body_error, whose general text
  // would hide that the size was the cause.
  if (reader.too_large())
    return fail(
        fmt::format("response from {} is larger than {} bytes", display_url(url), options_.max_body_bytes));
  if (exchange->body_error) return std::unexpected(std::move(*exchange->body_error));
  return Response{exchange->status, std::move(reader.body())};
}

Result<Transfer> BlockingClient::send(const Request& request, BodyReader& reader) const {
  return send(request, reader, false);
}

Result<Transfer> BlockingClient::send(const Request& request, BodyReader& reader,
                                      bool accept_compressed) const {
  ensure_global_init();
  // libcurl keeps only a pointer to this list, so it is built outside the loop and outlives the
  // handles of all hops.
  std::unique_ptr<curl_slist, ListDeleter> header_list;
  for (const auto& h : request.headers) {
    // A colon inside the name would move the border between name and value.
    if (h.name.empty() || !safe_header_text(h.name) || h.name.find(':') != std::string::npos ||
        !safe_header_text(h.value))
      return fail(fmt::format("invalid HTTP header name or value for {}", display_url(request.url)));
    curl_slist* extended =
        curl_slist_append(header_list.get(), fmt::format("{}: {}", h.name, h.value).c_str());
    // On failure the old list is untouched and still owned by header_list, which frees it.
    if (!extended) return fail("could not build the HTTP headers");
    (void)header_list.release();
    // Appending to a list that is not empty returns the same head. Without the release above,
    // reset would free the very list it is given.
    header_list.reset(extended);
  }
  // Copied into strings because libcurl needs null-terminated text, which a view does not promise.
  const std::string username = request.credentials ? std::string(request.credentials->username) : "";
  const std::string password =
      request.credentials ? std::string(request.credentials->password.value_or("")) : "";

  std::string url(request.url);
  for (int redirects = 0;; ++redirects) {
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return fail("could not create an HTTP transfer");
    CURL* h = handle.get();
    Hop hop{.handle = h, .method = request.method, .reader = &reader, .body = request.body};
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // The list of protocols applies to each hop, so a redirect to another scheme such as file:
    // fails as unsupported.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, with our rules for credentials
    // Set anew on each handle, so the limit holds for one hop and not for the whole chain. A
    // timeout of 0 sets no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    // Ends a transfer that stays below low_speed_bytes per second for the whole window, which
    // stops a stalled download without limiting the length of a slow but steady one.
    if (options_.low_speed_window.count() > 0) {
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_bytes);
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.low_speed_window.count()));
    }
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for resolver time-outs in a threaded program
    // libcurl unpacks a compressed answer before on_body sees it, so the limit in get() counts
    // unpacked bytes.
    if (accept_compressed) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    if (header_list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    if (request.method == Method::put) {
      curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(h, CURLOPT_READFUNCTION, on_upload);
      curl_easy_setopt(h, CURLOPT_READDATA, &hop);
      curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, on_seek);
      curl_easy_setopt(h, CURLOPT_SEEKDATA, &hop);
      // Knowing the size beforehand, libcurl can announce it as Content-Length.
      curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method == Method::head) {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    // Compared with the first URL, not with the previous hop: the username and password are left
    // out on a hop to another origin and set again if a later hop leads back. The new handle
    // carries nothing over from the hop before.
    if (request.credentials && same_origin(url, request.url)) {
      curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));  // sent up front
      curl_easy_setopt(h, CURLOPT_USERNAME, username.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    }

    const CURLcode code = curl_easy_perform(h);
    // Looked at before the transfer's code: once the redirect's head is in, a failure while its
    // page was being dropped makes no difference.
    if (hop.redirect) {
      char* location = nullptr;
      curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
      if (location == nullptr) return fail(fmt::format("unusable redirect from {}", display_url(url)));
      // The text belongs to the handle, which is destroyed when the loop goes on, so it is copied
      // here. libcurl has already resolved a relative Location against the current URL.
      const std::string next = location;
      // The first request runs with redirects at 0, so up to eleven requests are sent; a redirect
      // in answer to the eleventh is the error.
      if (redirects == kMaxRedirects)
        return fail(fmt::format("too many redirects from {}", display_url(request.url)));
      // A chain may go from http to https but not back.
      if (is_https(url) && !is_https(next))
        return fail(fmt::format("redirect from {} to a plain connection refused", display_url(url)));
      url = next;
      continue;
    }
    if (code == CURLE_OK) {
      if (!hop.head) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.status);
      return Transfer{hop.status, std::nullopt, std::move(hop.headers)};
    }
    if (!hop.head) return std::unexpected(transfer_error(code, h, detail, url, options_));
    // A reader that declined the body got what it asked for, so the write error this causes counts
    // as success. That is why skipped is tested before the other outcomes.
    if (hop.skipped) return Transfer{hop.status, std::nullopt, std::move(hop.headers)};
    if (hop.refused) return Transfer{hop.status, Error("the body was not taken in"), std::move(hop.headers)};
    // The head arrived but the body broke off: the caller still gets the status and headers, and
    // must check the error before relying on the body.
    return Transfer{hop.status, transfer_error(code, h, detail, url, options_), std::move(hop.headers)};
  }
}

}  // namespace zantel_lib::platform::http
