// The five sandbox seed documents, embedded byte for byte from src/service/sandbox_seeds/ at build time
// (written by scripts/sandbox-seeds/generate.py). Constant texts; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::service::sandbox_seeds {

enum class SeedSet { SimplifiedChinese, TraditionalChinese, Japanese, Korean, English };

std::string_view document(SeedSet set);

// The set for a language code: prefix tests on the lower-cased code; none means "zh".
SeedSet set_for_locale(const std::optional<std::string>& locale);

// A fresh copy of the seed document for a language code (none: Simplified Chinese).
std::string seed_json_for_locale(const std::optional<std::string>& locale);

}  // namespace zantel_lib::service::sandbox_seeds
