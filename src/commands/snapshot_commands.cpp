/*
 * Turns the page's calls about valuations and portfolio snapshots into repository and service
 * calls, each on the connection run_db_command passes to its body. Text arguments are parsed
 * inside the body, and the first error returned ends it and becomes the answer. Bodies that write
 * declare DataChange::on_success, those that read DataChange::none. Reads for one asset share
 * by_asset, while the delete manages its own transaction because it combines several repository
 * and service calls.
 */
#include "commands/snapshot_commands.h"

#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/asset_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"
#include "platform/log/log.h"
#include "service/adjustment_session.h"
#include "service/snapshot_service.h"
#include "service/valuation_list.h"

namespace zantel_lib::commands::snapshot_commands {

namespace {

namespace snapshot_repo = infra::repo::snapshot_repo;
namespace snapshot_service = service::snapshot_service;
using infra::db::Connection;
using platform::Result;

constexpr std::string_view kTarget = "zantel_lib::commands::snapshot_commands";

// A read by asset id: the id's fault is the parser's description alone.
template <class Read>
auto by_asset(const std::string& asset_id, Connection& connection, Read read)
    -> decltype(read(connection, platform::uuid::Uuid())) {
  // The return type is taken from `read`, so one helper serves the list, the optional latest
  // valuation and the history pairs. A malformed id ends here, before `read` is called.
  const auto id = parse_id(asset_id);
  if (!id) return std::unexpected(id.error());
  return read(connection, *id);
}

}  // namespace

Answer<model::AssetSnapshot> upsert_snapshot(const AppHandle& app, model::UpsertSnapshotInput input) {
  platform::log::info(kTarget, "Command: upsert_snapshot for asset {} on {}", input.asset_id,
                      input.snapshot_date);
  return run_db_command("upsert_snapshot", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<model::AssetSnapshot> {
                          // Parsing happens inside the body, so a connection that cannot be opened
                          // is reported before any fault in the input. The service receives only
                          // the parsed values, never the page's raw text.
                          auto valuation = snapshot_service::parse_valuation(input);
                          if (!valuation) return std::unexpected(valuation.error());
                          return snapshot_service::upsert_snapshot(
                              connection, valuation->asset_id, valuation->snapshot_date, valuation->quantity,
                              valuation->unit_price, std::move(valuation->currency), valuation->exchange_rate,
                              std::move(valuation->note));
                        });
}

Answer<void> delete_snapshot(const AppHandle& app, const std::string& snapshot_id) {
  platform::log::info(kTarget, "Command: delete_snapshot for snapshot {}", snapshot_id);
  return run_db_command(
      "delete_snapshot", app, DataChange::on_success, [&](Connection& connection) -> Result<void> {
        // This id carries a prefix, unlike those read through by_asset: the message names the
        // argument ahead of the parser's description.
        const auto id = parse_id(snapshot_id, "Invalid snapshot_id: ");
        if (!id) return std::unexpected(id.error());
        // The delete and the recomputation stand or fall together, so the position never outlives its
        // valuation.
        auto transaction = infra::db::Transaction::begin(connection);
        // Every return from here to the last line of the body leaves without commit, so a failed
        // lookup, delete or recomputation does not reach it.
        if (!transaction) return std::unexpected(transaction.error());
        // Read before the delete, since the row is what tells which asset it belongs to;
        // afterwards the asset id could no longer be looked up.
        const auto found = snapshot_repo::get_asset_snapshot(connection, *id);
        if (!found) return std::unexpected(found.error());
        if (auto deleted = snapshot_repo::delete_asset_snapshot(connection, *id); !deleted) return deleted;
        // `found` is the result of the query and `*found` the row, if there was one. For an
        // unknown id the query succeeds with no row: the recomputation is skipped, the transaction
        // still commits, and the call counts as a success.
        if (*found) {
          // Runs after the delete and on the same connection, so the deleted valuation is no
          // longer among those the position is computed from.
          if (auto recomputed = snapshot_service::recompute_asset_position(connection, (*found)->asset_id);
              !recomputed) {
            return recomputed;
          }
        }
        return transaction->commit();
      });
}

// The body yields finished JSON text instead of a vector of records; JsonText carries the record
// type, so the text still fits the answer's declared type.
Answer<std::vector<model::AssetSnapshot>> get_all_snapshots(const AppHandle& app) {
  using Text = JsonText<std::vector<model::AssetSnapshot>>;
  return run_db_command("get_all_snapshots", app, DataChange::none,
                        [](Connection& connection) -> Result<Text> {
                          platform::json::Writer writer;
                          // On an error the writer is dropped with whatever it holds, so the page
                          // gets the error and never a partial array.
                          if (auto written = service::write_every_valuation(connection, writer); !written)
                            return fwd(written);
                          return Text{std::move(writer).take()};
                        });
}

Answer<std::vector<model::AssetSnapshot>> get_asset_snapshots(const AppHandle& app,
                                                              const std::string& asset_id) {
  return run_db_command("get_asset_snapshots", app, DataChange::none, [&](Connection& connection) {
    return by_asset(asset_id, connection, snapshot_repo::get_asset_snapshots);
  });
}

Answer<std::optional<model::AssetSnapshot>> get_latest_snapshot_for_asset(const AppHandle& app,
                                                                          const std::string& asset_id) {
  return run_db_command("get_latest_snapshot_for_asset", app, DataChange::none, [&](Connection& connection) {
    return by_asset(asset_id, connection, snapshot_repo::get_latest_asset_snapshot);
  });
}

Answer<std::vector<model::Asset>> get_all_active_assets(const AppHandle& app) {
  return run_db_command("get_all_active_assets", app, DataChange::none, [](Connection& connection) {
    // Takes no argument from the page, so the repository's result is returned as it is, without
    // by_asset.
    return infra::repo::asset_repo::get_active_assets(connection);
  });
}

Answer<std::string> record_snapshot(const AppHandle& app, model::Snapshot snapshot,
                                    std::vector<model::SnapshotRecord> records) {
  return run_db_command(
      "record_snapshot", app, DataChange::on_success, [&](Connection& connection) -> Result<std::string> {
        if (auto stored = snapshot_repo::create_snapshot(connection, snapshot, records); !stored) {
          return std::unexpected(stored.error());
        }
        // Reached only once the snapshot and its records are stored, so the page never receives
        // the id of a snapshot that failed to store.
        return snapshot.id.to_string();
      });
}

Answer<std::vector<std::pair<model::Snapshot, model::SnapshotRecord>>> get_snapshot_history(
    const AppHandle& app, const std::string& asset_id) {
  return run_db_command("get_snapshot_history", app, DataChange::none, [&](Connection& connection) {
    return by_asset(asset_id, connection, snapshot_repo::get_snapshot_history);
  });
}

Answer<void> submit_adjustment_session(const AppHandle& app,
                                       std::vector<model::UpsertSnapshotInput> snapshots,
                                       std::optional<model::TransactionInput> transaction) {
  platform::log::info(kTarget, "Command: submit_adjustment_session with {} snapshots", snapshots.size());
  return run_db_command("submit_adjustment_session", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<void> {
                          // Reads the whole session before the connection is used: with three
                          // valuations of which the last is malformed, the call ends at the check
                          // below and the first two are not submitted either.
                          auto session = snapshot_service::read_adjustment_session(snapshots, transaction);
                          if (!session) return std::unexpected(session.error());
                          return snapshot_service::submit_adjustment_session(connection, session->valuations,
                                                                             session->transaction);
                        });
}

}  // namespace zantel_lib::commands::snapshot_commands
