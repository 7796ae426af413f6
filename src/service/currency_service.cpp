/*
 * Reads and writes the base currency through the metadata repository on the caller's connection.
 * Only the set path adds a rule, refusing when a value exists, and opens a transaction for it; the
 * others pass straight through.
 */
#include "service/currency_service.h"

#include "infra/db/transaction.h"
#include "infra/repo/metadata_repo.h"

namespace zantel_lib::service::currency_service {

namespace metadata_repo = infra::repo::metadata_repo;

platform::Result<std::optional<std::string>> get_base_currency(infra::db::Connection& connection) {
  return metadata_repo::get_base_currency(connection);
}

platform::Result<void> set_base_currency(infra::db::Connection& connection, std::string_view currency) {
  // The check and the write share one transaction, so no other connection can set it in between.
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  auto stored = metadata_repo::get_base_currency(connection);
  if (!stored) return fwd(stored);
  // Returning here skips the commit, so the transaction ends with nothing written.
  if (stored->has_value()) return platform::fail(std::string(kAlreadySet));
  if (auto written = metadata_repo::store_base_currency(connection, std::string(currency)); !written)
    return written;
  return scope->commit();
}

// Opens no transaction, so the import can call it inside its own. After storing none,
// set_base_currency accepts a value again.
platform::Result<void> replace_base_currency(infra::db::Connection& connection,
                                             const std::optional<std::string>& currency) {
  return metadata_repo::store_base_currency(connection, currency);
}

platform::Result<void> unset_base_currency(infra::db::Connection& connection) {
  return metadata_repo::unset_base_currency(connection);
}

}  // namespace zantel_lib::service::currency_service
