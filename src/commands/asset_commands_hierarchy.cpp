// Institutions and categories: list, create, change and delete, each delete refused while dependants exist.
#include <string_view>

#include "commands/asset_commands.h"
#include "commands/asset_commands_log_target.h"
#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "infra/repo/asset_repo.h"
#include "model/institution_json.h"
#include "platform/log/log.h"
#include "service/asset_service.h"
#include "service/guarded_delete.h"

namespace zantel_lib::commands::asset_commands {

namespace {

namespace asset_repo = infra::repo::asset_repo;
using infra::db::Connection;
using platform::Result;
using platform::uuid::Uuid;

// Turns the service's id into the text the page receives and hands an error on unchanged, so both
// create commands answer alike.
Result<std::string> id_text(Result<Uuid> id) {
  if (!id) return std::unexpected(id.error());
  return id->to_string();
}

}  // namespace

Answer<std::vector<model::Institution>> get_institutions(const AppHandle& app) {
  return run_db_command("get_institutions", app, DataChange::none,
                        [](Connection& connection) { return asset_repo::get_institutions(connection); });
}

Answer<std::string> create_institution(const AppHandle& app, model::Institution institution) {
  return run_db_command("create_institution", app, DataChange::on_success, [&](Connection& connection) {
    // The institution is moved out of the captured parameter, so this body must not run twice for
    // one call: a second run would store what the move left behind.
    auto id = service::asset_service::create_institution(connection, std::move(institution));
    // Both outcomes are logged before id_text takes the result over; after that move, id must not
    // be read.
    if (id) {
      platform::log::info(kLogTarget, "Command: create_institution success, id: {}", id->to_string());
    } else {
      platform::log::error(kLogTarget, "Command: create_institution failed: {}", id.error().full());
    }
    return id_text(std::move(id));
  });
}

Answer<void> update_institution(const AppHandle& app, model::Institution institution) {
  return run_db_command("update_institution", app, DataChange::on_success, [&](Connection& connection) {
    // Goes straight to the repository, with none of the service's steps for a new institution.
    return asset_repo::update_institution(connection, institution);
  });
}

Answer<void> delete_institution(const AppHandle& app, const std::string& id) {
  return run_db_command("delete_institution", app, DataChange::on_success, [&](Connection& connection) {
    const auto parsed = parse_id(id);
    if (!parsed) return Result<void>(std::unexpected(parsed.error()));
    // The refusal while categories remain comes from guarded_delete. Calling a repository delete
    // directly from here would bypass that check.
    return service::guarded_delete::delete_institution(connection, *parsed);
  });
}

Answer<std::vector<model::AssetCategory>> get_categories(const AppHandle& app,
                                                         const std::string& institution_id) {
  return run_db_command("get_categories", app, DataChange::none,
                        [&](Connection& connection) -> Result<std::vector<model::AssetCategory>> {
                          const auto id = parse_id(institution_id);
                          // A malformed id is an error, not an empty list, so the page can tell a
                          // bad request from an institution without categories.
                          if (!id) return std::unexpected(id.error());
                          return asset_repo::get_categories_by_institution(connection, *id);
                        });
}

Answer<std::string> create_category(const AppHandle& app, model::AssetCategory category) {
  return run_db_command("create_category", app, DataChange::on_success, [&](Connection& connection) {
    // The duplicate name check is part of the service call, and its refusal comes back through
    // id_text as the command's error.
    return id_text(service::asset_service::create_category(connection, std::move(category)));
  });
}

Answer<void> update_category(const AppHandle& app, model::AssetCategory category) {
  return run_db_command("update_category", app, DataChange::on_success, [&](Connection& connection) {
    // Skips the service, and with it the name check made on creation, so a rename may give two
    // categories of an institution the same name.
    return asset_repo::update_category(connection, category);
  });
}

Answer<void> delete_category(const AppHandle& app, const std::string& id) {
  return run_db_command("delete_category", app, DataChange::on_success, [&](Connection& connection) {
    const auto parsed = parse_id(id);
    // Spelled out as Result<void> so that both returns of the lambda deduce one type.
    if (!parsed) return Result<void>(std::unexpected(parsed.error()));
    return service::guarded_delete::delete_category(connection, *parsed);
  });
}

}  // namespace zantel_lib::commands::asset_commands
