#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/asset_commands.h"
#include "commands/asset_xirr_command.h"
#include "commands/command_args.h"
#include "commands/currency_commands.h"
#include "commands/data_commands.h"
#include "commands/life_event_commands.h"
#include "commands/mcp_commands.h"
#include "commands/portfolio_overview_command.h"
#include "commands/sandbox_commands.h"
#include "commands/settings_commands.h"
#include "commands/snapshot_commands.h"
#include "commands/timeline_commands.h"
#include "commands/update_commands.h"
#include "commands/webdav_commands.h"
#include "model/asset_json.h"
#include "model/institution_json.h"
#include "model/life_event_json.h"
#include "model/settings_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"

namespace zantel_lib::commands {

namespace {

using namespace args;
using model::Asset;
using model::AssetCategory;
using model::CreateLifeEventParams;
using model::Institution;
using model::Snapshot;
using model::SnapshotRecord;
using model::TransactionInput;
using model::UpdateLifeEventParams;
using model::UpsertSnapshotInput;
using Texts = std::vector<std::string>;

#define ROW(name, runs, ...)                                                                   \
  Command {                                                                                    \
    name, Runs::runs, [](const Call& call) -> Outcome { return with_args(call, __VA_ARGS__); } \
  }

// Arguments in the order they are read: the first that fails decides the error.
const std::array kCommands{
    // assets
    ROW("get_all_assets", sync, asset_commands::get_all_assets, app_handle),
    ROW("get_assets_by_category", sync, asset_commands::get_assets_by_category, app_handle,
        text("categoryId")),
    ROW("get_asset", sync, asset_commands::get_asset, app_handle, text("id")),
    ROW("create_asset", sync, asset_commands::create_asset, app_handle, required<Asset>("asset")),
    ROW("update_asset", sync, asset_commands::update_asset, app_handle, required<Asset>("asset")),
    ROW("delete_asset", sync, asset_commands::delete_asset, app_handle, text("id")),
    ROW("get_asset_xirr", sync, asset_commands::get_asset_xirr, app_handle, text("id")),
    ROW("get_portfolio_overview", sync, asset_commands::get_portfolio_overview, app_handle),
    // institutions and categories
    ROW("get_institutions", sync, asset_commands::get_institutions, app_handle),
    ROW("create_institution", sync, asset_commands::create_institution, app_handle,
        required<Institution>("institution")),
    ROW("update_institution", sync, asset_commands::update_institution, app_handle,
        required<Institution>("institution")),
    ROW("delete_institution", sync, asset_commands::delete_institution, app_handle, text("id")),
    ROW("get_categories", sync, asset_commands::get_categories, app_handle, text("institutionId")),
    ROW("create_category", sync, asset_commands::create_category, app_handle,
        required<AssetCategory>("category")),
    ROW("update_category", sync, asset_commands::update_category, app_handle,
        required<AssetCategory>("category")),
    ROW("delete_category", sync, asset_commands::delete_category, app_handle, text("id")),
    // valuations
    ROW("upsert_snapshot", sync, snapshot_commands::upsert_snapshot, app_handle,
        required<UpsertSnapshotInput>("input")),
    ROW("delete_snapshot", sync, snapshot_commands::delete_snapshot, app_handle, text("snapshotId")),
    ROW("get_all_snapshots", sync, snapshot_commands::get_all_snapshots, app_handle),
    ROW("get_asset_snapshots", sync, snapshot_commands::get_asset_snapshots, app_handle, text("assetId")),
    ROW("get_latest_snapshot_for_asset", sync, snapshot_commands::get_latest_snapshot_for_asset, app_handle,
        text("assetId")),
    ROW("get_all_active_assets", sync, snapshot_commands::get_all_active_assets, app_handle),
    ROW("record_snapshot", sync, snapshot_commands::record_snapshot, app_handle,
        required<Snapshot>("snapshot"), required<std::vector<SnapshotRecord>>("records")),
    ROW("get_snapshot_history", sync, snapshot_commands::get_snapshot_history, app_handle, text("assetId")),
    ROW("submit_adjustment_session", sync, snapshot_commands::submit_adjustment_session, app_handle,
        required<std::vector<UpsertSnapshotInput>>("snapshots"), optional<TransactionInput>("transaction")),
    // life events and the timeline
    ROW("list_life_events", sync, timeline_commands::list_life_events, app_handle),
    ROW("add_life_event", sync, timeline_commands::add_life_event, app_handle,
        required<CreateLifeEventParams>("params")),
    ROW("update_life_event", sync, timeline_commands::update_life_event, app_handle, text("id"),
        required<UpdateLifeEventParams>("params")),
    ROW("delete_life_event", sync, timeline_commands::delete_life_event, app_handle, text("id")),
    ROW("get_wealth_timeline", sync, timeline_commands::get_wealth_timeline, app_handle,
        optional<Texts>("assetIds")),
    // currencies
    ROW("get_base_currency", sync, currency_commands::get_base_currency, app_handle),
    ROW("set_base_currency", sync, currency_commands::set_base_currency, app_handle, text("currency")),
    ROW("get_supported_currencies", sync, currency_commands::get_supported_currencies, app_handle),
    ROW("get_exchange_rate", blocking, currency_commands::get_exchange_rate, app_handle, text("from"),
        text("to"), optional_text("date")),
    // settings and updates
    ROW("get_settings", sync, settings_commands::get_settings, settings_service),
    ROW("save_settings", sync, settings_commands::save_settings, required<model::AppSettings>("settings"),
        settings_service),
    ROW("check_for_updates", sync, update_commands::check_for_updates),
    // the MCP server
    ROW("get_mcp_status", sync, mcp_commands::get_mcp_status, mcp_service),
    ROW("stop_mcp_server", sync, mcp_commands::stop_mcp_server, mcp_service),
    ROW("start_mcp_server", async, mcp_commands::start_mcp_server, app_handle, mcp_service, state,
        optional_port("port"), optional_bool("allowWrite")),
    ROW("restart_mcp_server", blocking, mcp_commands::restart_mcp_server, app_handle, mcp_service, state,
        optional_bool("allowWrite")),
    // data, sandbox and sync
    ROW("export_data", async, data_commands::export_data, state),
    ROW("import_data", async, data_commands::import_data, app_handle, state, text("json")),
    ROW("factory_reset", async, data_commands::factory_reset, app_handle, state),
    ROW("enable_sandbox_mode", async, sandbox_commands::enable_sandbox_mode, app_handle, state,
        optional_text("locale")),
    ROW("disable_sandbox_mode", async, sandbox_commands::disable_sandbox_mode, app_handle, state),
    ROW("reset_sandbox_data", async, sandbox_commands::reset_sandbox_data, app_handle, state,
        optional_text("locale")),
    ROW("webdav_sync_pull", async, webdav_commands::webdav_sync_pull, app_handle, state, settings_service),
    ROW("webdav_sync_push", async, webdav_commands::webdav_sync_push, state, settings_service),
};

#undef ROW

static_assert(kCommands.size() == 49);

}  // namespace

const Command* find_command(std::string_view name) {
  const auto it = std::ranges::find(kCommands, name, &Command::name);
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace zantel_lib::commands
