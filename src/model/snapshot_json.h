// The JSON form of the valuation records: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/snapshot.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

template <>
struct Describe<model::AssetSnapshot> {
  using T = model::AssetSnapshot;
  static constexpr std::string_view name = "AssetSnapshot";
  static constexpr Absent absent = Absent::Null;
  // The amount is carried as it stands; nothing here ties it to quantity and unit_price. That rule
  // belongs to valuation_amount, where 2 × 1.50 gives 3.00, the scales being added.
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), required("amount", &T::amount),
                      required("currency", &T::currency), required("exchange_rate", &T::exchange_rate),
                      optional("note", &T::note), required("created_at", &T::created_at),
                      required("updated_at", &T::updated_at));
};

// Covers the snapshot's own fields only. Its per-asset lines are separate SnapshotRecord objects
// that point back through snapshot_id, so they have to be written and read alongside it.
template <>
struct Describe<model::Snapshot> {
  using T = model::Snapshot;
  static constexpr std::string_view name = "Snapshot";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("timestamp", &T::timestamp), optional("note", &T::note));
};

template <>
struct Describe<model::SnapshotRecord> {
  using T = model::SnapshotRecord;
  static constexpr std::string_view name = "SnapshotRecord";
  static constexpr Absent absent = Absent::Null;
  // The keys original_amount and base_amount are both Decimal members, so swapping their pointers
  // would compile and silently exchange the two amounts. A record without a unit price writes null
  // for it, which stays distinct from a price of 0.
  static inline const auto fields =
      std::make_tuple(required("snapshot_id", &T::snapshot_id), required("asset_id", &T::asset_id),
                      required("original_amount", &T::original_amount), required("currency", &T::currency),
                      required("exchange_rate", &T::exchange_rate), required("base_amount", &T::base_amount),
                      optional("unit_price", &T::unit_price));
};

}  // namespace zantel_lib::platform::json
