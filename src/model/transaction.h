// The transaction an adjustment session may record: when money moved and between which assets, one
// entry per asset, with the texts its kind and its sides are stored as. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/decimal/decimal.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::model {

enum class TransactionType { Transfer, Income, Expense, Adjustment };
enum class EntryDirection { Source, Destination };

constexpr std::string_view to_db_text(TransactionType type) {
  switch (type) {
    case TransactionType::Transfer:
      return "transfer";
    case TransactionType::Income:
      return "income";
    case TransactionType::Expense:
      return "expense";
    case TransactionType::Adjustment:
      break;
  }
  return "adjustment";
}

constexpr std::string_view to_db_text(EntryDirection direction) {
  return direction == EntryDirection::Source ? "source" : "destination";
}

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

}  // namespace zantel_lib::model
