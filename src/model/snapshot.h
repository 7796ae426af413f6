// Valuation records: the dated valuation of one asset (`AssetSnapshot`), and the older
// whole-portfolio snapshot (`Snapshot`) with its per-asset lines (`SnapshotRecord`).
// Plain values (JSON forms in snapshot_json.h); any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/decimal/decimal.h"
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
