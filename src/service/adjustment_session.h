// Adjustment sessions: several valuations recorded at once with, optionally, one transaction whose entries
// say between which assets money moved. The input is read and checked whole before anything is written,
// and the session is written all-or-nothing. Runs on the calling command's thread and connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/transaction.h"
#include "model/valuation_input.h"
#include "service/snapshot_service.h"

namespace zantel_lib::service::snapshot_service {

// Exactly "transfer", "income" or "expense" (same case, whole text) give those kinds; any other text,
// "adjustment" and the empty text included, gives Adjustment. Never fails.
model::TransactionType parse_transaction_type(std::string_view text);

struct AdjustmentSession {
  std::vector<Valuation> valuations;
  std::optional<model::Transaction> transaction;
};

// Reads every valuation in list order (parse_valuation's texts), then the transaction: a new id, the date
// ("Invalid tx date: {}"), each entry's asset id and delta amount (the parser's fault alone), direction
// Source only for exactly "source", the kind through parse_transaction_type.
platform::Result<AdjustmentSession> read_adjustment_session(
    const std::vector<model::UpsertSnapshotInput>& snapshots,
    const std::optional<model::TransactionInput>& transaction);

// Inserts the transaction row, then its entries in order, all or nothing ("Failed to create transaction",
// "Failed to create transaction entry" over the database error).
platform::Result<void> create_transaction(infra::db::Connection& connection,
                                          const model::Transaction& transaction);

// Stores each valuation, then recomputes each touched asset's position once ("Failed to upsert snapshot
// for asset {}" for either), then the transaction ("Failed to create transaction"), all in one
// transaction: a failure leaves nothing written. The positions equal those of one upsert_snapshot per
// valuation.
platform::Result<void> submit_adjustment_session(infra::db::Connection& connection,
                                                 const std::vector<Valuation>& valuations,
                                                 const std::optional<model::Transaction>& transaction);

}  // namespace zantel_lib::service::snapshot_service
