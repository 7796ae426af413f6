// Dated valuations of one asset and the asset's current position derived from all of them (the
// recomputation itself, with the automatic archiving, lives in read_model/position_update.h). Plain
// functions on the caller's connection and thread; each write is all-or-nothing (its own transaction, or a
// savepoint inside the caller's).
#pragma once

#include <optional>
#include <string>

#include "infra/db/sqlite.h"
#include "model/snapshot.h"
#include "model/valuation_input.h"
#include "platform/decimal/decimal.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"
#include "read_model/position_update.h"

namespace zantel_lib::service::snapshot_service {

// A valuation whose texts have been read.
struct Valuation {
  platform::uuid::Uuid asset_id;
  platform::time::Date snapshot_date;
  platform::Decimal quantity;
  platform::Decimal unit_price;
  std::string currency;
  platform::Decimal exchange_rate;
  std::optional<std::string> note;

  friend bool operator==(const Valuation&, const Valuation&) = default;
};

// Reads the texts in field order and fails at the first that does not read: "Invalid asset_id: {}",
// "Invalid date: {}", "Invalid quantity: {}", "Invalid unit_price: {}", "Invalid exchange_rate: {}" (the
// parser's fault in place of {}), then what model::valuation_amount refuses: a rate not above 0, an amount
// or a converted amount beyond the decimal range. Currency and note are taken as they are.
platform::Result<Valuation> parse_valuation(const model::UpsertSnapshotInput& input);

// Stores the valuation (a valuation already stored for the asset and date keeps its id and created_at and
// takes the new values), recomputes the asset's position and returns the stored row. Nothing is written
// when any step fails.
platform::Result<model::AssetSnapshot> upsert_snapshot(
    infra::db::Connection& connection, const platform::uuid::Uuid& asset_id,
    const platform::time::Date& snapshot_date, const platform::Decimal& quantity,
    const platform::Decimal& unit_price, std::string currency, const platform::Decimal& exchange_rate,
    std::optional<std::string> note);

// The row a valuation is stored as: a new id, the exact amount (an error for what model::valuation_amount
// refuses), the time stamps left to the database.
platform::Result<model::AssetSnapshot> to_record(const Valuation& valuation);

// Stores the valuation as upsert_snapshot does but leaves the asset's position alone, for a caller that
// recomputes each touched asset once after storing many (an adjustment session). Returns the record
// as built (its id is not the stored one when a valuation on that date was updated).
platform::Result<model::AssetSnapshot> store_valuation(infra::db::Connection& connection,
                                                       const Valuation& valuation);

// The recomputation every writer of valuations runs (the MCP writes too), owned by the read model.
using read_model::recompute_asset_position;
using read_model::StatusRule;

}  // namespace zantel_lib::service::snapshot_service
