#include "app/context.h"

#include "app/app_paths.h"

namespace zantel_lib::app {

AppContext generate_context(const platform::shell::AssetTable& assets) {
  return AppContext{"zantel", "0.6.0", kIdentifier, "main", &assets};
}

}  // namespace zantel_lib::app
