/*
 * Each function binds one model object to one INSERT, turning ids, date, amount and enum values
 * into text, and hands the engine's result straight back. An entry is tied to its transaction only
 * through transaction_id. insert_transaction writes no entries, so the caller passes each one to
 * insert_entry itself.
 */
#include "infra/repo/transaction_repo.h"

#include "infra/repo/repo_support.h"

namespace zantel_lib::infra::repo::transaction_repo {

namespace {

// Placeholders are positional: the value list in insert_transaction must keep this column order.
constexpr std::string_view kInsertTransaction =
    "INSERT INTO transactions (id, date, transaction_type, description, created_at) VALUES (?1, ?2, ?3, ?4, "
    "?5)";
constexpr std::string_view kInsertEntry =
    "INSERT INTO transaction_entries (transaction_id, asset_id, delta_amount, currency, direction) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

}  // namespace

Result<void> insert_transaction(Connection& connection, const model::Transaction& transaction) {
  return execute(connection, kInsertTransaction,
                 {transaction.id.to_string(), transaction.date.to_string(),
                  model::to_db_text(transaction.transaction_type), transaction.description, std::nullopt});
}

Result<void> insert_entry(Connection& connection, const model::TransactionEntry& entry) {
  return execute(connection, kInsertEntry,
                 {entry.transaction_id.to_string(), entry.asset_id.to_string(),
                  entry.delta_amount.to_string(), entry.currency, model::to_db_text(entry.direction)});
}

}  // namespace zantel_lib::infra::repo::transaction_repo
