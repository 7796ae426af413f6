// The JSON form of the enumerations: the texts written and the texts accepted, aliases included: the
// descriptors by which the record codecs read and write them. Included only by the files that read or write
// JSON.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "model/enums.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

// `accepted` lists the input texts in the order the unknown-variant error names them.

template <>
struct Enum<model::InstitutionType> {
  using E = model::InstitutionType;
  static constexpr std::string_view name = "InstitutionType";
  // The one text given out for each type. to_text returns it for the database as well as for JSON,
  // so changing a text here also changes what new rows hold.
  static constexpr std::array written{
      std::pair{E::Bank, std::string_view("bank")},
      std::pair{E::Securities, std::string_view("securities")},
      std::pair{E::PaymentPlatform, std::string_view("payment_platform")},
      std::pair{E::CryptoExchange, std::string_view("crypto_exchange")},
      std::pair{E::Wallet, std::string_view("wallet")},
      std::pair{E::Other, std::string_view("other")},
  };
  // institution_type_from_text looks a stored text up here without lowering its case first, unlike
  // the asset tags, and turns a failed lookup into Other.
  static constexpr std::array accepted{
      std::pair{std::string_view("bank"), E::Bank},
      std::pair{std::string_view("securities"), E::Securities},
      std::pair{std::string_view("payment_platform"), E::PaymentPlatform},
      std::pair{std::string_view("crypto_exchange"), E::CryptoExchange},
      std::pair{std::string_view("wallet"), E::Wallet},
      std::pair{std::string_view("other"), E::Other},
  };
};

template <>
struct Enum<model::AssetStatus> {
  using E = model::AssetStatus;
  static constexpr std::string_view name = "AssetStatus";
  static constexpr std::array written{
      std::pair{E::Active, std::string_view("active")},
      std::pair{E::Archived, std::string_view("archived")},
      std::pair{E::Hidden, std::string_view("hidden")},
  };
  // from_db_text lowers a stored text before looking it up here and gives up on texts longer than
  // 16 characters, so an entry with a capital letter or a longer text could not be matched from
  // the database. "Archived" is looked up as "archived" and gives Archived.
  static constexpr std::array accepted{
      std::pair{std::string_view("active"), E::Active},
      std::pair{std::string_view("archived"), E::Archived},
      std::pair{std::string_view("hidden"), E::Hidden},
  };
};

template <>
struct Enum<model::AssetNature> {
  using E = model::AssetNature;
  static constexpr std::string_view name = "AssetNature";
  static constexpr std::array written{
      std::pair{E::Asset, std::string_view("asset")},
      std::pair{E::Liability, std::string_view("liability")},
  };
  // The sign of a holding in the totals hangs on this lookup: a stored text that matches neither
  // entry falls back to Asset and so is not counted as negative.
  static constexpr std::array accepted{
      std::pair{std::string_view("asset"), E::Asset},
      std::pair{std::string_view("liability"), E::Liability},
  };
};

template <>
struct Enum<model::AssetLiquidity> {
  using E = model::AssetLiquidity;
  static constexpr std::string_view name = "AssetLiquidity";
  // Low is the one tag whose JSON and database texts differ: it is written "low" here, while
  // to_db_text stores "fixed". Stored rows come back as Low only through the "fixed" alias among
  // the accepted texts; without it they would fall back to VeryHigh.
  static constexpr std::array written{
      std::pair{E::VeryHigh, std::string_view("very_high")},
      std::pair{E::High, std::string_view("high")},
      std::pair{E::Medium, std::string_view("medium")},
      std::pair{E::Low, std::string_view("low")},
  };
  // Older writers used "fluid" and "fixed"; each alias stands before its variant's own name.
  static constexpr std::array accepted{
      std::pair{std::string_view("fluid"), E::VeryHigh},
      std::pair{std::string_view("very_high"), E::VeryHigh},
      std::pair{std::string_view("high"), E::High},
      std::pair{std::string_view("medium"), E::Medium},
      std::pair{std::string_view("fixed"), E::Low},
      std::pair{std::string_view("low"), E::Low},
  };
};

template <>
struct Enum<model::AssetRisk> {
  using E = model::AssetRisk;
  static constexpr std::string_view name = "AssetRisk";
  // Unlike liquidity, a low risk has the same text, "low", in JSON and in the database.
  static constexpr std::array written{
      std::pair{E::Low, std::string_view("low")},
      std::pair{E::Medium, std::string_view("medium")},
      std::pair{E::High, std::string_view("high")},
  };
  // A stored "HIGH" is lowered to "high" and gives High, while a stored text outside these three
  // gives Low, the fallback of risk_from_db_text.
  static constexpr std::array accepted{
      std::pair{std::string_view("low"), E::Low},
      std::pair{std::string_view("medium"), E::Medium},
      std::pair{std::string_view("high"), E::High},
  };
};

}  // namespace zantel_lib::platform::json
