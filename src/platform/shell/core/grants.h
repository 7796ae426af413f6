// What the page may do through the shell's own operations (not the program's commands, which are
// never checked): the operations granted to window "main", the URLs the opener may open and the
// files the file operations may touch. The tables are constants; FileScope is safe from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <string_view>

namespace zantel_lib::platform::shell {

// The operations granted to window "main", as "<facility>.<operation>".
std::span<const std::string_view> main_window_grants();
bool is_granted(std::string_view window_label, std::string_view operation);

// The opener's URL patterns ("mailto:*" and the like) and the file scope's ("$HOME", "$HOME/*"), as
// the application context lists them.
std::span<const std::string_view> opener_url_patterns();
std::span<const std::string_view> file_scope_patterns();

// Only mail addresses, telephone numbers and web addresses: "mailto:", "tel:", "http://", "https://"
// (the scheme in any case); never a text with control characters.
bool opener_allows(std::string_view url);

class FileScope {
 public:
  explicit FileScope(std::filesystem::path home);

  // After resolving "..", "." and symbolic links: the home folder itself, an entry directly inside
  // it, or a path that a dialog returned. Relative paths are refused.
  bool allows(const std::filesystem::path& path) const;
  // Admits exactly `picked`, a path the user just chose in a file dialog, for the rest of the run.
  void admit(const std::filesystem::path& picked);

 private:
  std::filesystem::path home_;  // canonical
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> admitted_;  // canonical
};

}  // namespace zantel_lib::platform::shell
