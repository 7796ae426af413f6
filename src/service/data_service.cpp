#include "service/data_service.h"

#include <fmt/format.h>

#include <deque>

#include "infra/db/connection_lease.h"
#include "infra/db/db.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/life_event_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/backup_json.h"
#include "model/currency_rules.h"
#include "model/valuation_rules.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "service/currency_service.h"
#include "service/snapshot_service.h"
#include "service/valuation_list.h"

namespace zantel_lib::service::data_service {

namespace {

// The valuations of a document as the import reads them: each checked as it is read (its record, its
// amount) and kept with the amount it is stored with. A deque, which grows without moving the records
// already read or asking for one block of all of them (at 100k, tens of megabytes mapped afresh at each
// call).
struct CheckedValuations {
  std::deque<model::AssetSnapshot> valuations;  // in document order
  std::optional<platform::Error> refused;       // the first valuation whose amount is refused
};

// The backup document as the import reads it.
struct ImportedDocument {
  std::string version;
  std::string timestamp;
  std::optional<std::string> base_currency;
  std::vector<model::Institution> institutions;
  std::vector<model::AssetCategory> categories;
  std::vector<model::Asset> assets;
  CheckedValuations snapshots;
  std::vector<model::LifeEvent> life_events;
};

// A valuation's amount as the page and the MCP writes store it: quantity × unit price, its rate
// positive, its converted amount within range.
platform::Result<platform::Decimal> stored_amount(const model::AssetSnapshot& v) {
  auto amount = model::valuation_amount(v.quantity, v.unit_price, v.exchange_rate);
  if (!amount)
    return std::unexpected(std::move(amount.error())
                               .context(fmt::format("Valuation of asset {} on {} refused",
                                                    v.asset_id.to_string(), v.snapshot_date.to_string())));
  return amount;
}

}  // namespace

}  // namespace zantel_lib::service::data_service

namespace zantel_lib::platform::json {

template <>
struct Codec<service::data_service::CheckedValuations> {
  static Result<service::data_service::CheckedValuations> read(TextReader& r) {
    service::data_service::CheckedValuations out;
    auto read = read_elements(r, [&]() -> Result<void> {
      model::AssetSnapshot& v = out.valuations.emplace_back();
      if (auto got = Codec<model::AssetSnapshot>::read_into(r, v); !got) return got;
      auto amount = service::data_service::stored_amount(v);
      if (!amount && !out.refused) out.refused = std::move(amount.error());
      v.amount = amount.value_or(platform::Decimal());
      // The database sets both time stamps: the document's are not kept.
      v.created_at = std::string();
      v.updated_at = std::string();
      return {};
    });
    if (!read) return fwd(read);
    return out;
  }
};

template <>
struct Describe<service::data_service::ImportedDocument> {
  using T = service::data_service::ImportedDocument;
  static constexpr std::string_view name = "BackupData";
  static constexpr Absent absent = Absent::Null;
  static inline const auto& fields = backup_fields<T>;
};

}  // namespace zantel_lib::platform::json

