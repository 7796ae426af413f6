// Assets: reads with base-currency values, and writes that keep the position derived from valuations.
#include <fmt/format.h>

#include <memory>
#include <set>
#include <string_view>

#include "commands/asset_commands.h"
#include "commands/asset_commands_log_target.h"
#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "model/asset_json.h"
#include "model/holding_rules.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "service/asset_service.h"
#include "service/background_rates.h"
#include "service/exchange_rate_provider.h"
#include "service/guarded_delete.h"
#include "service/snapshot_service.h"

namespace zantel_lib::commands::asset_commands {

namespace {

namespace asset_repo = infra::repo::asset_repo;
namespace snapshot_service = service::snapshot_service;
using infra::db::Connection;
using infra::db::Transaction;
using platform::Decimal;
using platform::Result;
using platform::uuid::Uuid;

// A double that from_double turns down is replaced by the fallback integer, not reported as an
// error, so each caller picks a number that makes sense for its own field.
Decimal exact_or(double value, std::int64_t fallback) {
  auto exact = Decimal::from_double(value);
  return exact ? *exact : Decimal::from_json_integer(fallback);
}

// The valuation that a change of holding records: today, in the asset's currency.
Result<model::AssetSnapshot> record_valuation(Connection& connection, const Uuid& asset_id,
                                              const model::Asset& sent, const Decimal& exchange_rate,
                                              std::string note) {
  // The fallbacks differ by field: a quantity without a decimal form is stored as 0, a unit price
  // as 1. The currency is the one just sent, not the one in the stored row, and the day is the
  // local calendar day.
  return snapshot_service::upsert_snapshot(
      connection, asset_id, platform::time::today_local(), exact_or(sent.current_quantity, 0),
      exact_or(sent.current_unit_price, 1), sent.currency, exchange_rate, std::move(note));
}

// The first valuation's rate into the base currency: as stored, else today's from the rate service, which
// may take its time-outs (the command runs on the blocking pool, and before the write begins); never 1 for
// another currency.
Result<Decimal> first_valuation_rate(Connection& connection, const std::string& currency) {
  // Two different misses are kept apart here: a failed read ends the command, while a rate that is
  // absent goes on to the lookup.
  auto stored = read_model::stored_rate_into_base(connection, currency);
  if (!stored) return fwd(stored);
  if (*stored) {
    // Stored text that does not parse as a decimal counts as no stored rate and falls through to
    // the lookup below.
    if (auto rate = Decimal::parse(**stored)) return *rate;
  }
  const std::string base = read_model::get_base_currency(connection);
  // The added context names both currencies, so a failed lookup tells the user which rate is
  // needed before the asset can be created.
  return platform::with_context(
      service::exchange_rate_provider::ExchangeRateProvider(connection).lookup_rate(currency, base),
      fmt::format("No exchange rate from {} to {} is stored and today's could not be fetched", currency,
                  base));
}

std::unexpected<platform::Error> asset_not_found(const Uuid& id) {
  return platform::fail(fmt::format("Asset not found: {}", id.to_string()));
}

// Any one of the three differences is enough. Differences within the threshold count as no change,
// so a page that sends the stored numbers back, giving 0 for all three, gets no new valuation.
bool holding_changed(const model::Asset& stored, const model::Asset& sent) {
  return model::beyond_quantity_threshold(stored.current_quantity - sent.current_quantity) ||
         model::beyond_quantity_threshold(stored.current_unit_price - sent.current_unit_price) ||
         model::beyond_quantity_threshold(stored.current_market_value - sent.current_market_value);
}

// The rate of the newest valuation, 1 without one or when it cannot be read.
Decimal latest_exchange_rate(Connection& connection, const Uuid& asset_id) {
  const auto latest = infra::repo::snapshot_repo::get_latest_asset_snapshot(connection, asset_id);
  // The first test asks whether the read worked, the second whether a row was found; only then may
  // the row be dereferenced. Both misses give 1 and neither is reported.
  return latest && *latest ? (*latest)->exchange_rate : Decimal::from_json_integer(1);
}

// The re-read row keeps its derived position; the descriptive fields come from the page.
model::Asset with_sent_description(model::Asset stored, const model::Asset& sent) {
  // Quantity, unit price and market value are left out on purpose, because the re-read row holds
  // the derived ones. A descriptive field added to the asset must be copied here too, or an edit
  // to it is lost whenever the holding changes in the same call.
  stored.name = sent.name;
  stored.category_id = sent.category_id;
  stored.currency = sent.currency;
  stored.status = sent.status;
  stored.nature = sent.nature;
  stored.liquidity = sent.liquidity;
  stored.risk = sent.risk;
  stored.tags = sent.tags;
  stored.attributes = sent.attributes;
  return stored;
}

// The assets read, in the base currency at the rates known now; the rates still missing are fetched off
// this thread, and the page lists again once they came.
template <class Read>
auto converted(const AppHandle& app, Connection& connection, Read read) -> decltype(read()) {
  // The assets and each one's rate under one snapshot: one take of the file's lock, not one per asset.
  auto scope = Transaction::begin_read(connection);
  if (!scope) return fwd(scope);
  // The query is passed in as a callable so that it runs after the transaction has begun and
  // shares its snapshot with the rate reads below.
  auto assets = read();
  if (!assets) return assets;
  const std::string base = read_model::get_base_currency(connection);
  std::set<std::string> missing;
  // Chooses by the type read: an optional single asset has has_value(), a vector does not. The
  // branch not taken is never instantiated, so each needs to compile only for its own type. An
  // empty optional passes through unconverted.
  if constexpr (requires { assets->has_value(); }) {
    if (*assets) service::asset_service::convert_to_base_currency(**assets, connection, base, missing);
  } else {
    for (model::Asset& asset : *assets)
      service::asset_service::convert_to_base_currency(asset, connection, base, missing);
  }
  // The read transaction ends before any fetch is started, so none of them begins while this
  // connection still holds its snapshot.
  if (auto done = scope->commit(); !done) return fwd(done);
  if (missing.empty()) return assets;
  // The fetches can outlive this call, so they share a copy of the handle instead of keeping the
  // caller's reference.
  const auto sink = std::make_shared<const AppHandle>(app);
  const auto database = app.state<AppState>().active_db_path();
  // The set holds each currency once: three assets in USD without a rate start one fetch, not
  // three.
  for (const std::string& currency : missing)
    service::background_rates::fetch(currency, base, {database, sink});
  // Answers at once, without waiting for the fetches started above.
  return assets;
}

}  // namespace

Answer<std::vector<model::Asset>> get_all_assets(const AppHandle& app) {
  return run_db_command("get_all_assets", app, DataChange::none, [&](Connection& connection) {
    return converted(app, connection, [&] { return asset_repo::get_all_assets(connection); });
  });
}

Answer<std::vector<model::Asset>> get_assets_by_category(const AppHandle& app,
                                                         const std::string& category_id) {
  return run_db_command("get_assets_by_category", app, DataChange::none,
                        [&](Connection& connection) -> Result<std::vector<model::Asset>> {
                          // The id is checked before converted() opens its transaction, so a
                          // malformed one never reaches the database.
                          const auto id = parse_id(category_id);
                          if (!id) return std::unexpected(id.error());
                          return converted(app, connection, [&] {
                            return asset_repo::get_assets_by_category(connection, *id);
                          });
                        });
}

Answer<std::optional<model::Asset>> get_asset(const AppHandle& app, const std::string& id) {
  return run_db_command(
      "get_asset", app, DataChange::none, [&](Connection& connection) -> Result<std::optional<model::Asset>> {
        const auto asset_id = parse_id(id);
        if (!asset_id) return std::unexpected(asset_id.error());
        // An unknown id is not an error here: the empty optional goes through converted() and
        // reaches the page as null.
        return converted(app, connection, [&] { return asset_repo::get_asset(connection, *asset_id); });
      });
}

Answer<std::string> create_asset(const AppHandle& app, model::Asset asset) {
  return run_db_command(
      "create_asset", app, DataChange::on_success, [&](Connection& connection) -> Result<std::string> {
        // A unit price alone does not count. Quantity 0, market value 0 and unit price 5 create
        // the asset without a valuation, and then no rate is needed either.
        const bool valued_now = model::beyond_quantity_threshold(asset.current_quantity) ||
                                model::beyond_quantity_threshold(asset.current_market_value);
        // Also serves as the flag for the write below: it is set exactly when a valuation has to
        // be recorded.
        std::optional<Decimal> rate;
        if (valued_now) {
          // Must stay ahead of the transaction, since the lookup may wait on the network. If no
          // rate can be had, the command ends here with nothing stored.
          auto found = first_valuation_rate(connection, asset.currency);
          if (!found) return fwd(found);
          rate = *found;
        }
        // The asset and its first valuation stand or fall together, so the position is always explained.
        auto scope = Transaction::begin(connection);
        if (!scope) return fwd(scope);
        // The valuation and the answer use the id returned here, not the one in the asset sent.
        const auto id = service::asset_service::create_asset(connection, asset);
        if (!id) return std::unexpected(id.error());
        if (rate) {
          auto valued = record_valuation(connection, *id, asset, *rate, "创建资产");
          if (!valued) return fwd(valued);
        }
        // The id is answered only after the commit, so the page never receives the id of an asset
        // that was not kept.
        if (auto committed = scope->commit(); !committed) return fwd(committed);
        return id->to_string();
      });
}

Answer<void> update_asset(const AppHandle& app, model::Asset asset) {
  return run_db_command("update_asset", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<void> {
                          const auto stored = asset_repo::get_asset(connection, asset.id);
                          if (!stored) return std::unexpected(stored.error());
                          // The read has two ways to miss: a database error is passed on as it is,
                          // while an absent row becomes the "Asset not found" error.
                          if (!*stored) return asset_not_found(asset.id);
                          // With the holding unchanged there is one row to write, as sent, so
                          // neither a valuation nor a transaction of its own is needed.
                          if (!holding_changed(**stored, asset))
                            return asset_repo::update_asset(connection, asset);

                          // The valuation and the write of the position it derives are one change.
                          auto scope = Transaction::begin(connection);
                          if (!scope) return fwd(scope);
                          // Reuses the rate of the last valuation, so no network lookup happens
                          // inside the write transaction.
                          const Decimal rate = latest_exchange_rate(connection, asset.id);
                          auto valued = record_valuation(connection, asset.id, asset, rate, "资产变更");
                          if (!valued) {
                            platform::log::error(kLogTarget, "Failed to generate snapshot on update: {}",
                                                 valued.error().full());
                            return fwd(valued);
                          }
                          // The row read at the top predates the valuation just recorded. Writing
                          // that one back would undo the newly derived position, so the row is
                          // read again inside the transaction.
                          auto reread = asset_repo::get_asset(connection, asset.id);
                          if (!reread) return fwd(reread);
                          if (!*reread) return asset_not_found(asset.id);
                          // Writes the derived position together with the descriptive fields sent;
                          // the quantity, price and value in the request are not written directly.
                          auto written = service::asset_service::update_asset(
                              connection, with_sent_description(std::move(**reread), asset));
                          if (!written) return written;
                          // The commit's own result is the command's answer, so a failed commit is
                          // reported as a failed update.
                          return scope->commit();
                        });
}

Answer<void> delete_asset(const AppHandle& app, const std::string& id) {
  return run_db_command("delete_asset", app, DataChange::on_success, [&](Connection& connection) {
    const auto parsed = parse_id(id);
    // The lambda names no return type, so both returns must have the same one; a bare
    // std::unexpected here would not compile.
    if (!parsed) return Result<void>(std::unexpected(parsed.error()));
    return service::guarded_delete::delete_asset(connection, *parsed);
  });
}

}  // namespace zantel_lib::commands::asset_commands
