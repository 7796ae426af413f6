// The refusals the page recognises and words in the user's language, each text held here alone. The
// page's command map carries this table (tools/command_map_gen.cpp): a text changed here fails the map's
// check (command_map_is_current) until the map is refreshed, and then the page's test of its wording.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zantel_lib::service::refusals {

// "{name}" stands for the name the refusal quotes.
inline constexpr std::string_view kNamePlaceholder = "{name}";

inline constexpr std::string_view kAssetNameTaken = "同一类别下已存在名为 \"{name}\" 的资产";
inline constexpr std::string_view kCategoryNameTaken = "同一机构下已存在名为 \"{name}\" 的类别";
inline constexpr std::string_view kCategoryHasAssets = "请先移除或归档该类别下的所有资产后，再删除该类别";
inline constexpr std::string_view kInstitutionHasCategories =
    "请先移除或归档该机构下的所有类别后，再删除该机构";
inline constexpr std::string_view kAssetHasSnapshots = "该资产已有历史快照记录，无法删除。请改为归档操作";
inline constexpr std::string_view kLifeEventNotFound = "Life event not found";

struct Refusal {
  // The page's name for it; its translation is refusals.<key>.
  std::string_view key;
  std::string_view text;
};

inline constexpr std::array kAll{
    Refusal{"assetNameTaken", kAssetNameTaken},
    Refusal{"categoryNameTaken", kCategoryNameTaken},
    Refusal{"categoryHasAssets", kCategoryHasAssets},
    Refusal{"institutionHasCategories", kInstitutionHasCategories},
    Refusal{"assetHasSnapshots", kAssetHasSnapshots},
    Refusal{"lifeEventNotFound", kLifeEventNotFound},
};

// The refusal's text with the name in place of "{name}".
inline std::string naming(std::string_view text, std::string_view name) {
  std::string out(text);
  if (const auto at = out.find(kNamePlaceholder); at != std::string::npos)
    out.replace(at, kNamePlaceholder.size(), name);
  return out;
}

}  // namespace zantel_lib::service::refusals
