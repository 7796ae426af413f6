// Reads the columns of one result row in the order a mapping chooses and keeps the first failure, so a
// row mapping reads as a list of fields yet reports the error of the first column that fails. After a
// failure every further read is skipped and yields an empty value. Used by the repositories on their
// caller's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infra/db/sqlite.h"
#include "platform/text/utf8.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::infra::repo {

class ColumnReader {
 public:
  explicit ColumnReader(const db::Row& row) : row_(row) {}

  const db::Row& row() const { return row_; }
  bool failed() const { return error_.has_value(); }

  std::string text(int index) { return take(row_.get_text(index)); }
  // Valid until the row's statement steps again.
  std::string_view text_view(int index) {
    if (auto ascii = ascii_text(index)) return *ascii;
    return take(row_.get_text_view(index));
  }
  std::optional<std::string> optional_text(int index) { return take(row_.get_optional_text(index)); }
  // Valid until the row's statement steps again.
  std::optional<std::string_view> optional_text_view(int index) {
    if (auto ascii = ascii_text(index)) return ascii;
    return take(row_.get_optional_text_view(index));
  }
  std::int32_t int32(int index) { return take(row_.get_int32(index)); }
  std::int64_t int64(int index) { return take(row_.get_int64(index)); }
  double real(int index) {
    if (auto stored = stored_real(index)) return *stored;
    return take(row_.get_double(index));
  }
  std::optional<double> optional_real(int index) {
    if (auto stored = stored_real(index)) return stored;
    return take(row_.get_optional_double(index));
  }
  bool boolean(int index) { return take(row_.get_bool(index)); }
  // The id tables of the account hierarchy read an id text that is no UUID as the nil UUID.
  platform::uuid::Uuid uuid_or_nil(int index) {
    return platform::uuid::Uuid::parse(text_view(index)).value_or(platform::uuid::Uuid::nil());
  }

  // Keeps the value of a successful result, or its error when it is the first.
  template <class T>
  T take(db::Result<T> result) {
    if (error_) return T{};
    if (!result) {
      error_ = std::move(result.error());
      return T{};
    }
    return std::move(*result);
  }
  // `value` when every read succeeded, else the first failure.
  template <class T>
  db::Result<T> finish(T value) {
    if (error_) return std::unexpected(std::move(*error_));
    return value;
  }
  db::Result<void> finish() {
    if (error_) return std::unexpected(std::move(*error_));
    return {};
  }

 private:
  // The common cases decided without building a result, which a row of many columns pays for often: an
  // ASCII text (no UTF-8 check needed) and a REAL. None for anything else, left to the full read, and
  // after a failure, so that later reads still yield empty values.
  std::optional<std::string_view> ascii_text(int index) const {
    if (error_) return std::nullopt;
    const auto bytes = row_.text_bytes(index);
    return bytes && platform::text::is_ascii(*bytes) ? bytes : std::nullopt;
  }
  std::optional<double> stored_real(int index) const {
    return error_ ? std::nullopt : row_.real_value(index);
  }

  const db::Row& row_;
  std::optional<db::Error> error_;
};

}  // namespace zantel_lib::infra::repo
