// A migrated database file for the read-model tests, on a standard connection of the test's own: rows
// inserted by SQL, an asset's position recomputed after each valuation as the writers do, and a
// placeholder filler for golden texts that carry generated ids and dates.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "infra/db/db.h"
#include "infra/test_db.h"
#include "model/enums.h"
#include "model/enums_json.h"
#include "platform/decimal/decimal.h"
#include "platform/json/record.h"
#include "platform/time/clock.h"
#include "platform/uuid/uuid.h"
#include "read_model/position_update.h"

namespace zantel_lib::read_model::test {

// Setup problems show up as test failures here rather than as errors handed to the test. Ids are
// the link between the helpers: institution, then category, then asset, then valuation, each
// passing an id on to the next. Rows that these helpers cannot express go in through sql().
class ReadModelDb {
 public:
  // Schema first, connection second: init_db prepares the file at path_, and only then is the
  // connection that the helpers use opened on it. The checks are EXPECT because gtest's ASSERT
  // macros return from the function, which a constructor does not allow.
  ReadModelDb() : path_((dir_ / "zantel.db").string()) {
    auto init = infra::db::init_db(path_);
    EXPECT_TRUE(init) << (init ? "" : init.error().message());
    auto opened = infra::db::open_connection(path_);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    connection_.emplace(std::move(*opened));
  }

  infra::db::Connection& conn() { return *connection_; }
  const std::string& path() const { return path_; }

  // ASSERT_TRUE leaves only this helper, so after a failed statement the calling test is marked
  // failed but still runs on.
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
  // An UPDATE that matches no row still succeeds, so this relies on the base_currency row being
  // there already.
  void base_currency(const std::string& code) {
    sql("UPDATE app_metadata SET value = ?1 WHERE key = 'base_currency'", {code});
  }

  // An active asset holding nothing yet.
  std::string asset(const std::string& category_id, const std::string& name, model::AssetNature nature,
                    model::AssetLiquidity liquidity, model::AssetRisk risk,
                    const std::string& currency = "CNY") {
    const std::string id = platform::uuid::Uuid::new_v4().to_string();
    // Quantity 0 at unit price 1 agrees with the market value 0, so the row is consistent before
    // its first valuation.
    sql("INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
        "current_market_value, status, nature, liquidity, risk, tags, adjusted_cost_basis, created_at) "
        "VALUES (?1, ?2, ?3, ?4, 0.0, 1.0, 0.0, 'active', ?5, ?6, ?7, '[]', 0.0, ?8)",
        {id, category_id, name, currency, std::string(platform::json::enum_text(nature)),
         std::string(platform::json::enum_text(liquidity)), std::string(platform::json::enum_text(risk)),
         platform::time::now_utc().to_rfc3339_utc_offset()});
    return id;
  }
  // A valuation of quantity x unit price, after which the asset's position is recomputed.
  std::string valuation(const std::string& asset_id, const std::string& date, const std::string& quantity,
                        const std::string& unit_price, const std::string& rate = "1") {
    const auto q = platform::Decimal::parse(quantity);
    const auto p = platform::Decimal::parse(unit_price);
    // An unreadable quantity or price and a product out of range both end as an error here. The
    // rate takes no part: "2" x "10" at rate "7.1" stores the amount 20, with 7.1 beside it.
    const auto amount = q && p ? q->checked_mul(*p) : platform::fail("unreadable");
    EXPECT_TRUE(amount) << quantity << " x " << unit_price;
    const std::string id = platform::uuid::Uuid::new_v4().to_string();
    const std::string now = platform::time::now_utc().to_rfc3339_utc_offset();
    // Quantity, price and rate are bound as the texts given, and the currency is CNY whatever the
    // asset's own is.
    sql("INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate, "
        "quantity, "
        "unit_price, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'CNY', ?5, ?6, ?7, ?8, ?8)",
        {id, asset_id, date, amount ? amount->to_string() : std::string(), rate, quantity, unit_price, now});
    // The insert above leaves the asset's row as it was, so without this step it would still show
    // the old position. The id must parse as a UUID; assets with ids such as 'a1' need their
    // valuations inserted through sql().
    auto updated = recompute_asset_position(conn(), *platform::uuid::Uuid::parse(asset_id));
    EXPECT_TRUE(updated) << (updated ? "" : updated.error().message());
    return id;
  }

 private:
  // Order matters: path_ is built from dir_, and members are destroyed in reverse, so the
  // connection goes before the directory it works in.
  infra::test::TempDir dir_;
  std::string path_;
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
    // The search resumes after the inserted value, so a value holding its own placeholder is not
    // expanded again and the loop ends. Names are taken in map order, so a value holding a later
    // name's placeholder does get expanded: "{a}" with a = "{b}" and b = "1" becomes "1".
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace zantel_lib::read_model::test
