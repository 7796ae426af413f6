#include "obvious_import.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plain_portfolio.h"

namespace plain {

void obvious_import(Db& db, const std::string& text) {
  const nlohmann::json document = nlohmann::json::parse(text);
  db.exec("BEGIN IMMEDIATE");
  for (const char* sql :
       {"DELETE FROM life_events", "DELETE FROM app_metadata WHERE key = 'base_currency'",
        "DELETE FROM asset_snapshots", "DELETE FROM snapshot_records", "DELETE FROM snapshots",
        "DELETE FROM assets", "DELETE FROM asset_categories", "DELETE FROM institutions"})
    db.exec(sql);
  const auto insert = [&](const char* sql, const nlohmann::json& records, std::vector<std::string> columns) {
    Stmt s(db, sql);
    for (const auto& record : records) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const int at = static_cast<int>(i + 1);
        const auto& v = record.contains(columns[i]) ? record[columns[i]] : nlohmann::json();
        if (v.is_null()) {
          sqlite3_bind_null(s.get(), at);
        } else if (v.is_boolean()) {
          sqlite3_bind_int64(s.get(), at, v.get<bool>());
        } else if (v.is_number_integer() && columns[i] == "sort_order") {
          sqlite3_bind_int64(s.get(), at, v.get<std::int64_t>());
        } else if (v.is_number()) {
          sqlite3_bind_double(s.get(), at, v.get<double>());
        } else {
          std::string copy = v.is_string() ? v.get<std::string>() : v.dump();
          if (columns[i] == "liquidity" && copy == "low") copy = "fixed";
          sqlite3_bind_text(s.get(), at, copy.c_str(), -1, SQLITE_TRANSIENT);
        }
      }
      s.run();
    }
  };
  if (document["base_currency"].is_string()) {
    Stmt base(db, "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)");
    base.text(1, document["base_currency"].get_ref<const std::string&>()).run();
  }
  insert(
      "INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) VALUES (?1, ?2, "
      "?3, ?4, ?5, ?6)",
      document["institutions"], {"id", "name", "institution_type", "icon", "sort_order", "is_visible"});
  insert("INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)",
         document["categories"], {"id", "institution_id", "name", "sort_order"});
  insert(
      "INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
      "current_market_value, status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, "
      "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
      "cumulative_withdrawn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
      "?17, ?18, ?19, ?20)",
      document["assets"],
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
       "cumulative_withdrawn"});
  insert(
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
      "exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
      "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET quantity = "
      "excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, currency = "
      "excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, updated_at = "
      "CURRENT_TIMESTAMP",
      document["snapshots"],
      {"id", "asset_id", "snapshot_date", "quantity", "unit_price", "amount", "currency", "exchange_rate",
       "note"});
  insert(
      "INSERT OR REPLACE INTO life_events (id, event_date, title, description, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      document["life_events"], {"id", "event_date", "title", "description", "created_at", "updated_at"});
  PositionWriter positions(db);
  for (const auto& asset : document["assets"]) positions.recompute(asset["id"].get<std::string>());
  db.exec("COMMIT");
}

}  // namespace plain
