/*
 * Fills a database with a repeatable pattern of institutions, categories, assets and daily
 * valuations ending today, and makes one further valuation per asset for write measurements.
 * Values derive from an asset's index and the day's position, so only the ids and dates differ
 * between runs. The order of asset_ids ties the two functions together: an asset's position there
 * decides its currency and rate in both.
 */
#include "portfolio_dataset.h"

#include <cstdio>
#include <cstdlib>

#include "infra/db/db.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/time/clock.h"
#include "platform/uuid/uuid.h"
#include "service/snapshot_service.h"

namespace bench {

namespace {

namespace zl = zantel_lib;
using zl::platform::Decimal;
using zl::platform::time::Date;
using zl::platform::uuid::Uuid;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "portfolio dataset: %s failed\n", what);
    std::exit(1);
  }
}

// The text must be a valid decimal, as the result is dereferenced unchecked.
Decimal dec(const std::string& text) {
  return *Decimal::parse(text);
}

// Currency and rate are both chosen by this test, so they agree for each asset.
bool in_usd(std::size_t index) {
  return index % 5 == 0;
}

}  // namespace

PortfolioDataset fill_portfolio(const std::filesystem::path& path, int assets, int per_asset) {
  namespace repo = zl::infra::repo::asset_repo;
  check(zl::infra::db::init_db(path).has_value(), "init_db");
  auto db = zl::infra::db::open_connection(path);
  check(db.has_value(), "open");
  PortfolioDataset out;
  std::vector<Uuid> ids;
  // One transaction spans the whole fill; a failed check exits before the commit, leaving none of
  // these rows stored.
  auto tx = zl::infra::db::Transaction::begin(*db);
  check(tx.has_value(), "begin");
  for (int i = 0; i < 2; ++i) {
    zl::model::Institution institution;
    institution.id = Uuid::new_v4();
    institution.name = "Institution " + std::to_string(i);
    institution.sort_order = i;
    check(repo::create_institution(*db, institution).has_value(), "institution");
    for (int c = 0; c < 2; ++c) {
      zl::model::AssetCategory category;
      category.id = Uuid::new_v4();
      category.institution_id = institution.id;
      category.name = "Category " + std::to_string(c);
      check(repo::create_category(*db, category).has_value(), "category");
      // Four categories share the assets equally, rounding down: 200 gives 50 each, while 10 would
      // give 8 in all.
      for (int a = 0; a < assets / 4; ++a) {
        const std::size_t index = ids.size();
        zl::model::Asset asset;
        asset.id = Uuid::new_v4();
        asset.category_id = category.id;
        asset.name = "Asset " + std::to_string(index);
        asset.currency = in_usd(index) ? "USD" : "CNY";
        // Every tenth asset is a liability, and so also in USD, since its index divides by five.
        asset.nature = index % 10 == 0 ? zl::model::AssetNature::Liability : zl::model::AssetNature::Asset;
        if (index % 7 == 3) asset.status = zl::model::AssetStatus::Hidden;
        check(repo::create_asset(*db, asset).has_value(), "asset");
        ids.push_back(asset.id);
        out.asset_ids.push_back(asset.id.to_string());
      }
    }
  }
  const Date today = zl::platform::time::today_local();
  // Quantity holds for a step of days, then changes: 5000 valuations give steps of 50 days. The
  // minimum of 1 keeps the division below valid for short histories.
  const int step = std::max(1, per_asset / 100);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (int v = 0; v < per_asset; ++v) {
      // The last valuation falls on today and the first per_asset - 1 days earlier, written oldest
      // first. Quantities cycle through 10 to 16 and prices stay between 100.25 and 139.25: asset
      // 3 at v = 10 costs 133.25.
      zl::service::snapshot_service::Valuation valuation{
          ids[i],
          today.add_days(v - per_asset + 1),
          dec(std::to_string(10 + (v / step) % 7)),
          dec(std::to_string(100 + (v * 7 + static_cast<int>(i)) % 40) + ".25"),
          in_usd(i) ? "USD" : "CNY",
          dec(in_usd(i) ? "7.1" : "1"),
          std::nullopt};
      const auto record = zl::service::snapshot_service::to_record(valuation);
      check(record && zl::infra::repo::snapshot_repo::upsert_asset_snapshot(*db, *record).has_value(),
            "valuation");
    }
    // Positions are recomputed once per asset, after its whole history is in, rather than after
    // each row.
    check(zl::service::snapshot_service::recompute_asset_position(*db, ids[i]).has_value(), "position");
  }
  check(tx->commit().has_value(), "commit");
  return out;
}

std::vector<plain::Valuation> todays_valuations(const PortfolioDataset& dataset) {
  const Date today = zl::platform::time::today_local();
  std::vector<plain::Valuation> out;
  for (std::size_t i = 0; i < dataset.asset_ids.size(); ++i) {
    // Asset 12 gets quantity 4 at 123.5, so an amount of 494 in its own currency, before the
    // exchange rate.
    const std::string quantity = std::to_string(3 + i % 11), price = std::to_string(120 + i % 9) + ".5";
    out.push_back({Uuid::new_v4().to_string(), dataset.asset_ids[i], today.to_string(), quantity, price,
                   dec(quantity).checked_mul(dec(price))->to_string(), in_usd(i) ? "USD" : "CNY",
                   in_usd(i) ? "7.1" : "1"});
  }
  return out;
}

}  // namespace bench
