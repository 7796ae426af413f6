// The SQL of recorded transactions: a row in transactions for each, and a row in transaction_entries for
// each of its entries. Nothing reads them back. Runs on the caller's connection and thread, inside the
// caller's transaction, and returns the engine's error itself.
#pragma once

#include "infra/db/sqlite.h"
#include "model/transaction.h"

namespace zantel_lib::infra::repo::transaction_repo {

using db::Connection;
using db::Result;

// The transaction's own row, without its entries; created_at is stored NULL (the column is named, so
// its default does not apply).
Result<void> insert_transaction(Connection& connection, const model::Transaction& transaction);
Result<void> insert_entry(Connection& connection, const model::TransactionEntry& entry);

}  // namespace zantel_lib::infra::repo::transaction_repo
