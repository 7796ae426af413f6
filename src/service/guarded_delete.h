// The deletes of records that must not take dependants with it: an institution while it has categories,
// a category while it has assets, an asset while it has valuations. Each refusal is the text the page
// shows. The check and the delete run in one immediate transaction, so a dependant added through another
// connection in between is never cascaded away. On the calling command's thread and connection.
#pragma once

#include "infra/db/sqlite.h"
#include "platform/error/error.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::guarded_delete {

// Refused with refusals::kInstitutionHasCategories (service/refusal_texts.h).
platform::Result<void> delete_institution(infra::db::Connection& connection, const platform::uuid::Uuid& id);
// Refused with refusals::kCategoryHasAssets.
platform::Result<void> delete_category(infra::db::Connection& connection, const platform::uuid::Uuid& id);
// Refused with refusals::kAssetHasSnapshots.
platform::Result<void> delete_asset(infra::db::Connection& connection, const platform::uuid::Uuid& id);

}  // namespace zantel_lib::service::guarded_delete
