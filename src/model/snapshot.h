// Valuation records: the dated valuation of one asset (`AssetSnapshot`), and the older
// whole-portfolio snapshot (`Snapshot`) with its per-asset lines (`SnapshotRecord`).
// Plain values with their JSON forms; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/decimal/decimal.h"
#include "platform/json/record.h"
#include "platform/time/date.h"
#include "platform/time/timestamp.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::model {

// At most one per asset and date. The time stamps are the stored texts, carried unparsed.
struct AssetSnapshot {
  platform::uuid::Uuid id;
  platform::uuid::Uuid asset_id;
  platform::time::Date snapshot_date;
  platform::Decimal quantity;
  platform::Decimal unit_price;
  platform::Decimal amount;  // quantity × unit_price, set by the snapshot service
  std::string currency;
  platform::Decimal exchange_rate;
  std::optional<std::string> note;
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const AssetSnapshot&, const AssetSnapshot&) = default;
};

struct Snapshot {
  platform::uuid::Uuid id;
  platform::time::Timestamp timestamp;
  std::optional<std::string> note;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

struct SnapshotRecord {
  platform::uuid::Uuid snapshot_id;
  platform::uuid::Uuid asset_id;
  platform::Decimal original_amount;
  std::string currency;
  platform::Decimal exchange_rate;
  platform::Decimal base_amount;
  std::optional<platform::Decimal> unit_price;  // carried in JSON only; storage has no column for it

  friend bool operator==(const SnapshotRecord&, const SnapshotRecord&) = default;
};

}  // namespace zantel_lib::model

namespace zantel_lib::platform::json {

template <>
struct Describe<model::AssetSnapshot> {
  using T = model::AssetSnapshot;
  static constexpr std::string_view name = "AssetSnapshot";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), required("amount", &T::amount),
                      required("currency", &T::currency), required("exchange_rate", &T::exchange_rate),
                      optional("note", &T::note), required("created_at", &T::created_at),
                      required("updated_at", &T::updated_at));
};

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
  static inline const auto fields =
      std::make_tuple(required("snapshot_id", &T::snapshot_id), required("asset_id", &T::asset_id),
                      required("original_amount", &T::original_amount), required("currency", &T::currency),
                      required("exchange_rate", &T::exchange_rate), required("base_amount", &T::base_amount),
                      optional("unit_price", &T::unit_price));
};

}  // namespace zantel_lib::platform::json
