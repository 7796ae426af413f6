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
  return begin_with(connection, "BEGIN IMMEDIATE", Depth::savepoint);
}

Result<Transaction> Transaction::begin_read(Connection& connection) {
  // A savepoint would guard no write.
  return begin_with(connection, "BEGIN DEFERRED", Depth::joined);
}

Result<Transaction> Transaction::begin_with(Connection& connection, std::string_view outermost,
                                            Depth inside_another) {
  const Depth depth = connection.is_autocommit() ? Depth::outermost : inside_another;
  if (depth != Depth::joined) {
    if (auto begun = connection.execute(depth == Depth::savepoint ? kSavepoint : outermost); !begun) {
      return fwd(begun);
    }
  }
  return Transaction(connection, depth);
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), depth_(other.depth_) {}

Transaction::~Transaction() {
  if (connection_ == nullptr) return;
  // Errors are ignored here: the engine may already have rolled the transaction back itself.
  switch (depth_) {
    case Depth::outermost:
      (void)connection_->execute("ROLLBACK");
      break;
    case Depth::savepoint:
      (void)connection_->execute(kRollbackTo);
      (void)connection_->execute(kRelease);
      break;
    case Depth::joined:
      break;
  }
}

Result<void> Transaction::commit() {
  assert(connection_ != nullptr && "commit on a finished scope");
  if (depth_ != Depth::joined) {
    if (auto done = connection_->execute(depth_ == Depth::savepoint ? kRelease : "COMMIT"); !done) {
      return fwd(done);
    }
  }
  connection_ = nullptr;
  return {};
}

}  // namespace zantel_lib::infra::db
