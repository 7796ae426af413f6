// The command bodies of the account hierarchy: institutions, their asset categories and the assets
// under them. Each runs inside the command frame on its own connection; the dispatcher calls them in
// place, on the thread that delivers the page's calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/outcome.h"
#include "model/asset.h"
#include "model/institution.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::asset_commands {

using platform::shell::AppHandle;

// ---- institutions ----

// Every institution by sort_order, hidden ones included.
Answer<std::vector<model::Institution>> get_institutions(const AppHandle& app);
// The stored id as text; a nil id is replaced by a new one. Names may repeat.
Answer<std::string> create_institution(const AppHandle& app, model::Institution institution);
// Every column by id; an unknown id changes nothing and succeeds.
Answer<void> update_institution(const AppHandle& app, model::Institution institution);
// Refused while any category names the institution.
Answer<void> delete_institution(const AppHandle& app, const std::string& id);

// ---- categories ----

// The institution's categories by sort_order.
Answer<std::vector<model::AssetCategory>> get_categories(const AppHandle& app,
                                                         const std::string& institution_id);
// The stored id as text; refused when the institution already has a category of exactly that name.
Answer<std::string> create_category(const AppHandle& app, model::AssetCategory category);
// Every column by id (a category may move to another institution); no name rule.
Answer<void> update_category(const AppHandle& app, model::AssetCategory category);
// Refused while any asset, whatever its status, names the category.
Answer<void> delete_category(const AppHandle& app, const std::string& id);

// ---- assets ----

// Every asset, every status, with its base-currency values filled.
Answer<std::vector<model::Asset>> get_all_assets(const AppHandle& app);
Answer<std::vector<model::Asset>> get_assets_by_category(const AppHandle& app,
                                                         const std::string& category_id);
// The asset, or null.
Answer<std::optional<model::Asset>> get_asset(const AppHandle& app, const std::string& id);
// The stored id as text; a quantity or value sent records a valuation dated today.
Answer<std::string> create_asset(const AppHandle& app, model::Asset asset);
// A change of quantity, unit price or market value records a valuation dated today and keeps the
// position derived from the valuations; any other change is stored as sent.
Answer<void> update_asset(const AppHandle& app, model::Asset asset);
// Refused while any valuation names the asset (the page offers to archive it instead).
Answer<void> delete_asset(const AppHandle& app, const std::string& id);

}  // namespace zantel_lib::commands::asset_commands
