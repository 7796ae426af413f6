/*
 * Applies the creation rules to institutions, categories and assets before asset_repo stores them,
 * and scales an asset's money values into the base currency. The create functions work on their
 * own copy of the record, so a caller learns a newly given id, and that the insert succeeded, only
 * from the returned Uuid. Categories and assets are checked for a taken name first, and a refusal
 * or failed check ends the call before anything is inserted. The conversion writes only to the
 * asset in memory and reports a currency without a rate through the caller's set.
 */
#include "service/asset_service.h"

#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/log/log.h"
#include "service/background_rates.h"
#include "service/refusal_texts.h"

namespace zantel_lib::service::asset_service {

namespace {

using platform::Result;
using platform::uuid::Uuid;
namespace asset_repo = infra::repo::asset_repo;

constexpr std::string_view kLogTarget = "zantel_lib::service::asset_service";

// An id that is already set is kept, so a caller may choose its own.
void give_id_if_nil(Uuid& id) {
  if (id.is_nil()) id = Uuid::new_v4();
}

// The rate of the asset's newest valuation, else today's rate known without the network.
std::optional<platform::Decimal> conversion_rate(const model::Asset& asset, infra::db::Connection& connection,
                                                 std::string_view base_currency) {
  // A failed read is treated like an asset without valuations and falls through to today's rate,
  // which lets convert_to_base_currency go without an error result.
  if (auto latest = infra::repo::snapshot_repo::get_latest_asset_snapshot(connection, asset.id);
      latest && *latest)
    return (*latest)->exchange_rate;
  return background_rates::known_today(connection, asset.currency, base_currency);
}

}  // namespace

Result<Uuid> create_institution(infra::db::Connection& connection, model::Institution institution) {
  give_id_if_nil(institution.id);
  // Taken after the id is filled in, so both log lines show the id that is stored.
  const std::string id = institution.id.to_string();
  platform::log::info(kLogTarget, "Service: create_institution called, id: {}", id);
  if (auto created = asset_repo::create_institution(connection, institution); !created) return fwd(created);
  platform::log::info(kLogTarget, "Service: create_institution success, id: {}", id);
  return institution.id;
}

Result<Uuid> create_category(infra::db::Connection& connection, model::AssetCategory category) {
  auto taken = asset_repo::category_name_exists(connection, category.institution_id, category.name);
  if (!taken) return fwd(taken);
  if (*taken) return platform::fail(refusals::naming(refusals::kCategoryNameTaken, category.name));
  give_id_if_nil(category.id);
  if (auto created = asset_repo::create_category(connection, category); !created) return fwd(created);
  return category.id;
}

Result<Uuid> create_asset(infra::db::Connection& connection, model::Asset asset) {
  auto taken = asset_repo::asset_name_exists(connection, asset.category_id, asset.name);
  if (!taken) return fwd(taken);
  if (*taken) return platform::fail(refusals::naming(refusals::kAssetNameTaken, asset.name));
  give_id_if_nil(asset.id);
  // Quantity 10 at unit price 5 with no market value gives a market value of 50 and then a cost
  // basis of 50. A cost basis that was given skips the whole block, so a zero market value then
  // stays zero despite the quantity. With all of them zero, the basis stays zero too.
  if (asset.adjusted_cost_basis == 0) {
    // A NaN quantity counts as given.
    if (asset.current_market_value == 0 && !(asset.current_quantity == 0))
      asset.current_market_value = asset.current_quantity * asset.current_unit_price;
    asset.adjusted_cost_basis = asset.current_market_value;
  }
  if (auto created = asset_repo::create_asset(connection, asset); !created) return fwd(created);
  return asset.id;
}

Result<void> update_asset(infra::db::Connection& connection, model::Asset asset) {
  return asset_repo::update_asset(connection, asset);
}

void convert_to_base_currency(model::Asset& asset, infra::db::Connection& connection,
                              std::string_view base_currency, std::set<std::string>& missing) {
  // Stays 1 both for the base currency itself and for a missing rate; only `missing` tells the two
  // apart. The set is added to and not cleared, so one set can collect the currencies of many
  // assets.
  double factor = 1;
  if (asset.currency != base_currency) {
    if (auto rate = conversion_rate(asset, connection, base_currency)) {
      factor = rate->to_double();
    } else {
      missing.insert(asset.currency);
    }
  }
  // Computed from the unscaled fields and overwritten on each call, so converting twice does not
  // apply the rate twice. A market value of 200 at a rate of 1.5 gives 300.
  asset.current_base_market_value = asset.current_market_value * factor;
  asset.adjusted_cost_basis_base = asset.adjusted_cost_basis * factor;
  asset.realized_pnl_base = asset.realized_pnl * factor;
  asset.cumulative_invested_base = asset.cumulative_invested * factor;
  asset.cumulative_withdrawn_base = asset.cumulative_withdrawn * factor;
}

}  // namespace zantel_lib::service::asset_service
