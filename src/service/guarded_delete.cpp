#include "service/guarded_delete.h"

#include <string>
#include <string_view>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"

namespace zantel_lib::service::guarded_delete {

namespace {

namespace asset_repo = infra::repo::asset_repo;
using infra::db::Connection;
using platform::Result;
using platform::uuid::Uuid;

template <class HasDependants, class DeleteRow>
Result<void> delete_without_dependants(Connection& connection, const Uuid& id, HasDependants has_dependants,
                                       DeleteRow delete_row, std::string_view refusal) {
  auto transaction = infra::db::Transaction::begin(connection);
  if (!transaction) return std::unexpected(transaction.error());
  const auto dependants = has_dependants(connection, id);
  if (!dependants) return std::unexpected(dependants.error());
  if (*dependants) return platform::fail(std::string(refusal));
  if (auto deleted = delete_row(connection, id); !deleted) return deleted;
  return transaction->commit();
}

// Any dependant counts.
template <auto count>
Result<bool> counted(Connection& connection, const Uuid& id) {
  const auto found = count(connection, id);
  if (!found) return std::unexpected(found.error());
  return *found > 0;
}

}  // namespace

Result<void> delete_institution(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, counted<asset_repo::count_categories_in_institution>,
                                   asset_repo::delete_institution,
                                   "请先移除或归档该机构下的所有类别后，再删除该机构");
}

Result<void> delete_category(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, counted<asset_repo::count_assets_in_category>,
                                   asset_repo::delete_category,
                                   "请先移除或归档该类别下的所有资产后，再删除该类别");
}

Result<void> delete_asset(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, asset_repo::asset_has_snapshots, asset_repo::delete_asset,
                                   "该资产已有历史快照记录，无法删除。请改为归档操作");
}

}  // namespace zantel_lib::service::guarded_delete
