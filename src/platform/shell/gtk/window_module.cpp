// The entry the program looks up when it loads the window transport as a module.
#include "platform/shell/gtk/desktop_window.h"

extern "C" __attribute__((visibility("default"))) void zantel_run_desktop_window(
    zantel_lib::platform::shell::DesktopWindowRun* run) {
  run->outcome = zantel_lib::platform::shell::run_desktop_window(std::move(run->config), *run->window,
                                                                 *run->assets, run->web_storage);
}
