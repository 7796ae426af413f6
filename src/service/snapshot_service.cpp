/*
 * Takes a valuation from input texts to a stored row: parse_valuation reads the texts into typed
 * values, to_record adds the id and the computed amount, and store_valuation writes the result.
 * upsert_snapshot wraps that write, the recomputation of the asset's position and a read of the
 * stored row in one transaction. A caller with many valuations can parse them all, store each, and
 * then recompute once per asset.
 */
#include "service/snapshot_service.h"

#include <fmt/format.h>

#include "infra/db/transaction.h"
#include "infra/repo/snapshot_repo.h"
#include "model/valuation_rules.h"

namespace zantel_lib::service::snapshot_service {

namespace {

using platform::Decimal;
using platform::Result;
using platform::uuid::Uuid;
namespace snapshot_repo = infra::repo::snapshot_repo;

}  // namespace

Result<Valuation> parse_valuation(const model::UpsertSnapshotInput& input) {
  auto fault = [](std::string_view field, const platform::Error& error) {
    return platform::fail(fmt::format("Invalid {}: {}", field, error.message()));
  };
  auto asset_id = Uuid::parse(input.asset_id);
  if (!asset_id) return fault("asset_id", asset_id.error());
  auto date = platform::time::Date::parse(input.snapshot_date);
  if (!date) return fault("date", date.error());
  auto quantity = Decimal::parse(input.quantity);
  if (!quantity) return fault("quantity", quantity.error());
  auto unit_price = Decimal::parse(input.unit_price);
  if (!unit_price) return fault("unit_price", unit_price.error());
  auto rate = Decimal::parse(input.exchange_rate);
  if (!rate) return fault("exchange_rate", rate.error());
  // Checked here too, so a batch of valuations fails before any of them is written.
  if (auto amount = model::valuation_amount(*quantity, *unit_price, *rate); !amount)
    return std::unexpected(amount.error());
  // The amount checked above is dropped here, since Valuation has no field for it; to_record
  // computes it again from the same three numbers.
  return Valuation{*asset_id, *date, *quantity, *unit_price, input.currency, *rate, input.note};
}

Result<model::AssetSnapshot> to_record(const Valuation& v) {
  auto amount = model::valuation_amount(v.quantity, v.unit_price, v.exchange_rate);
  if (!amount) return fwd(amount);
  return model::AssetSnapshot{Uuid::new_v4(),
                              v.asset_id,
                              v.snapshot_date,
                              v.quantity,
                              v.unit_price,
                              *amount,
                              v.currency,
                              v.exchange_rate,
                              v.note,
                              "",
                              ""};
}

// Opens no transaction and recomputes nothing, so a caller storing several valuations needs its
// own transaction around them if they are to stand or fall together.
Result<model::AssetSnapshot> store_valuation(infra::db::Connection& connection, const Valuation& v) {
  auto record = to_record(v);
  if (!record) return record;
  if (auto stored = snapshot_repo::upsert_asset_snapshot(connection, *record); !stored) return fwd(stored);
  return record;
}

Result<model::AssetSnapshot> upsert_snapshot(infra::db::Connection& connection, const Uuid& asset_id,
                                             const platform::time::Date& snapshot_date,
                                             const Decimal& quantity, const Decimal& unit_price,
                                             std::string currency, const Decimal& exchange_rate,
                                             std::optional<std::string> note) {
  // Every early return below leaves the scope uncommitted, which is what undoes the steps already
  // done.
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  auto record = store_valuation(connection, Valuation{asset_id, snapshot_date, quantity, unit_price,
                                                      std::move(currency), exchange_rate, std::move(note)});
  if (!record) return record;
  // Has to follow the store, because the position is derived from the asset's valuations, the new
  // one included.
  if (auto recomputed = recompute_asset_position(connection, asset_id); !recomputed) return fwd(recomputed);
  // The built record carries a fresh id and empty time stamps, while an updated row keeps its old
  // id, so the row is read again. Reading before the commit lets a failed read undo the write too.
  auto read_back = snapshot_repo::get_asset_snapshot_by_date(connection, asset_id, snapshot_date);
  if (!read_back) return fwd(read_back);
  if (auto committed = scope->commit(); !committed) return fwd(committed);
  // The outer result was checked above; the inner optional is empty when no row was found, and
  // then the built record is returned.
  return read_back->has_value() ? std::move(**read_back) : std::move(*record);
}

}  // namespace zantel_lib::service::snapshot_service
