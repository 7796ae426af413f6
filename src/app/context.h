// The application context: the product's identity, its one window, the package information, the
// page's capability grants and the embedded front end, constant for the run. Built once by run() on
// a thread of its own before the shell starts; a plain value afterwards, readable from any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/shell/core/asset_table.h"
#include "platform/shell/core/window_config.h"

namespace zantel_lib::app {

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::string_view description;
  std::string_view package_name;
};

struct BuildSettings {
  std::string_view dev_url;  // only when the shell runs against a development server
  std::string_view frontend_dist;
};

// The one capability: window "main", pages served locally, no denials, no per-operation scopes.
// The program's commands are never checked (no catalogue of their own).
struct Capability {
  std::string_view window;
  bool local_pages_only = true;
  std::span<const std::string_view> operations;  // "<facility>.<operation>"
  std::span<const std::string_view> file_allow;  // $HOME: the folder and its direct entries
  std::span<const std::string_view> opener_allow;
  bool program_catalogue = false;
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the data folder (app_paths.h)
  platform::shell::WindowConfig window;
  PackageInfo package;
  BuildSettings build;
  Capability capability;
  const platform::shell::AssetTable* assets;
};

// "major.minor.patch", decimal numbers without leading zeros, nothing else; nullopt otherwise.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Throws std::logic_error when one of its constants does not parse (run() reports that as a panic).
AppContext generate_context(const platform::shell::AssetTable& assets);

}  // namespace zantel_lib::app
