#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "kronbel/stopwatch.h"

namespace kronbel {

namespace {

namespace asset_repo = zantel_lib::infra::repo::asset_repo;
namespace snapshot_repo = zantel_lib::infra::repo::snapshot_repo;

// The base currency the generated datasets use: other assets need their latest rate.
constexpr std::string_view kBaseCurrency = "USD";

struct TreeCounts {
  std::uint64_t calls = 0;
  std::uint64_t seen = 0;
};

// One asset tree as the page loads it; every backend call opens and closes its own connection.
TreeCounts load_tree(const DatasetTurn& turn) {
  TreeCounts counts;
  auto institutions_connection = open_read(turn);
  const auto institutions = must(asset_repo::get_institutions(institutions_connection));
  counts.calls = 1;
  for (const auto& institution : institutions) {
    auto categories_connection = open_read(turn);
    const auto categories =
        must(asset_repo::get_categories_by_institution(categories_connection, institution.id));
    ++counts.calls;
    for (const auto& category : categories) {
      {
        auto assets_connection = open_read(turn);
        // The call's list and its valuation lookups under one snapshot, as one backend call reads them:
        // one take of the file's lock instead of one per lookup.
        auto call = must(zantel_lib::infra::db::Transaction::begin_read(assets_connection));
        const auto assets = must(asset_repo::get_assets_by_category(assets_connection, category.id));
        for (const auto& asset : assets) {
          if (asset.currency == kBaseCurrency) continue;
          // No valuation, or a failed lookup, is passed over.
          auto latest = snapshot_repo::get_latest_asset_snapshot(assets_connection, asset.id);
          if (latest && *latest) {
            [[maybe_unused]] volatile double rate = (*latest)->exchange_rate.to_double();
          }
        }
        counts.seen += assets.size();
        must(call.commit());
      }
      ++counts.calls;
    }
  }
  return counts;
}

}  // namespace

void run_asset_tree_group(Session& session, const DatasetTurn& turn) {
  std::vector<RunRecord> runs;
  std::optional<Sanity> sanity;
  for (std::uint64_t r = 0; r < session.options.runs; ++r) {
    const Stopwatch clock;
    const TreeCounts counts = load_tree(turn);
    runs.push_back({r, clock.elapsed_ms()});
    if (r == 0) sanity = Sanity{{"ipc_calls", counts.calls}, {"total_assets_seen", counts.seen}};
  }
  finish(session, turn,
         make_result("asset_tree_fanout", turn.name, turn.label, std::move(runs), std::move(sanity)));
}

}  // namespace kronbel
