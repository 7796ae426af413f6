// A real, migrated database file in a throw-away folder, with one institution and category, and helpers
// that add assets and valuations through the product's own storage layer. For the portfolio service tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "infra/db/db.h"
#include "infra/repo/asset_repo.h"
#include "infra/test_db.h"
#include "model/asset.h"
#include "model/institution.h"
#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/log/log_capture.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"
#include "support/temp_dir.h"

namespace zantel_test {

namespace zl = zantel_lib;

using zl::platform::test::dec;
inline zl::platform::time::Date day(std::string_view text) {
  return *zl::platform::time::Date::parse(text);
}

class PortfolioDb {
 public:
  PortfolioDb() {
    const auto path = dir_.path() / "zantel.db";
    auto init = zl::infra::db::init_db(path);
    EXPECT_TRUE(init) << init.error().full();
    auto opened = zl::infra::db::open_connection(path);
    EXPECT_TRUE(opened) << opened.error().full();
    connection_.emplace(std::move(*opened));

    institution_.id = zl::platform::uuid::Uuid::new_v4();
    institution_.name = "Bank";
    category_.id = zl::platform::uuid::Uuid::new_v4();
    category_.institution_id = institution_.id;
    category_.name = "Cash";
    EXPECT_TRUE(zl::infra::repo::asset_repo::create_institution(db(), institution_));
    EXPECT_TRUE(zl::infra::repo::asset_repo::create_category(db(), category_));
  }

  zl::infra::db::Connection& db() { return *connection_; }
  const std::filesystem::path& folder() const { return dir_.path(); }
  const zl::model::AssetCategory& category() const { return category_; }

  // An asset of the category in `currency`, stored with a zero position.
  zl::model::Asset add_asset(std::string name, std::string currency = "CNY",
                             zl::model::AssetNature nature = zl::model::AssetNature::Asset) {
    zl::model::Asset asset;
    asset.id = zl::platform::uuid::Uuid::new_v4();
    asset.category_id = category_.id;
    asset.name = std::move(name);
    asset.currency = std::move(currency);
    asset.nature = nature;
    auto created = zl::infra::repo::asset_repo::create_asset(db(), asset);
    EXPECT_TRUE(created) << created.error().full();
    return asset;
  }

  zl::model::Asset stored(const zl::platform::uuid::Uuid& id) {
    auto asset = zl::infra::repo::asset_repo::get_asset(db(), id);
    EXPECT_TRUE(asset && *asset);
    return asset && *asset ? **asset : zl::model::Asset{};
  }

  std::string scalar(std::string_view sql) { return zl::infra::test::scalar(db(), sql); }
  std::vector<std::string> rows(std::string_view sql) { return zl::infra::test::rows(db(), sql); }

 private:
  zl::platform::log::Capture quiet_;  // keeps the storage layer's records out of the test output
  TempDir dir_;
  std::optional<zl::infra::db::Connection> connection_;
  zl::model::Institution institution_;
  zl::model::AssetCategory category_;
};

}  // namespace zantel_test
