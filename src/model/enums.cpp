#include "model/enums.h"

#include "model/enums_json.h"

namespace zantel_lib::model {
namespace {

using platform::json::enum_from_text;
using platform::json::enum_text;

// The stored tag texts are ASCII: a text that differs from an accepted one only in letter case (as a
// hand-edited or pulled file may hold "Liability") reads as it, on every reader alike.
template <class E>
E from_db_text(std::string_view text, E fallback) {
  constexpr std::size_t kLongest = 16;  // longer than every accepted text
  if (text.size() > kLongest) return fallback;
  char lower[kLongest];
  for (std::size_t i = 0; i < text.size(); ++i)
    lower[i] = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
  return enum_from_text<E>(std::string_view(lower, text.size())).value_or(fallback);
}

}  // namespace

std::string_view to_text(InstitutionType type) {
  return enum_text(type);
}
InstitutionType institution_type_from_text(std::string_view text) {
  return enum_from_text<InstitutionType>(text).value_or(InstitutionType::Other);
}

std::string_view to_db_text(AssetStatus status) {
  return enum_text(status);
}
std::string_view to_db_text(AssetNature nature) {
  return enum_text(nature);
}
std::string_view to_db_text(AssetLiquidity liquidity) {
  // Rows written from the UI side have always held "fixed" for low liquidity.
  return liquidity == AssetLiquidity::Low ? std::string_view("fixed") : enum_text(liquidity);
}
std::string_view to_db_text(AssetRisk risk) {
  return enum_text(risk);
}

AssetStatus status_from_db_text(std::string_view text) {
  return from_db_text(text, AssetStatus::Active);
}
AssetNature nature_from_db_text(std::string_view text) {
  return from_db_text(text, AssetNature::Asset);
}
AssetLiquidity liquidity_from_db_text(std::string_view text) {
  return from_db_text(text, AssetLiquidity::VeryHigh);
}
AssetRisk risk_from_db_text(std::string_view text) {
  return from_db_text(text, AssetRisk::Low);
}

std::string_view to_mcp_text(AssetStatus status) {
  switch (status) {
    case AssetStatus::Active:
      return "Active";
    case AssetStatus::Archived:
      return "Archived";
    case AssetStatus::Hidden:
      return "Hidden";
  }
  return {};
}

std::string_view to_mcp_text(AssetNature nature) {
  switch (nature) {
    case AssetNature::Asset:
      return "Asset";
    case AssetNature::Liability:
      return "Liability";
  }
  return {};
}

std::string_view to_mcp_text(AssetLiquidity liquidity) {
  switch (liquidity) {
    case AssetLiquidity::VeryHigh:
      return "VeryHigh";
    case AssetLiquidity::High:
      return "High";
    case AssetLiquidity::Medium:
      return "Medium";
    case AssetLiquidity::Low:
      return "Low";
  }
  return {};
}

std::string_view to_mcp_text(AssetRisk risk) {
  switch (risk) {
    case AssetRisk::Low:
      return "Low";
    case AssetRisk::Medium:
      return "Medium";
    case AssetRisk::High:
      return "High";
  }
  return {};
}

}  // namespace zantel_lib::model
