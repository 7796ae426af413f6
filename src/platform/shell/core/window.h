// The native window as the shell's operations see it; the seam for the desktop window backend.
// Runs without a window (the web bridge) use DetachedWindow: its window actions do nothing, and it
// has no file dialogs and no system opener (the page downloads, uses a file input, opens links
// itself). Call only on the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"

namespace zantel_lib::platform::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "json"
};

struct FileDialogRequest {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::string title;
  std::string default_path;  // save: the suggested file (a bare name or a full path)
  std::vector<FileFilter> filters;
};

// The chosen path, or nothing when the user cancelled. Called once, on the main thread.
using FileDialogDone = std::move_only_function<void(Result<std::optional<std::filesystem::path>>)>;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  virtual Result<void> set_decorations(bool decorated) = 0;
  // Shows a modal file dialog and returns at once; `done` gets the outcome.
  virtual void choose_file(FileDialogRequest request, FileDialogDone done) = 0;
  // Opens `url` with the system's handler; the caller has checked it with opener_allows.
  virtual Result<void> open_url(std::string_view url) = 0;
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
  void choose_file(FileDialogRequest, FileDialogDone done) override {
    done(fail("file dialogs need the desktop window"));
  }
  Result<void> open_url(std::string_view) override {
    return fail("opening addresses with the system's handler needs the desktop window");
  }

 private:
  std::string label_;
};

}  // namespace zantel_lib::platform::shell
