// The command bodies that record, read and delete valuations, and the two of the older whole-portfolio
// snapshots. Each runs inside the command frame on its own connection; the dispatcher calls them in
// place, on the thread that delivers the page's calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/outcome.h"
#include "model/snapshot.h"
#include "model/valuation_input.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::snapshot_commands {

using platform::shell::AppHandle;

// The stored valuation; the asset's position is recomputed from all its valuations.
Outcome upsert_snapshot(const AppHandle& app, model::UpsertSnapshotInput input);
// Null, also for an unknown id; the asset of a deleted valuation gets its position recomputed.
Outcome delete_snapshot(const AppHandle& app, const std::string& snapshot_id);
Outcome get_all_snapshots(const AppHandle& app);
// Newest date first.
Outcome get_asset_snapshots(const AppHandle& app, const std::string& asset_id);
// The newest valuation, or null.
Outcome get_latest_snapshot_for_asset(const AppHandle& app, const std::string& asset_id);
// Assets not archived, by category id, then name, without base-currency values.
Outcome get_all_active_assets(const AppHandle& app);
// The snapshot's id as text.
Outcome record_snapshot(const AppHandle& app, model::Snapshot snapshot,
                        std::vector<model::SnapshotRecord> records);
// [snapshot, line] pairs, newest time stamp first.
Outcome get_snapshot_history(const AppHandle& app, const std::string& asset_id);
// Null. Every valuation and the transaction are checked before anything is written; then all of them
// are stored together or none is.
Outcome submit_adjustment_session(const AppHandle& app, std::vector<model::UpsertSnapshotInput> snapshots,
                                  std::optional<model::TransactionInput> transaction);

}  // namespace zantel_lib::commands::snapshot_commands
