// The JSON form of the valuation input the UI sends: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/valuation_input.h"
#include "platform/json/record.h"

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
