#include "service/sandbox_seed_documents.h"

#include <cstddef>

#include "platform/text/ascii.h"

// Each document lies between <symbol> and <symbol>_end in read-only data. The build names the folder
// (ZANTEL_SEED_DIR) and rebuilds this file when a document changes.
#define ZANTEL_EMBED_SEED(symbol, file)                                                             \
  asm(".pushsection .rodata\n"                                                                      \
      ".local " #symbol "\n" #symbol ":\n.incbin \"" ZANTEL_SEED_DIR "/" file "\"\n.local " #symbol \
      "_end\n" #symbol "_end:\n.popsection\n");                                                     \
  extern "C" const char symbol[];                                                                   \
  extern "C" const char symbol##_end[];

ZANTEL_EMBED_SEED(zantel_seed_zh, "zh.json")
ZANTEL_EMBED_SEED(zantel_seed_zh_tw, "zh-TW.json")
ZANTEL_EMBED_SEED(zantel_seed_ja, "ja.json")
ZANTEL_EMBED_SEED(zantel_seed_ko, "ko.json")
ZANTEL_EMBED_SEED(zantel_seed_en, "en.json")

namespace zantel_lib::service::sandbox_seeds {

namespace {

std::string_view between(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

// Full lower-casing as far as the prefix tests can see it: ASCII letters, and the Kelvin sign, the one
// other character whose lower case is an ASCII letter that a prefix names ("k" of "ko").
std::string lower_case(std::string_view code) {
  constexpr std::string_view kKelvin = "\u212A";
  std::string lowered;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.substr(i).starts_with(kKelvin)) {
      lowered += 'k';
      i += kKelvin.size() - 1;
    } else {
      const char c = code[i];
      lowered += platform::text::to_lower_ascii(c);
    }
  }
  return lowered;
}

}  // namespace

std::string_view document(SeedSet set) {
  switch (set) {
    case SeedSet::SimplifiedChinese:
      return between(zantel_seed_zh, zantel_seed_zh_end);
    case SeedSet::TraditionalChinese:
      return between(zantel_seed_zh_tw, zantel_seed_zh_tw_end);
    case SeedSet::Japanese:
      return between(zantel_seed_ja, zantel_seed_ja_end);
    case SeedSet::Korean:
      return between(zantel_seed_ko, zantel_seed_ko_end);
    case SeedSet::English:
      break;
  }
  return between(zantel_seed_en, zantel_seed_en_end);
}

SeedSet set_for_locale(const std::optional<std::string>& locale) {
  const std::string code = lower_case(locale.value_or("zh"));
  if (code.starts_with("zh-tw") || code.starts_with("zh_hant") || code.starts_with("zh-hant"))
    return SeedSet::TraditionalChinese;
  if (code.size() < 2) return SeedSet::English;
  if (code.starts_with("zh")) return SeedSet::SimplifiedChinese;
  if (code.starts_with("ja")) return SeedSet::Japanese;
  if (code.starts_with("ko")) return SeedSet::Korean;
  return SeedSet::English;
}

std::string seed_json_for_locale(const std::optional<std::string>& locale) {
  return std::string(document(set_for_locale(locale)));
}

}  // namespace zantel_lib::service::sandbox_seeds
