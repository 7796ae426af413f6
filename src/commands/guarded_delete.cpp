/*
 * Deletes a row only if the caller's check finds no dependants, with check and delete in one
 * transaction. A bad id is refused before the transaction begins, and every later failure returns
 * without reaching the commit.
 */
#include "commands/guarded_delete.h"

#include <string>

#include "commands/parsed_args.h"
#include "infra/db/transaction.h"

namespace zantel_lib::commands {

platform::Result<void> delete_without_dependants(infra::db::Connection& connection, std::string_view id_text,
                                                 const HasDependants& has_dependants,
                                                 const DeleteRow& delete_row, std::string_view refusal) {
  const auto id = parse_id(id_text);
  if (!id) return std::unexpected(id.error());
  auto transaction = infra::db::Transaction::begin(connection);
  if (!transaction) return std::unexpected(transaction.error());
  const auto dependants = has_dependants(connection, *id);
  if (!dependants) return std::unexpected(dependants.error());
  // The outer result says whether the check itself worked, the inner bool whether dependants
  // exist.
  if (*dependants) return platform::fail(std::string(refusal));
  if (auto deleted = delete_row(connection, *id); !deleted) return deleted;
  return transaction->commit();
}

}  // namespace zantel_lib::commands
