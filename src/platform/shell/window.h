// The native window as the shell's operations see it; the seam for the desktop window backend.
// Runs without a window (the web bridge) use DetachedWindow, whose operations do nothing.
// Call only on the main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::shell {

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  virtual Result<void> set_decorations(bool decorated) = 0;
};

class DetachedWindow final : public Window {
 public:
  explicit DetachedWindow(std::string label) : label_(std::move(label)) {}
  std::string_view label() const override { return label_; }
  void minimize() override {}
  void toggle_maximize() override {}
  void close() override {}
  void start_dragging() override {}
  Result<void> set_decorations(bool) override { return {}; }

 private:
  std::string label_;
};

}  // namespace zantel_lib::platform::shell
