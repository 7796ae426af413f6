// An all-or-nothing scope on one connection: BEGIN IMMEDIATE when no transaction is open, else a
// savepoint inside the caller's transaction, so writes can nest inside a larger one (the backup import).
// A read scope begins deferred instead, taking no write lock: the statements inside it see one snapshot
// of the data and share one lock. Inside a caller's transaction, which gives both already, a read scope
// joins it and runs no statement of its own. Any other scope is rolled back when destroyed uncommitted.
// Used on the connection's own thread; scopes end in LIFO order.
#pragma once

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::db {

class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  static Result<Transaction> begin_read(Connection& connection);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // COMMIT, or RELEASE of the savepoint. On failure the scope stays open and is rolled back when destroyed.
  Result<void> commit();
  // Whether this scope lies inside an outer transaction.
  bool nested() const { return depth_ != Depth::outermost; }

 private:
  enum class Depth { outermost, savepoint, joined };
  static Result<Transaction> begin_with(Connection& connection, std::string_view outermost,
                                        Depth inside_another);
  Transaction(Connection& connection, Depth depth) : connection_(&connection), depth_(depth) {}
  Connection* connection_;  // null once committed, rolled back or moved from
  Depth depth_;
};

}  // namespace zantel_lib::infra::db
