#include "plain_import.h"

#include <array>
#include <string>
#include <vector>

#include "plain_json.h"
#include "plain_portfolio.h"

namespace plain {

namespace {

// The members of one record that are stored, each read into its slot by the position of its name
// (members not named are skipped, names not met stay null). The slots are reused from record to record.
template <std::size_t N>
class Record {
 public:
  explicit Record(const std::array<std::string_view, N>& names) : names_(names) {}
  void read(JsonReader& json) {
    for (Value& v : values_) v.kind = Value::Null;
    json.object([&](std::string_view key) {
      for (std::size_t i = 0; i < N; ++i) {
        if (names_[i] == key) return json.value(values_[i]);
      }
      json.skip();
    });
  }
  const Value& operator[](std::size_t i) const { return values_[i]; }

 private:
  const std::array<std::string_view, N>& names_;
  std::array<Value, N> values_;
};

void bind(Stmt& s, int i, const Value& v) {
  if (v.kind == Value::Null) {
    s.null(i);
  } else if (v.kind == Value::True || v.kind == Value::False) {
    s.integer(i, v.kind == Value::True);
  } else if (v.kind == Value::Number) {
    s.real(i, number(v.text()));
  } else {
    s.text(i, v.text());
  }
}

void bind_integer(Stmt& s, int i, const Value& v) {
  v.kind == Value::Null ? s.null(i) : s.integer(i, static_cast<std::int64_t>(number(v.text())));
}

// The texts the product stores for a liquidity ("fixed" for low, and the older "fluid" read as very high).
std::string_view liquidity(std::string_view text) {
  if (text == "low" || text == "fixed") return "fixed";
  if (text == "fluid") return "very_high";
  return text;
}

// Each record of the array at hand, read and then handed to `store`.
template <std::size_t N, class Store>
void each_record(JsonReader& json, const std::array<std::string_view, N>& names, Store&& store) {
  Record<N> record(names);
  json.array([&] {
    record.read(json);
    store(record);
  });
}

constexpr std::array<std::string_view, 6> kInstitution{"id",   "name",       "institution_type",
                                                       "icon", "sort_order", "is_visible"};
constexpr std::array<std::string_view, 4> kCategory{"id", "institution_id", "name", "sort_order"};
constexpr std::array<std::string_view, 20> kAsset{"id",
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
                                                  "cumulative_withdrawn"};
constexpr std::array<std::string_view, 9> kSnapshot{"id",       "asset_id",      "snapshot_date",
                                                    "quantity", "unit_price",    "amount",
                                                    "currency", "exchange_rate", "note"};
constexpr std::array<std::string_view, 6> kLifeEvent{"id",          "event_date", "title",
                                                     "description", "created_at", "updated_at"};

}  // namespace

void import_backup(Db& db, std::string_view document) {
  db.exec("BEGIN IMMEDIATE");
  for (const char* sql :
       {"DELETE FROM life_events", "DELETE FROM app_metadata WHERE key = 'base_currency'",
        "DELETE FROM asset_snapshots", "DELETE FROM snapshot_records", "DELETE FROM snapshots",
        "DELETE FROM assets", "DELETE FROM asset_categories", "DELETE FROM institutions"})
    db.exec(sql);
  Stmt base(db, "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)");
  Stmt institution(
      db,
      "INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6)");
  Stmt category(
      db, "INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)");
  Stmt asset(
      db,
      "INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
      "current_market_value, status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, "
      "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
      "cumulative_withdrawn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
      "?16, ?17, ?18, ?19, ?20)");
  Stmt snapshot(
      db,
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
      "exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
      "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET "
      "quantity = excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, "
      "currency = excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, "
      "updated_at = CURRENT_TIMESTAMP");
  Stmt event(
      db,
      "INSERT OR REPLACE INTO life_events (id, event_date, title, description, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  std::vector<std::string> asset_ids;  // for their positions, once the valuations are in

  JsonReader json(document);
  json.object([&](std::string_view key) {
    if (key == "base_currency") {
      Value v;
      json.value(v);
      if (v.kind == Value::String) base.text(1, v.text()).run();
    } else if (key == "institutions") {
      each_record(json, kInstitution, [&](const auto& r) {
        for (int i = 0; i < 4; ++i) bind(institution, i + 1, r[static_cast<std::size_t>(i)]);
        bind_integer(institution, 5, r[4]);
        bind(institution, 6, r[5]);
        institution.run();
      });
    } else if (key == "categories") {
      each_record(json, kCategory, [&](const auto& r) {
        for (int i = 0; i < 3; ++i) bind(category, i + 1, r[static_cast<std::size_t>(i)]);
        bind_integer(category, 4, r[3]);
        category.run();
      });
    } else if (key == "assets") {
      each_record(json, kAsset, [&](const auto& r) {
        for (int i = 0; i < 20; ++i) bind(asset, i + 1, r[static_cast<std::size_t>(i)]);
        asset.text(11, liquidity(r[10].text()));
        asset.run();
        asset_ids.emplace_back(r[0].text());
      });
    } else if (key == "snapshots") {
      each_record(json, kSnapshot, [&](const auto& r) {
        for (int i = 0; i < 9; ++i) bind(snapshot, i + 1, r[static_cast<std::size_t>(i)]);
        snapshot.run();
      });
    } else if (key == "life_events") {
      each_record(json, kLifeEvent, [&](const auto& r) {
        for (int i = 0; i < 6; ++i) bind(event, i + 1, r[static_cast<std::size_t>(i)]);
        event.run();
      });
    } else {
      json.skip();
    }
  });
  PositionWriter positions(db);
  for (const std::string& id : asset_ids) positions.recompute(id);
  db.exec("COMMIT");
}

}  // namespace plain
