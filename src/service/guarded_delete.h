// The deletes of records that must not take dependants with it: an institution while it has categories,
// a category while it has assets, an asset while it has valuations. Each refusal is the text the page
// shows. The check and the delete run in one immediate transaction, so a dependant added through another
// connection in between is never cascaded away. On the calling command's thread and connection.
#pragma once

#include "infra/db/sqlite.h"
#include "platform/error/error.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::guarded_delete {

// Refused with "请先移除或归档该机构下的所有类别后，再删除该机构".
platform::Result<void> delete_institution(infra::db::Connection& connection, const platform::uuid::Uuid& id);
// Refused with "请先移除或归档该类别下的所有资产后，再删除该类别".
platform::Result<void> delete_category(infra::db::Connection& connection, const platform::uuid::Uuid& id);
// Refused with "该资产已有历史快照记录，无法删除。请改为归档操作".
platform::Result<void> delete_asset(infra::db::Connection& connection, const platform::uuid::Uuid& id);

}  // namespace zantel_lib::service::guarded_delete
