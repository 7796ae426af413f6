// A migrated database file for the MCP data layer tests, on a standard connection of the test's own, with
// the few rows the MCP writes cannot make (institutions, categories, stored rates, metadata) inserted by
// SQL, and a placeholder filler for golden texts that carry generated ids and dates.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "infra/db/db.h"
#include "infra/test_db.h"
#include "platform/time/clock.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/db/writes.h"

namespace zantel_lib::service::mcp::test {

class McpDb {
 public:
  McpDb() : state_{(dir_ / "zantel.db").string()} {
    auto init = infra::db::init_db(state_.db_path);
    EXPECT_TRUE(init) << (init ? "" : init.error().message());
    auto opened = infra::db::open_connection(state_.db_path);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    connection_.emplace(std::move(*opened));
  }

  infra::db::Connection& conn() { return *connection_; }
  const McpServerState& state() const { return state_; }

  void sql(std::string_view text, std::initializer_list<infra::db::Param> params = {}) {
    auto ran = conn().execute(text, params);
    ASSERT_TRUE(ran) << text << ": " << ran.error().message();
  }
  void institution(const std::string& id, const std::string& name, int sort_order = 0,
                   std::optional<std::string> icon = std::nullopt) {
    sql("INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) VALUES (?1, ?2, "
        "'bank', ?3, ?4, 1)",
        {id, name, icon, sort_order});
  }
  void category(const std::string& id, const std::string& institution_id, const std::string& name,
                int sort_order = 0) {
    sql("INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)",
        {id, institution_id, name, sort_order});
  }
  void rate(const std::string& code, const std::string& date, const std::string& rate) {
    sql("INSERT INTO exchange_rates (currency_code, date, rate) VALUES (?1, ?2, ?3)", {code, date, rate});
  }
  void base_currency(const std::string& code) {
    sql("UPDATE app_metadata SET value = ?1 WHERE key = 'base_currency'", {code});
  }

  // An asset through the MCP write, without a first valuation (quantity 0).
  std::string asset(const std::string& category_id, const std::string& name, model::AssetNature nature,
                    model::AssetLiquidity liquidity, model::AssetRisk risk,
                    const std::string& currency = "CNY") {
    db::CreateAssetInput in;
    in.category_id = category_id;
    in.name = name;
    in.currency = currency;
    in.nature = nature;
    in.liquidity = liquidity;
    in.risk = risk;
    in.initial_quantity = 0.0;
    in.initial_unit_price = 1.0;
    auto id = db::create_asset(conn(), in);
    EXPECT_TRUE(id) << (id ? "" : id.error().message());
    return id ? *id : std::string();
  }
  // A valuation through the MCP write, which also updates the asset's position.
  std::string valuation(const std::string& asset_id, const std::string& date, const std::string& quantity,
                        const std::string& unit_price, const std::string& rate = "1") {
    db::UpsertSnapshotInput in;
    in.asset_id = asset_id;
    in.snapshot_date = date;
    in.amount = std::stod(quantity) * std::stod(unit_price);
    in.currency = "CNY";
    in.exchange_rate = rate;
    in.quantity = quantity;
    in.unit_price = unit_price;
    auto id = db::upsert_snapshot(conn(), in);
    EXPECT_TRUE(id) << (id ? "" : id.error().message());
    return id ? *id : std::string();
  }

 private:
  infra::test::TempDir dir_;
  McpServerState state_;
  std::optional<infra::db::Connection> connection_;
};

// Today's local date moved by `days`, as "%Y-%m-%d".
inline std::string days_from_today(std::int64_t days) {
  return platform::time::today_local().add_days(days).to_string();
}

// Replaces every "{name}" of `text` with its value.
inline std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace zantel_lib::service::mcp::test
