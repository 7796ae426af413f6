/*
 * Checks how embedded files are found, unpacked and given a content type. A request path goes to
 * serve, which settles on a key, and read decompresses the entry stored under it. A path that
 * matches nothing, or an entry that does not unpack, falls back to /index.html, and serve comes
 * back empty when that is missing too. Most table tests use the generated fixture table; one
 * builds tables by hand to get broken entries and an empty table.
 */
#include "platform/shell/core/asset_table.h"

#include <gtest/gtest.h>

#include "platform/log/log_capture.h"
#include "platform/shell/core/asset_mime.h"

namespace zantel_lib::platform::shell {

// Declared outside the unnamed namespace, because inside it the name would be local to this source
// and could not link to the generated definition.
const AssetTable& fixture_assets();  // generated from tests/platform/shell/fixture_dist

namespace {

TEST(AssetMime, SignatureFirstThenExtensionThenHtml) {
  // The length is given because the bytes contain zeros: without it the string would end at the
  // first one. Eight signature bytes and two zeros make 10.
  const std::string png("\x89PNG\r\n\x1a\n\0\0", 10);
  const std::string ico("\0\0\1\0\1\0", 6);
  struct Case {
    std::string key;
    std::string first_bytes;
    std::string type;
  };
  // Extensions match in either case, and a dot in a directory name, as in /dir.d/no-extension,
  // does not count as one. Whatever stays unknown is text/html.
  const Case cases[] = {
      {"/assets/main-B6_WramK.css", "body{", "text/css"},
      {"/assets/index-D9QGlnQ7.js", "import", "text/javascript"},
      {"/index.html", "<!doctype html>", "text/html"},
      {"/zantel-Icon.png", png, "image/png"},
      {"/icon.bin", png, "image/png"},  // the signature wins over the name
      {"/zantel.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/favicon.ico", ico, "image/vnd.microsoft.icon"},
      {"/assets/mono-latin-400-normal.woff", "wOFF\0\1", "application/font-woff"},
      {"/assets/sans-latin-wght-normal.woff2", "wOF2\0\1", "application/font-woff"},
      {"/vite.svg", "<svg xmlns=", "image/svg+xml"},
      {"/LOGO.SVG", "<svg", "image/svg+xml"},
      {"/notes.weird", "plain words", "text/html"},
      {"/no-extension", "", "text/html"},
      {"/dir.d/no-extension", "", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(asset_mime_type(c.key, c.first_bytes), c.type) << c.key;
}

TEST(AssetTable, ResolvesRequestPathsWithItsFallbacks) {
  // For "/docs/" the slash goes first, "/docs" is no key, and "/docs.html" is found. A path such
  // as "/settings" fits no rule and gets the start page, as do bytes that are not UTF-8 and a path
  // with "..".
  const std::pair<std::string, std::string> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index", "/index.html"},  // the ".html" rule
      {"/docs", "/docs.html"},
      {"/docs/", "/docs.html"},  // one trailing "/" is dropped first
      {"/guide", "/guide/index.html"},
      {"/assets/app%2D1a2b3c4d.js", "/assets/app-1a2b3c4d.js"},  // percent-decoded
      {"/assets/app-1a2b3c4d.js", "/assets/app-1a2b3c4d.js"},
      {"/settings", "/index.html"},
      {"/assets/institutions/3f2b/", "/index.html"},
      {"/%FF%FE", "/index.html"},
      {"/../index.html", "/index.html"},
  };
  for (const auto& [path, key] : cases) {
    const auto served = fixture_assets().serve(path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, key) << path;
    EXPECT_EQ(served->body, *fixture_assets().read(key)) << path;
  }
}

TEST(AssetTable, AStreamThatDoesNotDecompressCountsAsMissing) {
  const AssetEntry& index = *fixture_assets().find("/index.html");
  // The first entry is 10 bytes that are no brotli stream. The last holds a good stream but claims
  // one byte more than it unpacks to, so a wrong size alone makes an asset missing.
  const AssetEntry entries[] = {
      {"/broken.js", "text/javascript", "not brotli", 10, 64},
      index,
      {"/short.js", "text/javascript", index.data, index.compressed_size, index.size + 1},
  };
  const AssetTable table(entries);
  log::Capture capture;
  EXPECT_FALSE(table.read("/broken.js"));
  EXPECT_TRUE(capture.contains("embedded asset /broken.js does not decompress"));
  EXPECT_FALSE(table.read("/short.js"));
  // The fallback also covers a key that exists but cannot be unpacked.
  EXPECT_EQ(table.serve("/broken.js")->key, "/index.html");

  const AssetTable empty(std::span<const AssetEntry>{});
  EXPECT_FALSE(empty.serve("/"));
  EXPECT_TRUE(capture.contains("asset not found: /"));
}

TEST(AssetTable, EveryFileIsStoredCompressedAndSorted) {
  const auto entries = fixture_assets().entries();
  ASSERT_EQ(entries.size(), 8u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_TRUE(entries[i].key.starts_with('/')) << entries[i].key;
    if (i > 0) {
      // Strictly less, so this rules out duplicate keys as well as disorder.
      EXPECT_LT(entries[i - 1].key, entries[i].key);
    }
    const auto bytes = fixture_assets().read(entries[i].key);
    ASSERT_TRUE(bytes) << entries[i].key;
    EXPECT_EQ(bytes->size(), entries[i].size);
    // The stored bytes must differ from the unpacked ones, which a file embedded as it is would
    // fail.
    EXPECT_NE(std::string_view(entries[i].data, entries[i].compressed_size), *bytes);
  }
}

}  // namespace
}  // namespace zantel_lib::platform::shell
