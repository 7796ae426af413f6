// The enumerations of the account hierarchy: the institution type and the four asset tags, with
// their database texts and the MCP spellings (their JSON texts are in enums_json.h).
// Plain values and pure functions; callable from any thread.
#pragma once

#include <string_view>

namespace zantel_lib::model {

enum class InstitutionType { Bank, Securities, PaymentPlatform, CryptoExchange, Wallet, Other };
enum class AssetStatus { Active, Archived, Hidden };
enum class AssetNature { Asset, Liability };
enum class AssetLiquidity { VeryHigh, High, Medium, Low };
enum class AssetRisk { Low, Medium, High };

// A liability counts negative in every net worth and total.
constexpr bool is_liability(AssetNature nature) {
  return nature == AssetNature::Liability;
}

// The plain text of an institution type ("payment_platform"): the JSON text without quotes, and
// the value stored in the database.
std::string_view to_text(InstitutionType type);
// A stored type text back to the type; any text other than the six gives Other.
InstitutionType institution_type_from_text(std::string_view text);

// Texts of the asset tags in the database. Low liquidity is stored as "fixed".
std::string_view to_db_text(AssetStatus status);
std::string_view to_db_text(AssetNature nature);
std::string_view to_db_text(AssetLiquidity liquidity);
std::string_view to_db_text(AssetRisk risk);

// Stored texts back to the tags: the one reader of them, for the page's rows, the MCP rows and every
// total alike. Every accepted JSON text reads in any ASCII letter case (so liquidity also takes "fluid"
// and "fixed"); any other text gives the fallback: Active, Asset, VeryHigh, Low. A NULL column is the
// caller's to map (storage passes the fallback's text for it where allowed).
AssetStatus status_from_db_text(std::string_view text);
AssetNature nature_from_db_text(std::string_view text);
AssetLiquidity liquidity_from_db_text(std::string_view text);
AssetRisk risk_from_db_text(std::string_view text);

// UpperCamelCase spellings carried by the MCP rows and the outputs built from them ("VeryHigh").
std::string_view to_mcp_text(AssetStatus status);
std::string_view to_mcp_text(AssetNature nature);
std::string_view to_mcp_text(AssetLiquidity liquidity);
std::string_view to_mcp_text(AssetRisk risk);

}  // namespace zantel_lib::model
