// The embedded front end: a constant table of brotli-compressed files generated from the front-end
// build output, and the resolution of a request path to the file that answers it. The table is
// immutable, so every function here may be called from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zantel_lib::platform::shell {

struct AssetEntry {
  std::string_view key;   // "/index.html", "/assets/main-x.js": path below the output folder
  std::string_view mime;  // decided when the table was generated
  const char* data;       // brotli stream
  std::size_t compressed_size;
  std::size_t size;  // of the file itself
};

struct ServedAsset {
  std::string key;  // the file that answered, after the fallbacks
  std::string_view mime;
  std::string body;
};

class AssetTable {
 public:
  // `entries` must be sorted by key (the generator writes them so).
  constexpr explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  std::span<const AssetEntry> entries() const { return entries_; }
  const AssetEntry* find(std::string_view key) const;
  // The file's bytes, decompressed into a new buffer; nothing when the key is missing or its stream
  // does not decompress to the recorded size.
  std::optional<std::string> read(std::string_view key) const;

  // Answers a request path (without its query): the file itself, else the path with ".html", else
  // the path's "/index.html", else "/index.html", so client-side routes reload into the page.
  // Nothing only when even "/index.html" is missing.
  std::optional<ServedAsset> serve(std::string_view request_path) const;
  // The entry that answers a request path by the same rules, its stream left as stored (for a client
  // that takes brotli itself).
  const AssetEntry* resolve(std::string_view request_path) const;

 private:
  std::span<const AssetEntry> entries_;
};

}  // namespace zantel_lib::platform::shell
