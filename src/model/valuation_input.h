// What the UI sends when it records valuations: one valuation (`UpsertSnapshotInput`) and the
// optional transaction of an adjustment session. Read-only records whose values stay texts; the
// snapshot and adjustment services parse them. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/json/record.h"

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

namespace zantel_lib::platform::json {

template <>
struct Describe<model::UpsertSnapshotInput> {
  using T = model::UpsertSnapshotInput;
  static constexpr std::string_view name = "UpsertSnapshotInput";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("asset_id", &T::asset_id), required("snapshot_date", &T::snapshot_date),
                      required("quantity", &T::quantity), required("unit_price", &T::unit_price),
                      required("currency", &T::currency), required("exchange_rate", &T::exchange_rate),
                      optional("note", &T::note));
};

template <>
struct Describe<model::TransactionEntryInput> {
  using T = model::TransactionEntryInput;
  static constexpr std::string_view name = "TransactionEntryInput";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("asset_id", &T::asset_id), required("delta_amount", &T::delta_amount),
                      required("currency", &T::currency), required("direction", &T::direction));
};

template <>
struct Describe<model::TransactionInput> {
  using T = model::TransactionInput;
  static constexpr std::string_view name = "TransactionInput";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("date", &T::date), required("transaction_type", &T::transaction_type),
                      optional("description", &T::description), required("entries", &T::entries));
};

}  // namespace zantel_lib::platform::json
