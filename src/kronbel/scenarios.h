// kronbel's scenario groups: the bulk import into a scratch database of its own, and the four read
// groups over a turn's seeded read database. Each appends its results through finish().
#pragma once

#include <string>
#include <vector>

#include "kronbel/session.h"

namespace kronbel {

// `bulk_import`: times data_service::restore_backup of the whole dataset, run after run into one
// scratch database. A failed run writes "import run {r} failed: {error}" and stops with status 3.
void run_import_group(Session& session, const DatasetTurn& turn);

// The first column of every row of the prepared "SELECT id FROM assets ORDER BY id", as text.
zantel_lib::platform::Result<std::vector<std::string>> collect_asset_ids(
    zantel_lib::infra::db::Statement& statement);

// `report_timeline_full`, `report_timeline_filtered`, `report_portfolio_summary`,
// `report_timeline_mcp_ranged`.
void run_timeline_group(Session& session, const DatasetTurn& turn);
// The four keyword searches, then `search_range_snapshots`.
void run_search_group(Session& session, const DatasetTurn& turn);
// `asset_tree_fanout`: the asset tree loaded as the page does, one connection per backend call.
void run_asset_tree_group(Session& session, const DatasetTurn& turn);
// `xirr_all_assets`.
void run_xirr_group(Session& session, const DatasetTurn& turn);

}  // namespace kronbel
