/*
 * Deletes a record only when nothing depends on it. The three public functions each hand
 * delete_without_dependants a check, a delete and a refusal text, and it runs them in one
 * transaction; a refusal or an error returns before the commit.
 */
#include "service/guarded_delete.h"

#include <string>
#include <string_view>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "service/refusal_texts.h"

namespace zantel_lib::service::guarded_delete {

namespace {

namespace asset_repo = infra::repo::asset_repo;
using infra::db::Connection;
using platform::Result;
using platform::uuid::Uuid;

// has_dependants must return a Result<bool> and delete_row a Result<void>, both working on the
// connection they are given, which is the one the transaction was begun on.
template <class HasDependants, class DeleteRow>
Result<void> delete_without_dependants(Connection& connection, const Uuid& id, HasDependants has_dependants,
                                       DeleteRow delete_row, std::string_view refusal) {
  auto transaction = infra::db::Transaction::begin(connection);
  if (!transaction) return std::unexpected(transaction.error());
  const auto dependants = has_dependants(connection, id);
  // A check that fails stops the delete: not knowing counts as a reason to keep the record.
  if (!dependants) return std::unexpected(dependants.error());
  if (*dependants) return platform::fail(std::string(refusal));
  if (auto deleted = delete_row(connection, id); !deleted) return deleted;
  return transaction->commit();
}

// Any dependant counts.
template <auto count>
Result<bool> counted(Connection& connection, const Uuid& id) {
  // Turns a count into the yes or no the helper expects: 0 gives false, 3 gives true.
  const auto found = count(connection, id);
  if (!found) return std::unexpected(found.error());
  return *found > 0;
}

}  // namespace

Result<void> delete_institution(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, counted<asset_repo::count_categories_in_institution>,
                                   asset_repo::delete_institution, refusals::kInstitutionHasCategories);
}

Result<void> delete_category(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, counted<asset_repo::count_assets_in_category>,
                                   asset_repo::delete_category, refusals::kCategoryHasAssets);
}

// The repository check already answers yes or no, so it needs no counted wrapper.
Result<void> delete_asset(Connection& connection, const Uuid& id) {
  return delete_without_dependants(connection, id, asset_repo::asset_has_snapshots, asset_repo::delete_asset,
                                   refusals::kAssetHasSnapshots);
}

}  // namespace zantel_lib::service::guarded_delete
