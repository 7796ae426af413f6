/*
 * Reads, stores and clears the base currency, kept as a single keyed row whose value may be NULL.
 */
#include "infra/repo/metadata_repo.h"

#include "infra/repo/repo_support.h"

namespace zantel_lib::infra::repo::metadata_repo {

namespace {

constexpr std::string_view kGetBaseCurrency = "SELECT value FROM app_metadata WHERE key = 'base_currency'";
constexpr std::string_view kStoreBaseCurrency =
    "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)";
constexpr std::string_view kUnsetBaseCurrency =
    "UPDATE app_metadata SET value = NULL WHERE key = 'base_currency'";

}  // namespace

Result<std::optional<std::string>> get_base_currency(Connection& connection) {
  auto row = connection.query_optional(kGetBaseCurrency, {},
                                       [](const db::Row& row) { return row.get_optional_text(0); });
  if (!row) return fwd(row);
  // Two levels of optional collapse into one here: the outer is empty when the row is missing, the
  // inner when its value is NULL. Callers get none in both cases and cannot tell them apart.
  return row->value_or(std::nullopt);
}

Result<void> store_base_currency(Connection& connection, const std::optional<std::string>& currency) {
  return execute(connection, kStoreBaseCurrency, {currency});
}

Result<void> unset_base_currency(Connection& connection) {
  return execute(connection, kUnsetBaseCurrency);
}

}  // namespace zantel_lib::infra::repo::metadata_repo
