// A fresh migrated database in a temporary folder behind an application that manages AppState and
// records every event, so command bodies run in their real frame. Fixtures are built through the
// repositories on connections of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/command_frame.h"
#include "infra/db/db.h"
#include "infra/repo/asset_repo.h"
#include "model/asset.h"
#include "model/institution.h"
#include "platform/log/log_capture.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "support/temp_dir.h"

namespace zantel_test {

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    const auto db_path = dir_.path() / "zantel.db";
    EXPECT_TRUE(zantel_lib::infra::db::init_db(db_path));
    app_.handle().manage<zantel_lib::commands::AppState>(db_path, dir_.path() / "sandbox_data.db");
    app_.handle().listen([this](std::string_view event, std::string_view payload) {
      const std::lock_guard lock(mutex_);
      events_.push_back(std::string(event) + " " + std::string(payload));
    });
  }
  ~CommandTest() override { main_thread_->stop(); }

  // Every record from Info up, kept off the test output.
  zantel_lib::platform::log::Capture log_{zantel_lib::platform::log::Filter::Info};

  zantel_lib::platform::shell::AppHandle app() const { return app_.handle(); }

  const std::filesystem::path db_path() const { return dir_.path() / "zantel.db"; }

  // A connection of the test's own on the active database.
  zantel_lib::infra::db::Connection connection() {
    auto opened = zantel_lib::infra::db::open_connection(dir_.path() / "zantel.db");
    EXPECT_TRUE(opened) << opened.error().message();
    return std::move(*opened);
  }

  // The account hierarchy, stored through the repository with new ids.
  zantel_lib::model::Institution add_institution(std::string name) {
    zantel_lib::model::Institution made;
    made.id = zantel_lib::platform::uuid::Uuid::new_v4();
    made.name = std::move(name);
    auto db = connection();
    EXPECT_TRUE(zantel_lib::infra::repo::asset_repo::create_institution(db, made));
    return made;
  }
  zantel_lib::model::AssetCategory add_category(const zantel_lib::model::Institution& owner,
                                                std::string name) {
    zantel_lib::model::AssetCategory made;
    made.id = zantel_lib::platform::uuid::Uuid::new_v4();
    made.institution_id = owner.id;
    made.name = std::move(name);
    auto db = connection();
    EXPECT_TRUE(zantel_lib::infra::repo::asset_repo::create_category(db, made));
    return made;
  }
  static zantel_lib::model::Asset asset_in(const zantel_lib::model::AssetCategory& owner, std::string name,
                                           zantel_lib::model::AssetStatus status = {}) {
    zantel_lib::model::Asset asset;
    asset.id = zantel_lib::platform::uuid::Uuid::new_v4();
    asset.category_id = owner.id;
    asset.name = std::move(name);
    asset.currency = "CNY";
    asset.status = status;
    return asset;
  }
  zantel_lib::model::Asset add_asset(const zantel_lib::model::AssetCategory& owner, std::string name,
                                     zantel_lib::model::AssetStatus status = {}) {
    const auto made = asset_in(owner, std::move(name), status);
    auto db = connection();
    EXPECT_TRUE(zantel_lib::infra::repo::asset_repo::create_asset(db, made));
    return made;
  }
  std::optional<zantel_lib::model::Asset> stored_asset(const zantel_lib::platform::uuid::Uuid& id) {
    auto db = connection();
    auto found = zantel_lib::infra::repo::asset_repo::get_asset(db, id);
    EXPECT_TRUE(found);
    return found ? *found : std::nullopt;
  }

  std::vector<std::string> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  static constexpr const char* kUiChange = R"(db://changed {"source":"ui"})";

  // The body's value as JSON; a failed body fails the test with its text.
  static nlohmann::json value(const zantel_lib::commands::Outcome& outcome) {
    EXPECT_TRUE(outcome) << outcome.error();
    return outcome ? nlohmann::json::parse(*outcome) : nlohmann::json();
  }
  // The body's error text; a successful body fails the test.
  static std::string error(const zantel_lib::commands::Outcome& outcome) {
    EXPECT_FALSE(outcome) << *outcome;
    return outcome ? std::string() : outcome.error();
  }

 private:
  TempDir dir_;
  std::shared_ptr<zantel_lib::platform::shell::DedicatedMainThread> main_thread_ =
      std::make_shared<zantel_lib::platform::shell::DedicatedMainThread>();
  zantel_lib::platform::shell::App app_{
      zantel_lib::platform::shell::AppConfig{},
      main_thread_,
      std::make_shared<zantel_lib::platform::shell::DetachedWindow>("main"),
  };
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace zantel_test
