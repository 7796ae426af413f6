// The application context: the product's identity and the embedded front end, constant for the run.
// Built once by run() on a thread of its own before the shell starts; a plain value afterwards.
#pragma once

#include <string_view>

#include "platform/shell/asset_table.h"

namespace zantel_lib::app {

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the data folder (app_paths.h)
  std::string_view main_window;
  const platform::shell::AssetTable* assets;
};

AppContext generate_context(const platform::shell::AssetTable& assets);

}  // namespace zantel_lib::app
