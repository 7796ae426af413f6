// Adjustment sessions: several valuations recorded at once with, optionally, one transaction whose entries
// say between which assets money moved. The input is read and checked whole before anything is written,
// and the session is written all-or-nothing. Runs on the calling command's thread and connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/valuation_input.h"
#include "platform/decimal/decimal.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"
#include "service/snapshot_service.h"

namespace zantel_lib::service::snapshot_service {

enum class TransactionType { Transfer, Income, Expense, Adjustment };
enum class EntryDirection { Source, Destination };

// "transfer", "income", "expense", "adjustment"; "source", "destination".
std::string_view to_db_text(TransactionType type);
std::string_view to_db_text(EntryDirection direction);

// Exactly "transfer", "income" or "expense" (same case, whole text) give those kinds; any other text,
// "adjustment" and the empty text included, gives Adjustment. Never fails.
TransactionType parse_transaction_type(std::string_view text);

struct TransactionEntry {
  platform::uuid::Uuid transaction_id;
  platform::uuid::Uuid asset_id;
  platform::Decimal delta_amount;
  std::string currency;
  EntryDirection direction = EntryDirection::Destination;

  friend bool operator==(const TransactionEntry&, const TransactionEntry&) = default;
};

struct Transaction {
  platform::uuid::Uuid id;
  platform::time::Date date;
  TransactionType transaction_type = TransactionType::Adjustment;
  std::optional<std::string> description;
  std::vector<TransactionEntry> entries;  // at most one per asset

  friend bool operator==(const Transaction&, const Transaction&) = default;
};

struct AdjustmentSession {
  std::vector<Valuation> valuations;
  std::optional<Transaction> transaction;
};

// Reads every valuation in list order (parse_valuation's texts), then the transaction: a new id, the date
// ("Invalid tx date: {}"), each entry's asset id and delta amount (the parser's fault alone), direction
// Source only for exactly "source", the kind through parse_transaction_type.
platform::Result<AdjustmentSession> read_adjustment_session(
    const std::vector<model::UpsertSnapshotInput>& snapshots,
    const std::optional<model::TransactionInput>& transaction);

// Inserts the transaction row, then its entries in order, all or nothing ("Failed to create transaction",
// "Failed to create transaction entry" over the database error).
platform::Result<void> create_transaction(infra::db::Connection& connection, const Transaction& transaction);

// Stores each valuation, then recomputes each touched asset's position once ("Failed to upsert snapshot
// for asset {}" for either), then the transaction ("Failed to create transaction"), all in one
// transaction: a failure leaves nothing written. The positions equal those of one upsert_snapshot per
// valuation.
platform::Result<void> submit_adjustment_session(infra::db::Connection& connection,
                                                 const std::vector<Valuation>& valuations,
                                                 const std::optional<Transaction>& transaction);

}  // namespace zantel_lib::service::snapshot_service
