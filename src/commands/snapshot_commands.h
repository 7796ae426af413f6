// The command bodies that record, read and delete valuations, and the two of the older whole-portfolio
// snapshots. Each runs inside the command frame on its own connection; the dispatcher calls them in
// place, on the thread that delivers the page's calls.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/outcome.h"
#include "model/asset.h"
#include "model/snapshot.h"
#include "model/valuation_input.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::snapshot_commands {

using platform::shell::AppHandle;

// The stored valuation; the asset's position is recomputed from all its valuations.
Answer<model::AssetSnapshot> upsert_snapshot(const AppHandle& app, model::UpsertSnapshotInput input);
// Null, also for an unknown id; the asset of a deleted valuation gets its position recomputed.
Answer<void> delete_snapshot(const AppHandle& app, const std::string& snapshot_id);
Answer<std::vector<model::AssetSnapshot>> get_all_snapshots(const AppHandle& app);
// Newest date first.
Answer<std::vector<model::AssetSnapshot>> get_asset_snapshots(const AppHandle& app,
                                                              const std::string& asset_id);
// The newest valuation, or null.
Answer<std::optional<model::AssetSnapshot>> get_latest_snapshot_for_asset(const AppHandle& app,
                                                                          const std::string& asset_id);
// Assets not archived, by category id, then name, without base-currency values.
Answer<std::vector<model::Asset>> get_all_active_assets(const AppHandle& app);
// The snapshot's id as text.
Answer<std::string> record_snapshot(const AppHandle& app, model::Snapshot snapshot,
                                    std::vector<model::SnapshotRecord> records);
// [snapshot, line] pairs, newest time stamp first.
Answer<std::vector<std::pair<model::Snapshot, model::SnapshotRecord>>> get_snapshot_history(
    const AppHandle& app, const std::string& asset_id);
// Null. Every valuation and the transaction are checked before anything is written; then all of them
// are stored together or none is.
Answer<void> submit_adjustment_session(const AppHandle& app,
                                       std::vector<model::UpsertSnapshotInput> snapshots,
                                       std::optional<model::TransactionInput> transaction);

}  // namespace zantel_lib::commands::snapshot_commands
