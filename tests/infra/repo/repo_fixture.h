// A migrated database file in a temp folder with an open standard connection, and records made through
// the repositories themselves, for the repository tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "infra/db/db.h"
#include "infra/repo/asset_repo.h"
#include "infra/test_db.h"

namespace zantel_lib::infra::test {

using platform::uuid::Uuid;

class RepoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db::init_db(path()));
    auto opened = db::open_connection(path());
    ASSERT_TRUE(opened) << opened.error().message();
    connection_.emplace(std::move(*opened));
  }

  std::filesystem::path path() const { return dir_ / "zantel.db"; }
  db::Connection& conn() { return *connection_; }

  // Runs raw SQL that shapes stored rows the product would never write.
  void raw(std::string_view sql, std::initializer_list<db::Param> params = {}) {
    auto done = conn().execute(sql, params);
    ASSERT_TRUE(done) << sql << ": " << done.error().message();
  }

  model::Institution add_institution(std::string name = "Bank", std::int32_t sort_order = 0) {
    model::Institution institution{Uuid::new_v4(), std::move(name), model::InstitutionType::Bank,
                                   std::nullopt,   sort_order,      true};
    EXPECT_TRUE(repo::asset_repo::create_institution(conn(), institution));
    return institution;
  }

  model::AssetCategory add_category(const Uuid& institution_id, std::string name = "Cash",
                                    std::int32_t sort_order = 0) {
    model::AssetCategory category{Uuid::new_v4(), institution_id, std::move(name), sort_order};
    EXPECT_TRUE(repo::asset_repo::create_category(conn(), category));
    return category;
  }

  static model::Asset asset_in(const Uuid& category_id, std::string name = "Checking") {
    model::Asset asset;
    asset.id = Uuid::new_v4();
    asset.category_id = category_id;
    asset.name = std::move(name);
    asset.currency = "CNY";
    asset.current_quantity = 1;
    asset.current_unit_price = 1;
    asset.current_market_value = 1;
    return asset;
  }

  model::Asset add_asset(const Uuid& category_id, std::string name = "Checking") {
    auto asset = asset_in(category_id, std::move(name));
    EXPECT_TRUE(repo::asset_repo::create_asset(conn(), asset));
    return asset;
  }

  // An asset with its institution and category.
  model::Asset add_asset_with_parents(std::string name = "Checking") {
    const auto institution = add_institution();
    const auto category = add_category(institution.id);
    return add_asset(category.id, std::move(name));
  }

 private:
  TempDir dir_;
  std::optional<db::Connection> connection_;
};

// The error text of a failed result, or "ok".
template <class T>
std::string outcome(const db::Result<T>& result) {
  return result ? std::string("ok") : result.error().message();
}

}  // namespace zantel_lib::infra::test
