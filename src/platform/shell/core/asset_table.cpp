/*
 * Turns a request path into up to four table keys and answers with the first that fits. serve
 * decompresses the entry it picks, while resolve hands back the entry with its stream untouched.
 * Both look keys up through find, a binary search that relies on the table being sorted.
 */
#include "platform/shell/core/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/log/log.h"
#include "platform/shell/core/log_target.h"
#include "platform/shell/core/url_text.h"
#include "platform/text/utf8.h"

namespace zantel_lib::platform::shell {

namespace {

// The keys to try for a request path, in order.
std::array<std::string, 4> candidate_keys(std::string_view request_path) {
  // One trailing slash goes before decoding and one leading slash after it. So /docs/ gives /docs,
  // /docs.html, /docs/index.html and /index.html, while / leaves an empty path and starts at
  // /index.html.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

// The entry's bytes, decoded from the stored brotli stream.
std::optional<std::string> decoded(const AssetEntry& entry) {
  std::string bytes(entry.size, '\0');
  std::size_t size = bytes.size();
  const auto result =
      BrotliDecoderDecompress(entry.compressed_size, reinterpret_cast<const std::uint8_t*>(entry.data), &size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  // size went in as the buffer's capacity and came back as the bytes written. A longer stream
  // fails in the decoder for lack of room, and the second test catches a shorter one.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size) {
    log::error(kLogTarget, "embedded asset {} does not decompress", entry.key);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

const AssetEntry* AssetTable::find(std::string_view key) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  // lower_bound stops at the first key not less than the wanted one, which may be a different key
  // or the end.
  return it != entries_.end() && it->key == key ? &*it : nullptr;
}

std::optional<std::string> AssetTable::read(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decoded(*entry);
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  for (const std::string& key : candidate_keys(request_path)) {
    const AssetEntry* entry = find(key);
    std::optional<std::string> bytes = entry ? decoded(*entry) : std::nullopt;
    // An entry that does not decompress is treated like a missing one, so the next candidate gets
    // its turn.
    if (!bytes) {
      log::debug(kLogTarget, "asset {} not found", key);
      continue;
    }
    if (key.ends_with(".html")) *bytes = text::valid_utf8(*bytes);
    // The key is copied because the candidates die with this call; mime stays a view of the
    // table's text.
    return ServedAsset{key, entry->mime, std::move(*bytes)};
  }
  log::error(kLogTarget, "asset not found: {} (and no /index.html to fall back to)", request_path);
  return std::nullopt;
}

const AssetEntry* AssetTable::resolve(std::string_view request_path) const {
  for (const std::string& key : candidate_keys(request_path))
    if (const AssetEntry* entry = find(key)) return entry;
  log::error(kLogTarget, "asset not found: {} (and no /index.html to fall back to)", request_path);
  return nullptr;
}

}  // namespace zantel_lib::platform::shell
