// How the shell builds its one window: the settings the application context fixes at build time.
// A plain constant value; the desktop window applies it on the main thread, the web bridge takes
// only the label. Safe to read from any thread.
#pragma once

#include <string_view>

namespace zantel_lib::platform::shell {

struct WindowConfig {
  std::string_view label;
  std::string_view page;  // relative to the app origin
  std::string_view title;
  int width = 0;  // initial inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool create_at_start = true;
  bool centered = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool decorations = true;  // at creation; the setup hook removes them
  bool shadow = true;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool drag_drop = true;
  bool zoom_hotkeys = false;
  bool private_browsing = false;
};

}  // namespace zantel_lib::platform::shell
