// The delete of a record that must not take dependants with it (an institution's categories, a category's
// assets, an asset's valuations): refused while any exist. For the command bodies, on their connection.
#pragma once

#include <functional>
#include <string_view>

#include "infra/db/sqlite.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::commands {

using HasDependants =
    std::function<platform::Result<bool>(infra::db::Connection&, const platform::uuid::Uuid&)>;
using DeleteRow = std::function<platform::Result<void>(infra::db::Connection&, const platform::uuid::Uuid&)>;

// Parses `id_text` (the parser's description alone on a fault), then checks and deletes in one immediate
// transaction, so a dependant added through another connection in between is never cascaded away. The
// refusal text is the error when dependants exist.
platform::Result<void> delete_without_dependants(infra::db::Connection& connection, std::string_view id_text,
                                                 const HasDependants& has_dependants,
                                                 const DeleteRow& delete_row, std::string_view refusal);

}  // namespace zantel_lib::commands
