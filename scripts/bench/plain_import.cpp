/*
 * Streams a JSON backup straight into SQLite: the reader walks the document once and hands each
 * list to the ListWriter prepared for it. import_backup drives this, running the deletes first
 * and, once the document is read, having PositionWriter recompute the assets whose ids were
 * collected on the way. The table from imported_lists ties the parts together: writers are matched
 * to keys by its order, and each entry's members line up with its insert's parameters.
 */
#include "plain_import.h"

#include <memory>
#include <string>
#include <vector>

#include "plain_json.h"
#include "plain_portfolio.h"

namespace plain {

namespace {

// One list's records, each read into slots by the position of the member's name (members not named are
// skipped, names not met stay null) and bound to the list's insert. The slots are reused from record to
// record, and the bytes are bound in place.
class ListWriter {
 public:
  // Keeps a reference to the list, so the list must outlive the writer; the static table in
  // imported_lists does.
  ListWriter(Db& db, const ImportedList& list)
      : list_(list), insert_(db, list.insert), values_(list.members.size()) {}

  void write(JsonReader& json, std::vector<std::string>* ids) {
    json.array([&] {
      // An absent member would otherwise carry the previous record's value into this row.
      // Resetting the kind is enough, since bind looks at it before the text.
      for (Value& v : values_) v.kind = Value::Null;
      json.object([&](std::string_view key) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
          if (list_.members[i] == key) return json.value(values_[i]);
        }
        // The value must be consumed even when unwanted, or the reader would meet it where it
        // expects a comma or a closing brace.
        json.skip();
      });
      for (std::size_t i = 0; i < values_.size(); ++i)
        bind(static_cast<int>(i + 1), list_.members[i], values_[i]);
      insert_.run();
      if (ids) ids->emplace_back(values_[0].text());
    });
  }

 private:
  // The order of the tests decides the binding. sort_order is caught before the general number
  // case, so 3 is stored as an integer and not as a real, and an array or object falls through to
  // text as its JSON slice. A JSON null and a missing member both end as NULL.
  void bind(int at, std::string_view member, const Value& v) {
    if (v.kind == Value::Null) {
      insert_.null(at);
    } else if (v.kind == Value::True || v.kind == Value::False) {
      insert_.integer(at, v.kind == Value::True);
    } else if (member == "sort_order") {
      insert_.integer(at, static_cast<std::int64_t>(number(v.text())));
    } else if (v.kind == Value::Number) {
      insert_.real(at, number(v.text()));
    } else if (member == "liquidity") {
      insert_.text(at, import_liquidity(v.text()));
    } else {
      insert_.text(at, v.text());
    }
  }

  const ImportedList& list_;
  Stmt insert_;
  std::vector<Value> values_;
};

}  // namespace

const std::vector<ImportedList>& imported_lists() {
  // In snapshots, a second record for the same asset and day overwrites the first one's figures
  // but keeps its id and created_at.
  static const std::vector<ImportedList> lists{
      {"institutions",
       "INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) VALUES (?1, ?2, "
       "?3, ?4, ?5, ?6)",
       {"id", "name", "institution_type", "icon", "sort_order", "is_visible"}},
      {"categories",
       "INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)",
       {"id", "institution_id", "name", "sort_order"}},
      {"assets",
       "INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
       "current_market_value, status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, "
       "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
       "cumulative_withdrawn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
       "?17, ?18, ?19, ?20)",
       {"id",
        "category_id",
        "name",
        "currency",
        "current_quantity",
        "current_unit_price",
        "current_market_value",
        "status",
        "tags",
        "nature",
        "liquidity",
        "risk",
        "attributes",
        "adjusted_cost_basis",
        "last_snapshot_value",
        "last_snapshot_time",
        "latest_snapshot_time",
        "realized_pnl",
        "cumulative_invested",
        "cumulative_withdrawn"}},
      {"snapshots",
       "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
       "exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
       "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET quantity = "
       "excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, currency = "
       "excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, updated_at = "
       "CURRENT_TIMESTAMP",
       {"id", "asset_id", "snapshot_date", "quantity", "unit_price", "amount", "currency", "exchange_rate",
        "note"}},
      {"life_events",
       "INSERT OR REPLACE INTO life_events (id, event_date, title, description, created_at, updated_at) "
       "VALUES "
       "(?1, ?2, ?3, ?4, ?5, ?6)",
       {"id", "event_date", "title", "description", "created_at", "updated_at"}},
  };
  return lists;
}

const std::vector<const char*>& import_deletes() {
  // From app_metadata only the base currency goes; its other keys survive an import.
  static const std::vector<const char*> deletes{
      "DELETE FROM life_events",      "DELETE FROM app_metadata WHERE key = 'base_currency'",
      "DELETE FROM asset_snapshots",  "DELETE FROM snapshot_records",
      "DELETE FROM snapshots",        "DELETE FROM assets",
      "DELETE FROM asset_categories", "DELETE FROM institutions"};
  return deletes;
}

std::string_view import_liquidity(std::string_view text) {
  if (text == "low" || text == "fixed") return "fixed";
  if (text == "fluid") return "very_high";
  return text;
}

void import_backup(Db& db, std::string_view document) {
  // Takes the write lock at once, so a competing writer is met here and not midway through the
  // deletes.
  db.exec("BEGIN IMMEDIATE");
  for (const char* sql : import_deletes()) db.exec(sql);
  Stmt base(db, kImportBaseCurrency);
  std::vector<std::unique_ptr<ListWriter>> lists;
  for (const ImportedList& list : imported_lists()) lists.push_back(std::make_unique<ListWriter>(db, list));
  std::vector<std::string> asset_ids;  // for their positions, once the valuations are in

  JsonReader json(document);
  json.object([&](std::string_view key) {
    if (key == "base_currency") {
      Value v;
      json.value(v);
      // A null or non-string currency binds nothing and leaves the row deleted; overview then
      // falls back to CNY.
      if (v.kind == Value::String) base.text(1, v.text()).run();
      return;
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
      if (imported_lists()[i].key == key)
        return lists[i]->write(json, key == "assets" ? &asset_ids : nullptr);
    }
    json.skip();
  });
  // Waits until the whole document is read, as the snapshots may come after the assets. The result
  // replaces the position columns imported with the asset; one without valuations ends with zeros
  // and, unless hidden, as archived.
  PositionWriter positions(db);
  for (const std::string& id : asset_ids) positions.recompute(id);
  db.exec("COMMIT");
}

}  // namespace plain
