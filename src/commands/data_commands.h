// The page's data-management commands on the active database: the backup document out (export_data), a
// document in place of the records (import_data) and the records deleted (factory_reset). Each refuses in
// sandbox mode. They run as async tasks and do their database work on the worker that runs them.
#pragma once

#include <string>

#include "commands/app_state.h"
#include "commands/outcome.h"
#include "model/backup.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::data_commands {

using platform::shell::AppHandle;

// The backup document as compact JSON in its declared key order.
Answer<model::BackupData> export_data(AppState& state);
// Null; "db://changed" with source "ui" after a successful import.
Answer<void> import_data(const AppHandle& app, AppState& state, std::string_view json);
// Null; "db://changed" with source "ui" after a successful reset.
Answer<void> factory_reset(const AppHandle& app, AppState& state);

}  // namespace zantel_lib::commands::data_commands
