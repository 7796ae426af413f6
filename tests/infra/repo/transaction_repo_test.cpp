/*
 * Inserts transactions and their entries through the repository and checks the outcome with raw
 * SQL, so what is verified is the stored text itself. Two small builders supply valid records, and
 * the fixture supplies the connection and the assets. A transaction must be inserted before its
 * entries, and the asset must exist as well, because foreign keys are enforced. Refused inserts
 * are expected to hand back SQLite's own message and leave the tables as they were.
 */
#include "infra/repo/transaction_repo.h"

#include <gtest/gtest.h>

#include "infra/repo/repo_fixture.h"

namespace zantel_lib::infra::repo::transaction_repo {
namespace {

using model::EntryDirection;
using model::Transaction;
using model::TransactionEntry;
using model::TransactionType;
using platform::uuid::Uuid;
using test::outcome;
using test::rows;

// The id is new on each call while the date is fixed, so queries select by id and compare the date
// with a constant.
Transaction transaction(TransactionType type, std::optional<std::string> description = std::nullopt) {
  return {Uuid::new_v4(), *platform::time::Date::parse("2024-05-31"), type, std::move(description), {}};
}

// The delta must be a valid decimal, as the parse result is dereferenced unchecked. Callers name
// the direction only for the source side.
TransactionEntry entry(const Uuid& transaction_id, const Uuid& asset_id, std::string_view delta,
                       EntryDirection direction = EntryDirection::Destination) {
  return {transaction_id, asset_id, *platform::Decimal::parse(delta), "USD", direction};
}

class TransactionRepo : public test::RepoTest {};

TEST_F(TransactionRepo, StoresEachKindAndSideAsItsTextAndAmountsExactly) {
  const auto a = add_asset_with_parents("A");
  const auto b = add_asset(a.category_id, "B");
  const std::pair<TransactionType, std::string> kinds[] = {{TransactionType::Transfer, "transfer"},
                                                           {TransactionType::Income, "income"},
                                                           {TransactionType::Expense, "expense"},
                                                           {TransactionType::Adjustment, "adjustment"}};
  for (const auto& [kind, text] : kinds) {
    const auto tx =
        transaction(kind, kind == TransactionType::Income ? std::optional<std::string>("pay") : std::nullopt);
    ASSERT_TRUE(insert_transaction(conn(), tx));
    ASSERT_TRUE(insert_entry(conn(), entry(tx.id, a.id, "-25.50", EntryDirection::Source)));
    // So small a fraction would not come back digit for digit after a detour through floating
    // point, so it shows that the amount is written as text.
    ASSERT_TRUE(insert_entry(conn(), entry(tx.id, b.id, "0.0000000000000000000000000001")));
    const std::string id = tx.id.to_string();
    EXPECT_EQ(
        rows(conn(), "SELECT date, transaction_type, description, created_at FROM transactions WHERE id = ?1",
             {id}),
        std::vector<std::string>{"2024-05-31|" + text + (kind == TransactionType::Income ? "|pay" : "|NULL") +
                                 "|NULL"});
    // Descending text order puts "source" before "destination", which fixes the order of the two
    // expected rows.
    EXPECT_EQ(rows(conn(),
                   "SELECT asset_id, delta_amount, typeof(delta_amount), currency, direction FROM "
                   "transaction_entries "
                   "WHERE transaction_id = ?1 ORDER BY direction DESC",
                   {id}),
              (std::vector<std::string>{
                  a.id.to_string() + "|-25.50|text|USD|source",
                  b.id.to_string() + "|0.0000000000000000000000000001|text|USD|destination"}));
  }
}

TEST_F(TransactionRepo, ReturnsTheEnginesRefusal) {
  const auto asset = add_asset_with_parents();
  const auto stored = transaction(TransactionType::Transfer);
  ASSERT_TRUE(insert_transaction(conn(), stored));
  ASSERT_TRUE(insert_entry(conn(), entry(stored.id, asset.id, "1")));
  EXPECT_EQ(outcome(insert_transaction(conn(), stored)), "UNIQUE constraint failed: transactions.id");
  // The first case repeats a stored transaction and asset pair with another amount: the insert is
  // refused, not merged. The other two each break one of the two foreign keys.
  const std::pair<TransactionEntry, std::string> entries[] = {
      {entry(stored.id, asset.id, "2"),
       "UNIQUE constraint failed: transaction_entries.transaction_id, transaction_entries.asset_id"},
      {entry(stored.id, Uuid::new_v4(), "1"), "FOREIGN KEY constraint failed"},
      {entry(Uuid::new_v4(), asset.id, "1"), "FOREIGN KEY constraint failed"},
  };
  for (const auto& [refused, error] : entries) EXPECT_EQ(outcome(insert_entry(conn(), refused)), error);
  EXPECT_EQ(rows(conn(), "SELECT COUNT(*) FROM transactions"), std::vector<std::string>{"1"});
  // The amount is still "1", so the refused "2" did not overwrite it.
  EXPECT_EQ(rows(conn(), "SELECT delta_amount FROM transaction_entries"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace zantel_lib::infra::repo::transaction_repo
