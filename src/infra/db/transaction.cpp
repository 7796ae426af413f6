#include "infra/db/transaction.h"

#include <cassert>
#include <utility>

namespace zantel_lib::infra::db {

namespace {
// One name serves every depth: SQLite releases and rolls back to the innermost savepoint of a name.
constexpr std::string_view kSavepoint = "SAVEPOINT zantel_scope";
constexpr std::string_view kRelease = "RELEASE zantel_scope";
constexpr std::string_view kRollbackTo = "ROLLBACK TO zantel_scope";
}  // namespace

Result<Transaction> Transaction::begin(Connection& connection) {
  return begin_with(connection, "BEGIN IMMEDIATE");
}

Result<Transaction> Transaction::begin_read(Connection& connection) {
  return begin_with(connection, "BEGIN DEFERRED");
}

Result<Transaction> Transaction::begin_with(Connection& connection, std::string_view outermost) {
  const bool nested = !connection.is_autocommit();
  if (auto begun = connection.execute(nested ? kSavepoint : outermost); !begun) {
    return fwd(begun);
  }
  return Transaction(connection, nested);
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), nested_(other.nested_) {}

Transaction::~Transaction() {
  if (connection_ == nullptr) return;
  // Errors are ignored here: the engine may already have rolled the transaction back itself.
  if (nested_) {
    (void)connection_->execute(kRollbackTo);
    (void)connection_->execute(kRelease);
  } else {
    (void)connection_->execute("ROLLBACK");
  }
}

Result<void> Transaction::commit() {
  assert(connection_ != nullptr && "commit on a finished scope");
  if (auto done = connection_->execute(nested_ ? kRelease : "COMMIT"); !done) {
    return fwd(done);
  }
  connection_ = nullptr;
  return {};
}

}  // namespace zantel_lib::infra::db
