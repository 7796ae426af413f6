/*
 * Turns the submitted texts into typed valuations and an optional transaction, then writes them in
 * one database transaction. Reading and writing are separate steps: read_adjustment_session takes
 * no connection, so a bad text is reported before any row is touched, and its result is what
 * submit_adjustment_session expects. Submitting stores the valuations, recomputes the positions
 * that depend on them and hands the transaction to create_transaction, which can also be called
 * alone. A step that fails returns at once with its scope uncommitted, and that undoes the steps
 * before it.
 */
#include "service/adjustment_session.h"

#include <fmt/format.h>

#include <unordered_set>

#include "infra/db/transaction.h"
#include "infra/repo/transaction_repo.h"
#include "platform/log/log.h"

namespace zantel_lib::service::snapshot_service {

namespace {

namespace transaction_repo = infra::repo::transaction_repo;
using model::EntryDirection;
using model::Transaction;
using model::TransactionEntry;
using model::TransactionType;
using platform::Decimal;
using platform::Result;
using platform::with_context;
using platform::uuid::Uuid;

constexpr std::string_view kLogTarget = "zantel_lib::service::snapshot_service";

// Stops at the first text that does not parse, so the error speaks of one fault even when several
// entries are bad. The entry's currency and the description are taken over unchecked.
Result<Transaction> read_transaction(const model::TransactionInput& input) {
  Transaction tx;
  // The id must be set before the loop, because each entry copies it to point back at its
  // transaction.
  tx.id = Uuid::new_v4();
  auto date = platform::time::Date::parse(input.date);
  if (!date) return platform::fail(fmt::format("Invalid tx date: {}", date.error().message()));
  tx.date = *date;
  for (const auto& entry : input.entries) {
    auto asset_id = Uuid::parse(entry.asset_id);
    if (!asset_id) return platform::fail(asset_id.error().message());
    auto delta = Decimal::parse(entry.delta_amount);
    if (!delta) return platform::fail(delta.error().message());
    tx.entries.push_back(
        TransactionEntry{tx.id, *asset_id, *delta, entry.currency,
                         entry.direction == "source" ? EntryDirection::Source : EntryDirection::Destination});
  }
  tx.transaction_type = parse_transaction_type(input.transaction_type);
  tx.description = input.description;
  return tx;
}

}  // namespace

TransactionType parse_transaction_type(std::string_view text) {
  if (text == "transfer") return TransactionType::Transfer;
  if (text == "income") return TransactionType::Income;
  if (text == "expense") return TransactionType::Expense;
  return TransactionType::Adjustment;
}

// Forwards the first error unchanged and drops what was read so far, so a caller never sees half a
// session. No snapshots and no transaction give an empty session, which is not an error.
Result<AdjustmentSession> read_adjustment_session(const std::vector<model::UpsertSnapshotInput>& snapshots,
                                                  const std::optional<model::TransactionInput>& transaction) {
  AdjustmentSession session;
  session.valuations.reserve(snapshots.size());
  for (const auto& input : snapshots) {
    auto valuation = parse_valuation(input);
    if (!valuation) return fwd(valuation);
    session.valuations.push_back(std::move(*valuation));
  }
  if (transaction) {
    auto tx = read_transaction(*transaction);
    if (!tx) return fwd(tx);
    session.transaction = std::move(*tx);
  }
  return session;
}

// Opens its own scope even when submit_adjustment_session already holds one on the same
// connection, so begin has to work inside an open transaction. In that case the commit here is not
// final: the outer commit still decides whether the rows stay.
Result<void> create_transaction(infra::db::Connection& connection, const Transaction& transaction) {
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return std::unexpected(std::move(scope.error()).context("Failed to create transaction"));
  if (auto row = transaction_repo::insert_transaction(connection, transaction); !row)
    return std::unexpected(std::move(row.error()).context("Failed to create transaction"));
  for (const auto& entry : transaction.entries) {
    if (auto stored = transaction_repo::insert_entry(connection, entry); !stored)
      return std::unexpected(std::move(stored.error()).context("Failed to create transaction entry"));
  }
  return with_context(scope->commit(), "Failed to create transaction");
}

Result<void> submit_adjustment_session(infra::db::Connection& connection,
                                       const std::vector<Valuation>& valuations,
                                       const std::optional<Transaction>& transaction) {
  // The count is of valuations, so an asset listed twice counts twice.
  platform::log::info(kLogTarget, "Service: Submitting adjustment session for {} assets", valuations.size());
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  const auto failed_for = [](const Uuid& asset_id) {
    return fmt::format("Failed to upsert snapshot for asset {}", asset_id.to_string());
  };
  // Every valuation first, then each touched asset once: a position is a function of the stored
  // valuations alone, so this equals recomputing after each one without walking a history per valuation.
  std::vector<Uuid> touched;
  // Ids already met, as text, so that `touched` takes each asset once and keeps the order of first
  // appearance. Valuations for assets A, B, A are stored three times but lead to two
  // recomputations, A then B.
  std::unordered_set<std::string> seen;
  for (const auto& v : valuations) {
    if (auto stored = store_valuation(connection, v); !stored)
      return std::unexpected(std::move(stored.error()).context(failed_for(v.asset_id)));
    if (seen.insert(v.asset_id.to_string()).second) touched.push_back(v.asset_id);
  }
  for (const auto& asset_id : touched) {
    if (auto recomputed = recompute_asset_position(connection, asset_id); !recomputed)
      return std::unexpected(std::move(recomputed.error()).context(failed_for(asset_id)));
  }
  if (transaction) {
    if (auto created = create_transaction(connection, *transaction); !created)
      return std::unexpected(std::move(created.error()).context("Failed to create transaction"));
  }
  // Nothing of the session is kept before this commit succeeds, the rows from create_transaction
  // included.
  return scope->commit();
}

}  // namespace zantel_lib::service::snapshot_service
