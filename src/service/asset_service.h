// The rules for records the user creates from the page (unique names, new ids for nil ones, the initial
// cost basis of an asset), the path through which an edited asset is stored, and the conversion of an
// asset's values into the base currency for the page. Runs on the calling command's thread and connection.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"
#include "model/asset.h"
#include "model/institution.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::asset_service {

// A nil id becomes a new version 4 id. Institution names may repeat.
platform::Result<platform::uuid::Uuid> create_institution(infra::db::Connection& connection,
                                                          model::Institution institution);
// Fails with refusals::kCategoryNameTaken (service/refusal_texts.h) when the institution already has a
// category of exactly that name.
platform::Result<platform::uuid::Uuid> create_category(infra::db::Connection& connection,
                                                       model::AssetCategory category);
// Fails with refusals::kAssetNameTaken when the category already has an asset of exactly that name
// (whatever its status). A zero cost basis is filled from the market value, itself filled from quantity ×
// unit price when it is zero and a quantity is given.
platform::Result<platform::uuid::Uuid> create_asset(infra::db::Connection& connection, model::Asset asset);
// Stores every field by id; no rule applies. An unknown id changes nothing.
platform::Result<void> update_asset(infra::db::Connection& connection, model::Asset asset);

// Fills the five *_base values of `asset` in `base_currency`: unchanged values for the same code (exact
// comparison), else scaled by the rate of the asset's newest valuation, or, without one, by today's rate
// when it is known without the network. Otherwise the factor is 1 and the asset's currency goes into
// `missing`, for the caller to have it fetched (background_rates). Never fails, never goes online.
void convert_to_base_currency(model::Asset& asset, infra::db::Connection& connection,
                              std::string_view base_currency, std::set<std::string>& missing);

}  // namespace zantel_lib::service::asset_service