namespace zantel_lib::service::data_service {

namespace {

namespace asset_repo = infra::repo::asset_repo;
namespace life_event_repo = infra::repo::life_event_repo;
namespace snapshot_repo = infra::repo::snapshot_repo;
using infra::db::Connection;
using platform::Result;

constexpr std::string_view kTarget = "zantel_lib::service::data_service";
constexpr std::string_view kVersion = "1.0";

// Assigns a read list to its field, or passes its error on.
template <class T, class Read>
Result<void> read_into(std::vector<T>& field, Read&& read) {
  auto rows = read();
  if (!rows) return fwd(rows);
  field = std::move(*rows);
  return {};
}

// Every list of the document but the valuations, which the caller reads or writes as it goes.
Result<void> read_records_but_valuations(Connection& connection, model::BackupData& document) {
  if (auto read = read_into(document.institutions, [&] { return asset_repo::get_institutions(connection); });
      !read)
    return read;
  if (auto read = read_into(document.categories, [&] { return asset_repo::get_all_categories(connection); });
      !read)
    return read;
  if (auto read = read_into(document.assets, [&] { return asset_repo::get_all_assets(connection); }); !read)
    return read;
  if (auto read =
          read_into(document.life_events, [&] { return life_event_repo::list_life_events(connection); });
      !read)
    return read;
  auto base = currency_service::get_base_currency(connection);
  if (!base) return fwd(base);
  document.base_currency = base->value_or(std::string(default_base_currency()));
  return {};
}

// Every record of the document goes, children before parents; the base currency is unset.
Result<void> delete_records(Connection& connection) {
  for (auto* step : {+[](Connection& c) { return life_event_repo::delete_all_life_events(c); },
                     +[](Connection& c) { return currency_service::unset_base_currency(c); },
                     +[](Connection& c) { return snapshot_repo::delete_all_snapshots(c); },
                     +[](Connection& c) { return asset_repo::delete_all_assets(c); },
                     +[](Connection& c) { return asset_repo::delete_all_categories(c); },
                     +[](Connection& c) { return asset_repo::delete_all_institutions(c); }}) {
    if (auto done = step(connection); !done) return done;
  }
  return {};
}

// Each record in document order through its repository; the first failure ends the insert.
template <class Records, class Write>
Result<void> write_each(Connection& connection, const Records& records, Write&& write) {
  for (const auto& record : records) {
    if (auto written = write(connection, record); !written) return written;
  }
  return {};
}

Result<void> insert_records(Connection& connection, const ImportedDocument& document) {
  if (auto written = write_base_currency(connection, document.base_currency); !written) return written;
  if (auto written = write_each(connection, document.institutions, asset_repo::create_institution); !written)
    return written;
  if (auto written = write_each(connection, document.categories, asset_repo::create_category); !written)
    return written;
  if (auto written = write_each(connection, document.assets, asset_repo::create_asset); !written)
    return written;
  if (auto written =
          write_each(connection, document.snapshots.valuations, snapshot_repo::upsert_asset_snapshot);
      !written)
    return written;
  return write_each(connection, document.life_events, life_event_repo::upsert_life_event);
}

// Each asset's status stays the document's, so a restore gives back what was saved. A failed
// recomputation (a savepoint of its own) leaves the asset as the document wrote it.
void recompute_positions(Connection& connection, const ImportedDocument& document) {
  for (const auto& asset : document.assets) {
    if (auto done = snapshot_service::recompute_asset_position(connection, asset.id,
                                                               snapshot_service::StatusRule::keep);
        !done) {
      platform::log::warn(kTarget, "Position of asset {} not recomputed after import: {}",
                          asset.id.to_string(), done.error().full());
    }
  }
}

// Runs `work` in one write transaction on the thread's kept connection to the path, whose page cache
// and statements outlast the call; rolled back unless everything succeeded.
template <class Work>
Result<void> in_transaction(const std::filesystem::path& db_path, Work&& work) {
  auto lease = infra::db::lease_connection(db_path);
  if (!lease) return fwd(lease);
  Connection& connection = *lease;
  auto scope = infra::db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  if (auto done = work(connection); !done) return done;
  return scope->commit();
}

}  // namespace

std::string_view default_base_currency() {
  return model::kFallbackBaseCurrency;
}

namespace {

// The document read in one read transaction, the valuations handed to `valuations` within it. On the
// thread's kept connection, whose page cache still holds the file from the call before.
template <class Valuations>
Result<model::BackupData> read_document(const std::filesystem::path& db_path, Valuations&& valuations) {
  auto lease = infra::db::lease_connection(db_path);
  if (!lease) return fwd(lease);
  Connection& connection = *lease;
  model::BackupData document;
  {
    auto scope = infra::db::Transaction::begin_read(connection);
    if (!scope) return fwd(scope);
    if (auto read = read_records_but_valuations(connection, document); !read) return fwd(read);
    if (auto read = valuations(connection, document); !read) return fwd(read);
    if (auto ended = scope->commit(); !ended) return fwd(ended);
  }
  document.version = kVersion;
  document.timestamp = platform::time::now_utc().to_rfc3339_utc_offset();
  return document;
}

}  // namespace

Result<model::BackupData> build_backup(const std::filesystem::path& db_path) {
  return read_document(db_path, [](Connection& connection, model::BackupData& document) {
    return read_into(document.snapshots, [&] { return snapshot_repo::get_all_asset_snapshots(connection); });
  });
}

// The members in the order of the document's record form; the valuations written between the assets and
// the life events as they are read.
Result<std::string> write_backup(const std::filesystem::path& db_path) {
  namespace json = platform::json;
  json::Writer writer;
  auto document =
      read_document(db_path, [&](Connection& connection, model::BackupData& read) -> Result<void> {
        writer.begin_object();
        writer.key("version");
        writer.string(kVersion);
        writer.key("timestamp");
        writer.string(platform::time::now_utc().to_rfc3339_utc_offset());
        writer.key("base_currency");
        json::Codec<std::optional<std::string>>::write(writer, read.base_currency);
        writer.key("institutions");
        json::Codec<std::vector<model::Institution>>::write(writer, read.institutions);
        writer.key("categories");
        json::Codec<std::vector<model::AssetCategory>>::write(writer, read.categories);
        writer.key("assets");
        json::Codec<std::vector<model::Asset>>::write(writer, read.assets);
        writer.key("snapshots");
        if (auto written = write_every_valuation(connection, writer); !written) return written;
        writer.key("life_events");
        json::Codec<std::vector<model::LifeEvent>>::write(writer, read.life_events);
        writer.end_object();
        return {};
      });
  if (!document) return fwd(document);
  return std::move(writer).take();
}

// The whole text is read and every valuation checked before the database is touched.
Result<void> restore_backup(const std::filesystem::path& db_path, std::string_view json) {
  auto document = platform::json::from_text<ImportedDocument>(json);
  if (!document) return fwd(document);
  if (document->snapshots.refused) return std::unexpected(*document->snapshots.refused);
  return in_transaction(db_path, [&](Connection& connection) -> Result<void> {
    if (auto deleted = delete_records(connection); !deleted) return deleted;
    if (auto inserted = insert_records(connection, *document); !inserted) return inserted;
    recompute_positions(connection, *document);
    return {};
  });
}

Result<void> clear_all_data(const std::filesystem::path& db_path) {
  return in_transaction(db_path, delete_records);
}

Result<std::optional<std::string>> read_base_currency(const std::filesystem::path& db_path) {
  auto connection = infra::db::open_connection(db_path);
  if (!connection) return fwd(connection);
  return currency_service::get_base_currency(*connection);
}

Result<void> write_base_currency(Connection& connection, const std::optional<std::string>& currency) {
  return currency_service::replace_base_currency(connection, currency);
}

}  // namespace zantel_lib::service::data_service
