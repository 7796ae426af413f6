/*
 * Pins the spellings of the model's enums in three places: JSON, the database and the MCP output.
 * The JSON cases run through tables that pair a reader with an input and the text expected back,
 * which is either the rewritten variant or the error message. The database and MCP cases call the
 * conversion functions directly. JSON readers reject an unknown text, while the database readers
 * fall back to a default.
 */
#include "model/enums.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "model/enums_json.h"

namespace zantel_lib::model {
namespace {

namespace json = platform::json;

// What a JSON input reads as: the variant written back as JSON, or the error message.
template <class E>
std::string via_text(std::string_view input) {
  // Parses the raw text itself, so a failure here can carry a line and column.
  auto v = json::from_text<E>(input);
  return v ? json::to_text(*v) : v.error().message();
}
template <class E>
std::string via_value(std::string_view input) {
  // Reads from an already parsed value, which has no positions to report. nlohmann's parse throws
  // on malformed input, so the inputs have to be valid JSON.
  auto v = json::from_value<E>(nlohmann::json::parse(input));
  return v ? json::to_text(*v) : v.error().message();
}

// The reader is a plain function pointer, so one table can mix enum types and both ways of
// reading.
struct EnumCase {
  std::string (*read)(std::string_view);
  std::string_view input;
  std::string_view result;
};

TEST(EnumJson, AcceptedTextsAndWhatTheyWriteBack) {
  // "fluid" and "fixed" are read as aliases and do not survive: they come back as "very_high" and
  // "low".
  const EnumCase cases[] = {
      {via_text<InstitutionType>, R"("payment_platform")", R"("payment_platform")"},
      {via_text<InstitutionType>, R"("crypto_exchange")", R"("crypto_exchange")"},
      {via_text<AssetStatus>, R"("hidden")", R"("hidden")"},
      {via_text<AssetNature>, R"("liability")", R"("liability")"},
      {via_text<AssetLiquidity>, R"("fluid")", R"("very_high")"},
      {via_text<AssetLiquidity>, R"("very_high")", R"("very_high")"},
      {via_text<AssetLiquidity>, R"("fixed")", R"("low")"},
      {via_text<AssetLiquidity>, R"("low")", R"("low")"},
      {via_text<AssetRisk>, R"("medium")", R"("medium")"},
      // The one-member object form of a unit variant.
      {via_text<AssetStatus>, R"({"archived":null})", R"("archived")"},
      {via_value<AssetStatus>, R"({"archived":null})", R"("archived")"},
      {via_value<AssetLiquidity>, R"("fixed")", R"("low")"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.input), c.result) << c.input;
}

TEST(EnumJson, UnknownVariantsListTheAcceptedTextsInOrder) {
  // Matching is exact: neither a capital letter nor a leading space is forgiven. The list of
  // accepted texts includes the aliases. Two choices are joined by "or", longer lists follow "one
  // of". The last case reads from text, and its column 6 is the closing quote of the six-character
  // input "debt" with its quotes.
  const EnumCase cases[] = {
      {via_value<InstitutionType>, R"("Bank")",
       "unknown variant `Bank`, expected one of `bank`, `securities`, `payment_platform`, `crypto_exchange`, "
       "`wallet`, `other`"},
      {via_value<AssetStatus>, R"("Active")",
       "unknown variant `Active`, expected one of `active`, `archived`, `hidden`"},
      {via_value<AssetNature>, R"("debt")", "unknown variant `debt`, expected `asset` or `liability`"},
      {via_value<AssetLiquidity>, R"("Fixed")",
       "unknown variant `Fixed`, expected one of `fluid`, `very_high`, `high`, `medium`, `fixed`, `low`"},
      {via_value<AssetRisk>, R"(" low")", "unknown variant ` low`, expected one of `low`, `medium`, `high`"},
      // The MCP spellings are not accepted here.
      {via_value<AssetLiquidity>, R"("VeryHigh")",
       "unknown variant `VeryHigh`, expected one of `fluid`, `very_high`, `high`, `medium`, `fixed`, `low`"},
      {via_text<AssetNature>, R"("debt")",
       "unknown variant `debt`, expected `asset` or `liability` at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.input), c.result) << c.input;
}

TEST(EnumJson, OtherJsonTypesFail) {
  EXPECT_EQ(via_value<AssetStatus>("1"), "invalid type: integer `1`, expected string or map");
  // The object form is accepted with null as its member's value; any payload such as 1 is refused.
  EXPECT_EQ(via_value<AssetStatus>(R"({"archived":1})"), "invalid type: integer `1`, expected unit");
  // rfind with start 0 is a prefix test, so the column number is left open. The same input gives a
  // type error when read from a parsed value.
  EXPECT_EQ(via_text<AssetStatus>("1").rfind("expected value at line 1 column", 0), 0u);
}

TEST(EnumDatabaseText, WrittenTexts) {
  EXPECT_EQ(to_db_text(AssetStatus::Archived), "archived");
  EXPECT_EQ(to_db_text(AssetNature::Liability), "liability");
  EXPECT_EQ(to_db_text(AssetLiquidity::VeryHigh), "very_high");
  // The database spelling of Low is "fixed", while JSON writes "low". Rows and documents therefore
  // differ for this variant, and the two writers cannot be swapped.
  EXPECT_EQ(to_db_text(AssetLiquidity::Low), "fixed");
  EXPECT_EQ(to_db_text(AssetRisk::High), "high");
  EXPECT_EQ(to_text(InstitutionType::PaymentPlatform), "payment_platform");
}

TEST(EnumDatabaseText, ReadersTakeTheAliasesAndFallBack) {
  // "Low" shows that case is ignored: without that it would fall back to VeryHigh, as the empty
  // text does. "veryhigh" lacks the underscore, so it reaches the same result as any unknown text
  // would.
  struct {
    std::string_view text;
    AssetLiquidity liquidity;
  } liquidity_cases[] = {
      {"very_high", AssetLiquidity::VeryHigh},
      {"fluid", AssetLiquidity::VeryHigh},
      {"high", AssetLiquidity::High},
      {"medium", AssetLiquidity::Medium},
      {"fixed", AssetLiquidity::Low},
      {"low", AssetLiquidity::Low},
      {"Low", AssetLiquidity::Low},
      {"FLUID", AssetLiquidity::VeryHigh},
      {"Very_High", AssetLiquidity::VeryHigh},
      {"veryhigh", AssetLiquidity::VeryHigh},
      {"", AssetLiquidity::VeryHigh},
  };
  for (const auto& c : liquidity_cases) EXPECT_EQ(liquidity_from_db_text(c.text), c.liquidity) << c.text;

  EXPECT_EQ(status_from_db_text("hidden"), AssetStatus::Hidden);
  EXPECT_EQ(status_from_db_text("Active"), AssetStatus::Active);
  // The trailing space is not trimmed, so the text is unknown and falls back to Active.
  EXPECT_EQ(status_from_db_text("archived "), AssetStatus::Active);
  EXPECT_EQ(nature_from_db_text("liability"), AssetNature::Liability);
  // Any ASCII case of an accepted text reads as it, on every reader; nothing else does.
  EXPECT_EQ(nature_from_db_text("Liability"), AssetNature::Liability);
  EXPECT_EQ(nature_from_db_text("LIABILITY"), AssetNature::Liability);
  EXPECT_EQ(nature_from_db_text(" liability"), AssetNature::Asset);
  EXPECT_EQ(nature_from_db_text("debt"), AssetNature::Asset);
  EXPECT_EQ(status_from_db_text("Archived"), AssetStatus::Archived);
  EXPECT_EQ(risk_from_db_text("high"), AssetRisk::High);
  EXPECT_EQ(risk_from_db_text("HIGH"), AssetRisk::High);
  // Unknown texts fall back to Low for risk and, above, to Asset for nature.
  EXPECT_EQ(risk_from_db_text("critical"), AssetRisk::Low);
  EXPECT_EQ(institution_type_from_text("wallet"), InstitutionType::Wallet);
  // Unlike the database readers above, this one is case-sensitive, and "Bank" ends up as Other.
  EXPECT_EQ(institution_type_from_text("Bank"), InstitutionType::Other);
}

TEST(EnumDatabaseText, EveryVariantSurvivesTheDatabase) {
  // A variant that is also its reader's fallback, such as VeryHigh, Active or Other, would pass
  // here even if its text were not recognised. For the rest a wrong spelling shows up as the
  // fallback.
  for (auto v :
       {AssetLiquidity::VeryHigh, AssetLiquidity::High, AssetLiquidity::Medium, AssetLiquidity::Low}) {
    EXPECT_EQ(liquidity_from_db_text(to_db_text(v)), v);
  }
  for (auto v : {AssetStatus::Active, AssetStatus::Archived, AssetStatus::Hidden}) {
    EXPECT_EQ(status_from_db_text(to_db_text(v)), v);
  }
  for (auto v : {InstitutionType::Bank, InstitutionType::Securities, InstitutionType::PaymentPlatform,
                 InstitutionType::CryptoExchange, InstitutionType::Wallet, InstitutionType::Other}) {
    EXPECT_EQ(institution_type_from_text(to_text(v)), v);
  }
}

TEST(EnumMcpText, UpperCamelCaseSpellings) {
  EXPECT_EQ(to_mcp_text(AssetStatus::Archived), "Archived");
  EXPECT_EQ(to_mcp_text(AssetNature::Liability), "Liability");
  EXPECT_EQ(to_mcp_text(AssetLiquidity::VeryHigh), "VeryHigh");
  // Written as "Low" here, although the database has "fixed" for the same variant.
  EXPECT_EQ(to_mcp_text(AssetLiquidity::Low), "Low");
  EXPECT_EQ(to_mcp_text(AssetRisk::Medium), "Medium");
}

}  // namespace
}  // namespace zantel_lib::model
