#include "service/valuation_list.h"

#include <array>

#include "infra/repo/snapshot_repo.h"
#include "model/snapshot_json.h"
#include "read_model/stored_row.h"

namespace zantel_lib::service {

namespace {

namespace snapshot_repo = infra::repo::snapshot_repo;
using read_model::StoredForm;
using read_model::WhenNull;

// A valuation's text is about 300 bytes with its keys; a little more keeps a list of short notes from
// growing once it is sized.
constexpr std::size_t kValuationBytes = 340;

// The columns of a stored valuation in the record's order, and the form each is written in: a row whose
// every column is stored as the record writes it (each id, day and decimal as its own text, the note
// absent or text) is written from its texts, the same text as mapping it and writing the record.
constexpr std::array<read_model::StoredColumn, 11> kColumns = {{{"id", StoredForm::uuid},
                                                                {"asset_id", StoredForm::uuid},
                                                                {"snapshot_date", StoredForm::date},
                                                                {"quantity", StoredForm::decimal},
                                                                {"unit_price", StoredForm::decimal},
                                                                {"amount", StoredForm::decimal},
                                                                {"currency"},
                                                                {"exchange_rate", StoredForm::decimal},
                                                                {"note", StoredForm::any, WhenNull::null},
                                                                {"created_at"},
                                                                {"updated_at"}}};

}  // namespace

platform::Result<void> write_every_valuation(infra::db::Connection& connection,
                                             platform::json::Writer& writer) {
  const auto count = snapshot_repo::count_asset_snapshots(connection);
  if (!count) return fwd(count);
  writer.reserve(writer.text().size() + static_cast<std::size_t>(*count) * kValuationBytes + 2);
  writer.begin_array();
  read_model::StoredRowWriter as_stored(kColumns);
  auto walked = snapshot_repo::for_each_asset_snapshot_row(
      connection, [&](const infra::db::Row& row) -> platform::Result<void> {
        if (as_stored.write(row, writer)) return {};
        auto snapshot = snapshot_repo::map_asset_snapshot_row(row);
        if (!snapshot) return fwd(snapshot);
        platform::json::Codec<model::AssetSnapshot>::write(writer, *snapshot);
        return {};
      });
  if (!walked) return walked;
  writer.end_array();
  return {};
}

}  // namespace zantel_lib::service
