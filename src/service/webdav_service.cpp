/*
 * Moves the whole database between this machine and one remote file over blocking HTTP. A push
 * serializes the database into memory, asks for the remote version with HEAD, sends the PUT only
 * if that version matches the recorded one or the file is absent, then asks again and records the
 * answer. A pull streams the GET body into a PulledDatabase, installs it once the exchange, status
 * and body have passed, and records the version from the same answer. Both directions share the
 * record kept under the URL that remote_file_url builds. A version that cannot be recorded is
 * logged and does not fail a finished transfer.
 */
#include "service/webdav_service.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <vector>

#include "infra/db/db.h"
#include "model/settings.h"
#include "platform/http/http_client.h"
#include "platform/http/status_text.h"
#include "platform/log/log.h"
#include "service/pulled_database.h"
#include "service/webdav_sync_state.h"

namespace zantel_lib::service::webdav_service {

namespace {

namespace http = platform::http;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Result;

constexpr std::string_view kTarget = "webdav";

// No cap on the whole transfer, so a large file on a slow link gets through; a server that cannot be
// reached or a transfer that stalls ends instead.
constexpr http::ClientOptions kLimits{.timeout = 0ms,
                                      .connect_timeout = 30s,
                                      .low_speed_window = 60s,
                                      .low_speed_bytes = 1,
                                      .max_body_bytes = 0};  // bodies are never kept in memory

// The steady clock keeps a change of the system time out of the figure. Fractions are cut off, so
// 1.9 ms is logged as 1.
std::int64_t elapsed_ms(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The password is handed over as a view of the account's own string, so the account must outlive
// the request. An absent password stays absent and does not become an empty one.
http::BasicCredentials credentials(const model::WebDavSettings& account) {
  return {account.username,
          account.password ? std::optional<std::string_view>(*account.password) : std::nullopt};
}

// A push reads no answer body.
class NoBody final : public http::BodyReader {
 public:
  bool accept(long) override { return false; }
  bool write(std::string_view) override { return false; }
};

// The image is returned after the local connection has closed, so a long upload holds no
// connection to the database.
Result<infra::db::Image> read_image(const std::filesystem::path& db_path) {
  auto connection = infra::db::open_read_only(db_path);
  if (!connection) return fwd(connection);
  return connection->serialize();
}

// Both headers are kept because equality compares both: a new Last-Modified under an unchanged
// entity tag still counts as another version.
RemoteVersion version_of(const http::Transfer& answer) {
  return {answer.header("ETag"), answer.header("Last-Modified")};
}

// A failed Result means the exchange itself failed. A 404 or 500 arrives as a Transfer, so the
// caller must look at its status.
Result<http::Transfer> head(const http::BlockingClient& client, const model::WebDavSettings& account,
                            std::string_view url) {
  NoBody no_body;
  return client.send(http::Request{.method = http::Method::head,
                                   .url = url,
                                   .headers = {},
                                   .credentials = credentials(account),
                                   .body = {}},
                     no_body);
}

// Serves the HEAD and the PUT alike, so the user reads the same message whichever of the two the
// server turned down.
Result<void> push_failed(long status, Clock::time_point start) {
  const std::string text = http::status_text(status);
  platform::log::error(kTarget, "push: failed, status: {}, elapsed_ms: {}", text, elapsed_ms(start));
  return platform::fail(fmt::format("WebDAV push failed with status: {}", text));
}

// Reached in two ways: the HEAD shows a version other than the recorded one, or the server answers
// the PUT with 412. Both return the same text.
Result<void> push_refused(Clock::time_point start) {
  platform::log::error(
      kTarget, "push: refused, the server's copy changed since this machine last synced, elapsed_ms: {}",
      elapsed_ms(start));
  return platform::fail(std::string(kRemoteChanged));
}

// The conditions that make a server which honours them refuse the PUT when the file changed after the
// HEAD; none for a file that is not there yet, as for a first push.
std::vector<http::Header> preconditions(const std::optional<RemoteVersion>& present) {
  if (!present) return {};
  // One condition at most is sent. The entity tag goes first because Last-Modified counts in whole
  // seconds and cannot tell apart two changes within one.
  if (present->etag) return {{"If-Match", *present->etag}};
  if (present->last_modified) return {{"If-Unmodified-Since", *present->last_modified}};
  return {};
}

// What the server holds after our PUT, as the next push will compare it. Not learning it leaves the
// record of the version before, which makes that push refuse: a pull settles it.
void remember_pushed(const http::BlockingClient& client, const model::WebDavSettings& account,
                     std::string_view url, const std::filesystem::path& db_path) {
  auto after = head(client, account, url);
  if (!after || !after->success()) {
    platform::log::warn(kTarget, "push: the server's version of the pushed file could not be read");
    return;
  }
  // The upload is already done here, so a failed write is only logged; an error would report as
  // failed a push that the server has accepted.
  if (auto kept = remember(db_path, url, version_of(*after)); !kept)
    platform::log::warn(kTarget, "push: the version pushed could not be recorded: {}",
                        kept.error().message());
}

}  // namespace

std::string remote_file_url(std::string_view base_url) {
  // For "dav//" the last character that is not a slash is at 2, so three characters are kept and
  // the result is "dav/zantel.db". An empty base, or one of slashes alone, gives "/zantel.db".
  const auto last = base_url.find_last_not_of('/');
  return fmt::format("{}/zantel.db", last == std::string_view::npos ? "" : base_url.substr(0, last + 1));
}

Result<void> upload_database(const model::WebDavSettings& account, const std::filesystem::path& db_path) {
  const http::BlockingClient client(kLimits);
  const auto start = Clock::now();
  // Read before any request, so a local failure leaves the server untouched.
  auto image = read_image(db_path);
  if (!image)
    return std::unexpected(std::move(image.error()).context("Failed to read local database for WebDAV push"));
  // A view into the image, which must stay alive until the PUT has returned.
  const std::string_view bytes = image->bytes();
  platform::log::info(kTarget, "push: uploading {} bytes", bytes.size());

  const std::string url = remote_file_url(account.url);
  // The client's texts name the URL, which may carry credentials: only our own words leave here.
  auto present = head(client, account, url);
  if (!present) return platform::fail("Failed to send PUT request to WebDAV");
  // Stays empty after a 404, which skips the comparison and also leaves the PUT without a
  // condition.
  std::optional<RemoteVersion> seen;
  if (present->success()) {
    seen = version_of(*present);
    // A missing record compares unequal to any version, so a file this machine never recorded is
    // refused just as a changed one is.
    if (last_seen(db_path, url) != seen) return push_refused(start);
  } else if (present->status != 404) {
    // Only a 404 counts as "no file yet". A 401 or 500 says nothing about the file, so the push
    // ends before the PUT.
    return push_failed(present->status, start);
  }

  std::vector<http::Header> headers{{"Content-Type", "application/octet-stream"}};
  std::ranges::move(preconditions(seen), std::back_inserter(headers));
  NoBody no_body;
  auto exchange = client.send(http::Request{.method = http::Method::put,
                                            .url = url,
                                            .headers = std::move(headers),
                                            .credentials = credentials(account),
                                            .body = bytes},
                              no_body);
  if (!exchange) return platform::fail("Failed to send PUT request to WebDAV");
  // Tested before the general failure below, which would otherwise report a 412 as a bare status
  // and lose the advice to pull first.
  if (exchange->status == 412) return push_refused(start);
  if (!exchange->success()) return push_failed(exchange->status, start);
  remember_pushed(client, account, url, db_path);
  platform::log::info(kTarget, "push: success, elapsed_ms: {}", elapsed_ms(start));
  return {};
}

Result<std::optional<std::filesystem::path>> download_database(const model::WebDavSettings& account,
                                                               const std::filesystem::path& db_path) {
  const http::BlockingClient client(kLimits);
  const auto start = Clock::now();
  const std::string url = remote_file_url(account.url);
  // Serves as the GET's body reader, then answers for what it received: a local write failure, a
  // refusal, or a database ready to install.
  PulledDatabase pulled(db_path);
  auto exchange = client.send(http::Request{.method = http::Method::get,
                                            .url = url,
                                            .headers = {},
                                            .credentials = credentials(account),
                                            .body = {}},
                              pulled);
  if (!exchange) return platform::fail("Failed to send GET request to WebDAV for pull");
  // The status comes before the reader's verdict, so an error page is reported by its status and
  // not as a bad database.
  if (!exchange->success()) {
    const std::string status = http::status_text(exchange->status);
    platform::log::error(kTarget, "pull: failed, status: {}, elapsed_ms: {}", status, elapsed_ms(start));
    if (exchange->status == 404) return platform::fail("zantel.db not found on WebDAV server.");
    return platform::fail(fmt::format("WebDAV pull failed with status: {}", status));
  }
  // The reader's own reasons are asked before body_error, so they keep their exact text even if
  // the body also ended early.
  if (pulled.local_failure()) return platform::fail(std::string(kWriteFailed));
  if (pulled.refused()) return platform::fail(std::string(pulled.refusal()));
  if (exchange->body_error) return platform::fail("Failed to read downloaded DB bytes");
  auto installed = pulled.install();
  if (!installed) return installed;
  // The outer Result holds success or failure, the inner optional the kept copy's path; it is
  // empty when there was no database to replace.
  if (*installed)
    platform::log::info(kTarget, "pull: the database it replaced is kept as {}", (*installed)->string());
  // The version comes from the GET's own answer. A later HEAD could describe a file another
  // machine uploaded meanwhile, and the next push would then overwrite it unseen. Recording
  // follows the install, so a failed pull leaves the old record.
  if (auto kept = remember(db_path, url, version_of(*exchange)); !kept)
    platform::log::warn(kTarget, "pull: the version pulled could not be recorded: {}",
                        kept.error().message());
  platform::log::info(kTarget, "pull: success, elapsed_ms: {}", elapsed_ms(start));
  return installed;
}

}  // namespace zantel_lib::service::webdav_service
