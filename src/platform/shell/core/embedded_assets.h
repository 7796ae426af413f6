// The front end built into the program: the table generated from frontend/dist at build time
// (empty when the front end was not built). Defined by the generated source of zantel_platform_assets.
#pragma once

#include "platform/shell/core/asset_table.h"

namespace zantel_lib::platform::shell {

const AssetTable& embedded_assets();

}  // namespace zantel_lib::platform::shell
