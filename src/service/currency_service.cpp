#include "service/currency_service.h"

#include "infra/db/transaction.h"

namespace zantel_lib::service::currency_service {

namespace {

constexpr std::string_view kQueryBaseCurrency = "SELECT value FROM app_metadata WHERE key = 'base_currency'";
constexpr std::string_view kQueryBaseCurrencySet =
    "SELECT value FROM app_metadata WHERE key = 'base_currency' AND value IS NOT NULL";
constexpr std::string_view kStoreBaseCurrency =
    "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)";
constexpr std::string_view kUnsetBaseCurrency =
    "UPDATE app_metadata SET value = NULL WHERE key = 'base_currency'";

auto optional_text_column(const infra::db::Row& row) {
  return row.get_optional_text(0);
}

}  // namespace

platform::Result<std::optional<std::string>> get_base_currency(infra::db::Connection& connection) {
  auto row = connection.query_optional(kQueryBaseCurrency, {}, optional_text_column);
  if (!row) return fwd(row);
  return row->value_or(std::nullopt);
}

platform::Result<void> set_base_currency(infra::db::Connection& connection, std::string_view currency) {
  // The check and the write share one transaction, so no other connection can set it in between.
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  auto stored = connection.query_optional(kQueryBaseCurrencySet, {}, optional_text_column);
  if (!stored) return fwd(stored);
  if (stored->has_value()) return platform::fail(std::string(kAlreadySet));
  if (auto written = replace_base_currency(connection, std::string(currency)); !written) return written;
  return scope->commit();
}

platform::Result<void> replace_base_currency(infra::db::Connection& connection,
                                             const std::optional<std::string>& currency) {
  if (auto written = connection.execute(kStoreBaseCurrency, {currency}); !written) return fwd(written);
  return {};
}

platform::Result<void> unset_base_currency(infra::db::Connection& connection) {
  if (auto written = connection.execute(kUnsetBaseCurrency); !written) return fwd(written);
  return {};
}

std::string read_base_currency(infra::db::Connection& connection) {
  auto stored = get_base_currency(connection);
  if (stored && *stored) return std::move(**stored);
  return std::string(kFallbackBaseCurrency);
}

}  // namespace zantel_lib::service::currency_service
