// The read-model fixture with the MCP server's state, whose assets and valuations go through the MCP
// writes: the tests of the MCP connection, writes, export, resources and tools.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "read_model/read_model_fixture.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/db/writes.h"

namespace zantel_lib::service::mcp::test {

using read_model::test::days_from_today;
using read_model::test::fill;

class McpDb : public read_model::test::ReadModelDb {
 public:
  McpDb() : state_{path()} {}

  const McpServerState& state() const { return state_; }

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
  McpServerState state_;
};

}  // namespace zantel_lib::service::mcp::test
