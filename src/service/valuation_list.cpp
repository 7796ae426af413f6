#include "service/valuation_list.h"

#include "infra/repo/snapshot_repo.h"
#include "model/snapshot_json.h"

namespace zantel_lib::service {

namespace {

// A valuation's text is about 300 bytes with its keys; a little more keeps a list of short notes from
// growing once it is sized.
constexpr std::size_t kValuationBytes = 340;

}  // namespace

platform::Result<void> write_every_valuation(infra::db::Connection& connection,
                                             platform::json::Writer& writer) {
  namespace snapshot_repo = infra::repo::snapshot_repo;
  const auto count = snapshot_repo::count_asset_snapshots(connection);
  if (!count) return fwd(count);
  writer.reserve(writer.text().size() + static_cast<std::size_t>(*count) * kValuationBytes + 2);
  writer.begin_array();
  auto walked = snapshot_repo::for_each_asset_snapshot(connection, [&](const model::AssetSnapshot& snapshot) {
    platform::json::Codec<model::AssetSnapshot>::write(writer, snapshot);
  });
  if (!walked) return walked;
  writer.end_array();
  return {};
}

}  // namespace zantel_lib::service
