// The setup hook: runs once on the main thread before the page's first call is delivered. Resolves
// the data folder, logs the start banner, prepares zantel.db, puts right what an earlier run left in
// the folder (tidy_data_folder), starts the diagnostics, registers the managed states and starts the
// start-up update check. Its two fatal failures ("failed to get app data dir", "failed to init db")
// are logged as panics and end the start-up with their error.
#pragma once

#include "platform/error/error.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::app {

platform::Result<void> setup(const platform::shell::AppHandle& app);

}  // namespace zantel_lib::app
