/*
 * Turns each input into rows of the assets, asset_snapshots and life_events tables. Input checks
 * come first in each write, and amounts are worked out in exact decimals before a statement runs,
 * so a refused input has touched nothing. Creating an asset and storing a valuation can take
 * several statements that must stand or fall together, so those two open a transaction and commit
 * last; the other two writes run a single statement. A new asset's starting figures come from one
 * shared derivation, which also decides whether a first valuation, and so an exchange rate, is
 * needed.
 */
#include "service/mcp/db/writes.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

#include "infra/db/transaction.h"
#include "model/enums_json.h"
#include "model/valuation_rules.h"
#include "platform/decimal/decimal.h"
#include "platform/json/record.h"
#include "platform/json/writer.h"
#include "platform/time/clock.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"
#include "read_model/position_update.h"
#include "service/mcp/db/write_checks.h"

namespace zantel_lib::service::mcp::db {
namespace {

using infra::db::Param;
using infra::db::Transaction;

// Values are bound by position. The literal 'active' takes no placeholder, so from nature onward a
// placeholder's number is one below its column's place: nature is the ninth column but ?8.
constexpr std::string_view kInsertAsset =
    "INSERT INTO assets (id, category_id, name, currency,\n"
    "            current_quantity, current_unit_price, current_market_value,\n"
    "            status, nature, liquidity, risk, tags, attributes,\n"
    "            adjusted_cost_basis,\n"
    "            created_at)\n"
    "        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'active', ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr std::string_view kInsertFirstSnapshot =
    "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate, note, "
    "quantity, "
    "unit_price, created_at, updated_at)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Initial snapshot (created by MCP)', ?7, ?8, ?9, ?10)";
constexpr std::string_view kFindSnapshot =
    "SELECT id FROM asset_snapshots WHERE asset_id = ?1 AND snapshot_date = ?2";
// Leaves id, asset_id, snapshot_date and created_at as they were, so a corrected valuation keeps
// its identity and its first creation time.
constexpr std::string_view kUpdateSnapshot =
    "UPDATE asset_snapshots SET\n"
    "                    amount = ?1,\n"
    "                    currency = ?2,\n"
    "                    exchange_rate = ?3,\n"
    "                    note = ?4,\n"
    "                    quantity = ?5,\n"
    "                    unit_price = ?6,\n"
    "                    updated_at = ?7\n"
    "                WHERE id = ?8";
constexpr std::string_view kInsertSnapshot =
    "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate, note, "
    "quantity, "
    "unit_price, created_at, updated_at)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr std::string_view kInsertLifeEvent =
    "INSERT INTO life_events (id, event_date, title, description, created_at, updated_at)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

std::string new_id() {
  return platform::uuid::Uuid::new_v4().to_string();
}
std::string now_text() {
  return platform::time::now_utc().to_rfc3339_utc_offset();
}

// An empty list gives the text [], so an asset without tags still stores a JSON array.
std::string tags_text(const std::vector<std::string>& tags) {
  return platform::json::write_value(nlohmann::json(tags));
}

// The object's compact text, its keys ascending.
std::string attributes_text(const nlohmann::json& attributes) {
  return platform::json::write_value(attributes);
}

Result<void> check_attributes(const std::optional<nlohmann::json>& attributes) {
  // An absent value passes, but a present JSON null, array or number is refused, since is_object()
  // is true for objects alone.
  if (attributes && !attributes->is_object())
    return platform::fail("Invalid attributes: expected a JSON object");
  return {};
}

// The holding a new asset starts with: quantity, unit price and market value.
struct Holding {
  double quantity, unit_price, value;
};
// Fills the figures that were not given. With none given the asset is 1 unit at 1, worth 1; with
// only a quantity of 5 it is 5 units at 1, worth 5.
Holding holding_of(const CreateAssetInput& input) {
  const double q = input.initial_quantity.value_or(1.0);
  // A value alone is one unit at that price; a value and a quantity give the price per unit.
  double p = 1.0;
  // A given unit price wins over one derived from the market value, even when the two disagree.
  if (input.initial_unit_price) {
    p = *input.initial_unit_price;
  } else if (input.initial_market_value) {
    // Market value 1200 with quantity 4 gives a price of 300. For a quantity of 0 the value itself
    // becomes the price, which avoids dividing by zero.
    p = q != 0 ? *input.initial_market_value / q : *input.initial_market_value;
  }
  return {q, p, input.initial_market_value.value_or(q * p)};
}

// The first valuation's texts: quantity, unit price and their exact product as the amount.
struct FirstValuation {
  std::string amount, quantity, unit_price, rate;
};
// Call it only when writes_first_valuation holds: it fails without a rate, which an asset with no
// first valuation does not need.
Result<FirstValuation> first_valuation_of(const CreateAssetInput& input, const Holding& holding) {
  auto quantity = decimal_text_of("initial_quantity", holding.quantity);
  if (!quantity) return fwd(quantity);
  auto price = decimal_text_of("initial_unit_price", holding.unit_price);
  if (!price) return fwd(price);
  if (!input.first_valuation_rate)
    return platform::fail(fmt::format(
        "No exchange rate from {} into the base currency for the first valuation", input.currency));
  if (auto c = check_decimal_text("exchange_rate", *input.first_valuation_rate); !c) return fwd(c);
  // The three parses are dereferenced unchecked because the checks above have already accepted
  // each text; keep them in that order. Decimals keep the product exact: 3 × 0.1 is 0.3, where
  // doubles give 0.30000000000000004.
  const auto q = *platform::Decimal::parse(*quantity), p = *platform::Decimal::parse(*price);
  const auto rate = *platform::Decimal::parse(*input.first_valuation_rate);
  // The rate does not scale the result: 10 units at 2.5 with a rate of 7 give 25, in the asset's
  // own currency. It is passed so that a bad rate or an out-of-range conversion is refused here.
  auto amount = model::valuation_amount(q, p, rate);
  if (!amount) return fwd(amount);
  return FirstValuation{amount->to_string(), std::move(*quantity), std::move(*price),
                        *input.first_valuation_rate};
}

}  // namespace

// Uses the same derivation as create_asset, so a caller can ask beforehand whether a rate must be
// found and get the answer the write will act on.
bool writes_first_valuation(const CreateAssetInput& input) {
  const Holding h = holding_of(input);
  // A given market value counts even when it is 0. Without one, a quantity of 0 means no valuation
  // and no rate, while an input with no figures at all becomes 1 × 1 and does get one.
  return input.initial_market_value.has_value() || (h.quantity > 0 && h.unit_price > 0);
}

Result<std::string> create_asset(Connection& connection, const CreateAssetInput& input) {
  for (const auto& [field, number] : {std::pair{"initial_quantity", input.initial_quantity},
                                      std::pair{"initial_unit_price", input.initial_unit_price},
                                      std::pair{"initial_market_value", input.initial_market_value}}) {
    // This has to come before the figures are derived: NaN > 0 is false, so a NaN quantity could
    // otherwise skip the first valuation, and its decimal checks with it, and go straight to the
    // insert.
    if (number && !std::isfinite(*number))
      return platform::fail(fmt::format("Invalid {}: the number must be finite", field));
  }
  if (auto checked = check_attributes(input.attributes); !checked) return std::unexpected(checked.error());

  const std::string id = new_id();
  const std::string now = now_text();
  const Holding holding = holding_of(input);
  const double q = holding.quantity, p = holding.unit_price;
  double v = holding.value;
  std::optional<FirstValuation> first;
  // Once a valuation is made, its amount replaces the derived value. Quantity 10, unit price 5 and
  // market value 60 therefore store 50, and the asset row agrees with its snapshot.
  if (writes_first_valuation(input)) {
    auto made = first_valuation_of(input, holding);
    if (!made) return fwd(made);
    first = std::move(*made);
    // The position its valuation explains, as the page's recomputation would leave it.
    v = platform::Decimal::parse(first->amount)->to_double();
  }

  // Opened only after every check that needs no database. From here each early return leaves the
  // transaction uncommitted.
  auto tx = Transaction::begin(connection);
  if (!tx) return fwd(tx);
  // Absent tags are stored as an empty list, while absent attributes stay absent.
  const std::string tags = tags_text(input.tags.value_or(std::vector<std::string>{}));
  const std::optional<std::string> attributes =
      input.attributes ? std::optional(attributes_text(*input.attributes)) : std::nullopt;
  // v is bound twice, as market value and as adjusted cost basis, so a new asset starts with no
  // gain or loss.
  if (auto inserted = connection.execute(
          kInsertAsset, {id, input.category_id, input.name, input.currency, q, p, v,
                         platform::json::enum_text(input.nature), platform::json::enum_text(input.liquidity),
                         platform::json::enum_text(input.risk), tags, attributes, v, now});
      !inserted)
    return fwd(inserted);
  if (first) {
    // The user's day, as on the page: an asset created at 08:00 in Kiritimati is valued on that day.
    const std::string date = platform::time::today_local().to_string();
    // Runs after the asset insert because the snapshot refers to that asset's id. Both timestamps
    // take the same now as the asset row.
    if (auto inserted = connection.execute(kInsertFirstSnapshot,
                                           {new_id(), id, date, first->amount, input.currency, first->rate,
                                            first->quantity, first->unit_price, now, now});
        !inserted)
      return fwd(inserted);
  }
  if (auto committed = tx->commit(); !committed) return fwd(committed);
  return id;
}

Result<std::string> upsert_snapshot(Connection& connection, const UpsertSnapshotInput& input) {
  if (auto c = check_date("snapshot_date", input.snapshot_date); !c) return std::unexpected(c.error());
  // The amount sent is replaced further down, but it must still be finite and in range or the
  // whole call is refused.
  auto amount = decimal_text_of("amount", input.amount);
  if (!amount) return std::unexpected(amount.error());
  for (const auto& [field, text] :
       {std::pair{"exchange_rate", &input.exchange_rate}, std::pair{"quantity", &input.quantity},
        std::pair{"unit_price", &input.unit_price}}) {
    if (auto c = check_decimal_text(field, *text); !c) return std::unexpected(c.error());
  }
  // The amount stored is quantity × unit price, as the page stores it, whatever amount was sent; the
  // checks above make every text a decimal.
  auto product = model::valuation_amount(*platform::Decimal::parse(input.quantity),
                                         *platform::Decimal::parse(input.unit_price),
                                         *platform::Decimal::parse(input.exchange_rate));
  if (!product) return fwd(product);
  *amount = product->to_string();

  const std::string now = now_text();
  auto tx = Transaction::begin(connection);
  if (!tx) return fwd(tx);
  // A failed look-up falls through to the insert, which then meets the unique key if a row exists.
  auto found = connection.query_optional(kFindSnapshot, {input.asset_id, input.snapshot_date},
                                         [](const infra::db::Row& row) { return row.get_text(0); });
  std::string result_id;
  // The asset and date pair picks the row: a second call for the same pair overwrites the first
  // and returns the same id.
  if (found && *found) {
    result_id = **found;
    // Every listed column is overwritten, the note included, so a call without a note does not
    // keep the earlier one.
    if (auto updated =
            connection.execute(kUpdateSnapshot, {*amount, input.currency, input.exchange_rate, input.note,
                                                 input.quantity, input.unit_price, now, result_id});
        !updated)
      return fwd(updated);
  } else {
    result_id = new_id();
    if (auto inserted = connection.execute(
            kInsertSnapshot, {result_id, input.asset_id, input.snapshot_date, *amount, input.currency,
                              input.exchange_rate, input.note, input.quantity, input.unit_price, now, now});
        !inserted)
      return fwd(inserted);
  }
  // The page's recomputation, in the same transaction: position, realised gain, money in and out, and
  // the archiving of an asset sold to zero. Only an id the repositories can name has a position to keep.
  if (const auto id = platform::uuid::Uuid::parse(input.asset_id)) {
    // Must follow the snapshot write: on the same connection it sees the row just stored, though
    // that row is not committed yet. If it fails, the snapshot is not committed either.
    if (auto updated = read_model::recompute_asset_position(connection, *id); !updated) return fwd(updated);
  }
  if (auto committed = tx->commit(); !committed) return fwd(committed);
  return result_id;
}

Result<bool> update_asset(Connection& connection, const std::string& asset_id, const AssetChanges& changes) {
  if (auto checked = check_attributes(changes.attributes); !checked) return std::unexpected(checked.error());
  std::vector<std::string> assignments;
  std::vector<std::string> values;
  // Pushes the value before it numbers the placeholder, and ?1 is kept for the id, so the first
  // change gets ?2. A new name and status give "name = ?2, status = ?3".
  auto assign = [&](std::string_view column, std::string value) {
    values.push_back(std::move(value));
    assignments.push_back(fmt::format("{} = ?{}", column, values.size() + 1));
  };
  // Presence decides, not content: an empty tag list is a change and clears the tags. Tags and
  // attributes are replaced whole, not merged with what is stored.
  if (changes.name) assign("name", *changes.name);
  if (changes.tags) assign("tags", tags_text(*changes.tags));
  if (changes.attributes) assign("attributes", attributes_text(*changes.attributes));
  if (changes.status) assign("status", std::string(platform::json::enum_text(*changes.status)));
  // Without this return the statement would have an empty SET list, which is not valid SQL.
  if (assignments.empty()) return false;

  // Only the fixed column names and placeholder numbers enter the SQL text; the caller's values
  // are bound below.
  auto stmt =
      connection.prepare(fmt::format("UPDATE assets SET {} WHERE id = ?1", fmt::join(assignments, ", ")));
  if (!stmt) return fwd(stmt);
  if (auto b = stmt->bind(1, asset_id); !b) return fwd(b);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // values[0] belongs to ?2, hence i + 2; this offset and the numbering in assign must change
    // together.
    if (auto b = stmt->bind(static_cast<int>(i + 2), values[i]); !b) return fwd(b);
  }
  if (auto ran = stmt->step(); !ran) return fwd(ran);
  return true;
}

Result<std::string> insert_life_event(Connection& connection, const InsertLifeEventInput& input) {
  if (auto c = check_date("event_date", input.event_date); !c) return std::unexpected(c.error());
  const std::string id = new_id();
  const std::string now = now_text();
  // A single insert is atomic by itself, so no transaction is opened. created_at and updated_at
  // start out equal.
  if (auto inserted = connection.execute(kInsertLifeEvent,
                                         {id, input.event_date, input.title, input.description, now, now});
      !inserted)
    return fwd(inserted);
  return id;
}

}  // namespace zantel_lib::service::mcp::db
