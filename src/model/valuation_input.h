// What the UI sends when it records valuations: one valuation (`UpsertSnapshotInput`) and the
// optional transaction of an adjustment session. Read-only records whose values stay texts; the
// snapshot and adjustment services parse them. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zantel_lib::model {

struct UpsertSnapshotInput {
  std::string asset_id;
  std::string snapshot_date;
  std::string quantity;
  std::string unit_price;
  std::string currency;
  std::string exchange_rate;
  std::optional<std::string> note;

  friend bool operator==(const UpsertSnapshotInput&, const UpsertSnapshotInput&) = default;
};

struct TransactionEntryInput {
  std::string asset_id;
  std::string delta_amount;
  std::string currency;
  std::string direction;  // "source"; any other text is the destination side

  friend bool operator==(const TransactionEntryInput&, const TransactionEntryInput&) = default;
};

struct TransactionInput {
  std::string date;
  std::string transaction_type;  // "transfer", "income", "expense"; any other text is an adjustment
  std::optional<std::string> description;
  std::vector<TransactionEntryInput> entries;

  friend bool operator==(const TransactionInput&, const TransactionInput&) = default;
};

}  // namespace zantel_lib::model
