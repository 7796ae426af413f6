/*
 * Checks which JSON inputs the model's record readers accept and the exact message each rejected
 * one gives. Tables of cases name a reader, an input and the outcome, and run compares them one by
 * one. Each input goes through one of two paths, raw text or an already parsed value, which differ
 * in key order, duplicate keys and error positions. Further cases look at the values read and at
 * how records are written back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>

#include "model/backup_json.h"
#include "model/life_event_json.h"
#include "model/service_replies_json.h"
#include "model/settings_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"

namespace zantel_lib::model {
namespace {

namespace json = platform::json;

// "ok", or the reader's error. Errors from text must carry the position suffix, which is cut off here
// (its exact place is the JSON reader's business).
template <class T>
std::string text_outcome(std::string_view input) {
  // Keeps the path's own promise under test: a message without a position gets a marker in front
  // and so cannot equal an expected outcome. Otherwise the suffix is removed, and the tables hold
  // the same wording for both paths.
  auto v = json::from_text<T>(input);
  if (v) return "ok";
  // Anchored at the end, so the position is cut off as a suffix. Being static, the pattern is
  // compiled once for each record type.
  static const std::regex position(" at line [0-9]+ column [0-9]+$");
  const std::string& message = v.error().message();
  std::smatch m;
  if (!std::regex_search(message, m, position)) return "<no position> " + message;
  return message.substr(0, static_cast<std::size_t>(m.position(0)));
}
template <class T>
std::string value_outcome(std::string_view input) {
  // nlohmann's parse has already run when the reader starts. It throws on malformed input, keeps
  // the last of several equal keys and sorts the keys, so duplicates and trailing characters have
  // to be tested through text_outcome.
  auto v = json::from_value<T>(nlohmann::json::parse(input));
  return v ? "ok" : v.error().message();
}

// Both outcome functions fit this pointer type, which lets one table mix record types and both
// paths.
struct Case {
  std::string (*read)(std::string_view);
  std::string_view input;
  std::string_view outcome;
};

void run(std::span<const Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(c.read(c.input), c.outcome) << c.input;
}

// A macro and not a constant, so that the compiler joins it with the raw string literals around
// it. The JSON quotes are part of it.
#define ID "\"6f9619ff-8b86-4d01-b42d-00cf4fc964ff\""

TEST(RecordReader, InstitutionAndCategory) {
  // A wrong value is reported as soon as it is met, so {"is_visible":1} names that field although
  // the others are missing too. The sort orders 2147483648 and -2147483649 lie one step outside
  // the 32-bit range. A record may also be an array of its fields in order, and then all six
  // elements are needed. An empty name passes and unknown keys are skipped whatever they hold.
  const Case cases[] = {
      {value_outcome<Institution>,
       R"({"id":)" ID R"(,"name":"","institution_type":"bank","sort_order":1,"is_visible":true})", "ok"},
      {value_outcome<Institution>, R"({"id":)" ID R"(,"name":"n","institution_type":"bank"})",
       "missing field `sort_order`"},
      {value_outcome<Institution>, R"({"id":)" ID R"(,"name":"n","institution_type":"bank","sort_order":1})",
       "missing field `is_visible`"},
      {value_outcome<Institution>,
       R"({"id":)" ID R"(,"name":"n","institution_type":"Bank","sort_order":1,"is_visible":true})",
       "field `institution_type`: unknown variant `Bank`, expected one of `bank`, `securities`, "
       "`payment_platform`, `crypto_exchange`, `wallet`, `other`"},
      {value_outcome<Institution>, R"({"is_visible":1})",
       "field `is_visible`: invalid type: integer `1`, expected a boolean"},
      {value_outcome<Institution>, R"({"sort_order":2147483648})",
       "field `sort_order`: invalid value: integer `2147483648`, expected i32"},
      {value_outcome<Institution>, R"({"sort_order":-2147483649})",
       "field `sort_order`: invalid value: integer `-2147483649`, expected i32"},
      {value_outcome<Institution>, R"({"sort_order":1.5})",
       "field `sort_order`: invalid type: floating point `1.5`, expected i32"},
      {value_outcome<Institution>, R"({"sort_order":"1"})",
       "field `sort_order`: invalid type: string \"1\", expected i32"},
      {value_outcome<Institution>, R"({"id":5})",
       "field `id`: invalid type: integer `5`, expected a formatted UUID string"},
      {value_outcome<Institution>, "5", "invalid type: integer `5`, expected struct Institution"},
      {value_outcome<Institution>, R"([)" ID R"(,"n","wallet",null,0,true])", "ok"},
      {value_outcome<Institution>, R"([)" ID R"(,"n","wallet",null,0])",
       "invalid length 5, expected struct Institution with 6 elements"},
      {value_outcome<AssetCategory>, "{}", "missing field `id`"},
      {value_outcome<AssetCategory>, R"({"id":)" ID R"(,"name":"n","sort_order":0,"extra":{"a":[]}})",
       "missing field `institution_id`"},
      {text_outcome<AssetCategory>, R"({"id":)" ID R"(,"id":)" ID R"(})", "duplicate field `id`"},
      {text_outcome<AssetCategory>,
       R"({"id":)" ID R"(,"institution_id":)" ID R"(,"name":"n","sort_order":0,"x":[1,{}]})", "ok"},
  };
  run(cases);
}

// These pieces have no braces and no commas at their ends; the cases put both in. That way a case
// can leave one piece out or append a key.
#define ASSET_HEAD R"("id":)" ID R"(,"category_id":)" ID R"(,"name":"a","currency":"USD")"
#define ASSET_TAGS R"("status":"active","nature":"asset","liquidity":"high","risk":"low","tags":[])"
// current_base_market_value is left out on purpose: an asset reads without it and gets 0.
#define ASSET_NUMBERS R"("current_quantity":1,"current_unit_price":2,"current_market_value":2)"
#define ASSET_REQUIRED ASSET_HEAD "," ASSET_NUMBERS "," ASSET_TAGS

TEST(RecordReader, Asset) {
  // The array form works with 13 elements, up to the tags, since the later fields have defaults.
  // With 12 it fails, though the message names the full 26, and a 27th element is refused. A
  // default covers a missing field and not a null, as realized_pnl shows. The second "liquidity"
  // in one case is no duplicate error, because the parsed value has already kept the last one.
  const Case cases[] = {
      {value_outcome<Asset>, "{" ASSET_REQUIRED "}", "ok"},
      {value_outcome<Asset>, R"({"category_id":)" ID R"(,"currency":"USD"})", "missing field `id`"},
      {value_outcome<Asset>,
       "{" ASSET_HEAD "," ASSET_NUMBERS
       R"(,"status":"active","nature":"asset","liquidity":"high","risk":"low"})",
       "missing field `tags`"},
      {value_outcome<Asset>, "{" ASSET_REQUIRED R"(,"liquidity":"Low"})",
       "field `liquidity`: unknown variant `Low`, expected one of `fluid`, `very_high`, `high`, `medium`, "
       "`fixed`, `low`"},
      {value_outcome<Asset>, R"({"tags":null})", "field `tags`: invalid type: null, expected a sequence"},
      {value_outcome<Asset>, R"({"tags":["a",1]})",
       "field `tags`: invalid type: integer `1`, expected a string"},
      {value_outcome<Asset>, R"({"current_quantity":"5"})",
       "field `current_quantity`: invalid type: string \"5\", expected f64"},
      {value_outcome<Asset>, R"({"realized_pnl":null})",
       "field `realized_pnl`: invalid type: null, expected f64"},
      {value_outcome<Asset>, R"({"attributes":{"ticker_symbol":"X"}})",
       "field `attributes`: invalid type: map, expected a string"},
      // Several bad values: a parsed value visits its keys in byte order, text in document order.
      {value_outcome<Asset>, R"({"tags":null,"currency":5})",
       "field `currency`: invalid type: integer `5`, expected a string"},
      {text_outcome<Asset>, R"({"tags":null,"currency":5})",
       "field `tags`: invalid type: null, expected a sequence"},
      {text_outcome<Asset>, R"({"current_base_market_value":1,"current_base_market_value":2})",
       "duplicate field `current_base_market_value`"},
      {value_outcome<Asset>, R"([)" ID "," ID R"(,"a","USD",1,2,2,0,"active","asset","high","low",[]])",
       "ok"},
      {value_outcome<Asset>, R"([)" ID "," ID R"(,"a","USD",1,2,2,0,"active","asset","high","low"])",
       "invalid length 12, expected struct Asset with 26 elements"},
      {value_outcome<Asset>,
       R"([)" ID "," ID
       R"(,"a","USD",1,2,2,0,"active","asset","high","low",[],null,0,0,0,0,0,0,0,0,null,null,null,null,9])",
       "invalid length 27, expected fewer elements in array"},
  };
  run(cases);
}

TEST(RecordReader, AssetDefaultsAndCarriedTexts) {
  // The attributes are a text that happens to hold JSON, and creation times are plain text as
  // well; both are carried unchanged, so "2024-01-01" passes without a time of day. Fields not
  // given become 0 or, for last_snapshot_value, empty.
  const auto asset =
      json::from_text<Asset>("{" ASSET_REQUIRED R"(,"attributes":"{\"a\":1}","created_at":"2024-01-01"})");
  ASSERT_TRUE(asset) << asset.error().message();
  EXPECT_EQ(asset->current_quantity, 1.0);  // the integer 1
  EXPECT_EQ(asset->current_base_market_value, 0.0);
  EXPECT_EQ(asset->cumulative_withdrawn_base, 0.0);
  EXPECT_EQ(asset->attributes, R"({"a":1})");
  EXPECT_EQ(asset->created_at, "2024-01-01");
  EXPECT_EQ(asset->last_snapshot_value, std::nullopt);
}

#define SNAPSHOT_HEAD R"("id":)" ID R"(,"asset_id":)" ID R"(,"snapshot_date":"2024-02-05")"
// The amounts are given as strings here, the form in which decimals are also written back.
#define SNAPSHOT_AMOUNTS \
  R"("quantity":"1","unit_price":"2","amount":"2","currency":"USD","exchange_rate":"1")"

TEST(RecordReader, Snapshots) {
  // Unlike the inputs of ValuationInputs, these records parse their values while reading: "abc" is
  // no decimal and February 30 is out of range. Null and booleans do not count as numbers. An
  // error inside a field is prefixed with the field's name, while a missing or duplicate field is
  // named by the message itself. The ten-element array fails on its length alone, one short of
  // eleven.
  const Case cases[] = {
      {text_outcome<AssetSnapshot>, "{" SNAPSHOT_HEAD "," SNAPSHOT_AMOUNTS R"(,"updated_at":""})",
       "missing field `created_at`"},
      {text_outcome<AssetSnapshot>, R"({"id":)" ID R"(,"snapshot_date":"2024-02-05"})",
       "missing field `asset_id`"},
      {text_outcome<AssetSnapshot>, R"({"quantity":null})",
       "field `quantity`: invalid type: null, expected a Decimal type representing a fixed-point number"},
      {text_outcome<AssetSnapshot>, R"({"quantity":true})",
       "field `quantity`: invalid type: boolean `true`, expected a Decimal type representing a fixed-point "
       "number"},
      {text_outcome<AssetSnapshot>, R"({"quantity":"abc"})",
       "field `quantity`: invalid value: string \"abc\", expected a Decimal type representing a fixed-point "
       "number"},
      {text_outcome<AssetSnapshot>, R"({"snapshot_date":"2024-02-30"})",
       "field `snapshot_date`: input is out of range in string \"2024-02-30\""},
      {text_outcome<AssetSnapshot>, R"({"snapshot_date":5})",
       "field `snapshot_date`: invalid type: integer `5`, expected a formatted date string"},
      {text_outcome<AssetSnapshot>, R"({"id":)" ID R"(,"id":)" ID R"(})", "duplicate field `id`"},
      {value_outcome<AssetSnapshot>, R"([)" ID "," ID R"(,"2024-02-05","1","2","2","USD","1","","x"])",
       "invalid length 10, expected struct AssetSnapshot with 11 elements"},
      {value_outcome<Snapshot>, R"({"id":)" ID R"(,"timestamp":"2024-05-01T08:00:00+08:00"})", "ok"},
      {value_outcome<Snapshot>, R"({"id":)" ID R"(})", "missing field `timestamp`"},
      {value_outcome<Snapshot>, R"({"timestamp":1})",
       "field `timestamp`: invalid type: integer `1`, expected an RFC 3339 formatted date and time string"},
      {value_outcome<SnapshotRecord>,
       R"({"snapshot_id":)" ID R"(,"asset_id":)" ID
       R"(,"original_amount":"1","currency":"USD","exchange_rate":"1","unit_price":"3"})",
       "missing field `base_amount`"},
      {value_outcome<std::vector<SnapshotRecord>>, R"({"snapshot_id":1})",
       "invalid type: map, expected a sequence"},
  };
  run(cases);

  // A space in place of the T and no offset: not accepted as an RFC 3339 time.
  EXPECT_FALSE(json::from_value<Snapshot>(
      nlohmann::json::parse(R"({"id":)" ID R"(,"timestamp":"2024-05-01 08:00:00"})")));
  // 08:00 at offset +08:00 is midnight UTC, and the time is written back in UTC. The note that was
  // not given comes back as an explicit null.
  const auto snapshot = json::from_value<Snapshot>(
      nlohmann::json::parse(R"({"id":)" ID R"(,"timestamp":"2024-05-01T08:00:00+08:00"})"));
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(json::to_text(*snapshot), R"({"id":)" ID R"(,"timestamp":"2024-05-01T00:00:00Z","note":null})");
}

// get_snapshot_history answers [[snapshot, record], ...].
TEST(RecordWriter, SnapshotHistoryPairs) {
  // Half a second is written with three digits, .500. The amount given as the number 1.5 comes
  // back as the string "1.5", while the amounts given as strings keep their trailing zeros.
  const auto snapshot = json::from_value<Snapshot>(
      nlohmann::json::parse(R"({"id":)" ID R"(,"timestamp":"2024-05-01T00:00:00.5Z","note":"n"})"));
  const auto record = json::from_value<SnapshotRecord>(nlohmann::json::parse(
      R"({"snapshot_id":)" ID R"(,"asset_id":)" ID
      R"(,"original_amount":1.5,"currency":"USD","exchange_rate":"7.10","base_amount":"10.650"})"));
  ASSERT_TRUE(snapshot && record);
  // A pair becomes an array of two elements, so the history is an array of arrays and not of
  // objects.
  const std::vector<std::pair<Snapshot, SnapshotRecord>> history{{*snapshot, *record}};
  EXPECT_EQ(json::to_text(history),
            R"([[{"id":)" ID R"(,"timestamp":"2024-05-01T00:00:00.500Z","note":"n"},)"
            R"({"snapshot_id":)" ID R"(,"asset_id":)" ID R"(,"original_amount":"1.5","currency":"USD",)"
            R"("exchange_rate":"7.10","base_amount":"10.650","unit_price":null}]])");
}

TEST(RecordReader, ValuationInputs) {
  // These readers check the shape and not the content: a malformed asset id, month 13, the price
  // "x" and an empty currency all pass, so code that uses the inputs still has to validate them.
  // Quantities have to be strings, and the number 2 is refused. When several fields are missing,
  // the first in field order is named. Keys in camelCase count as unknown, which makes the real
  // field missing. An optional input takes null and otherwise gives the errors of the record
  // inside it.
  const Case cases[] = {
      {value_outcome<UpsertSnapshotInput>,
       R"({"asset_id":"not a uuid","snapshot_date":"2024-13-01","quantity":"2","unit_price":"x","currency":"","exchange_rate":"1"})",
       "ok"},
      {value_outcome<UpsertSnapshotInput>,
       R"({"asset_id":"a","snapshot_date":"d","quantity":2,"unit_price":"1","currency":"USD","exchange_rate":"1"})",
       "field `quantity`: invalid type: integer `2`, expected a string"},
      {value_outcome<UpsertSnapshotInput>,
       R"({"asset_id":"a","snapshot_date":"d","quantity":"1","unit_price":"1","currency":"USD"})",
       "missing field `exchange_rate`"},
      {value_outcome<UpsertSnapshotInput>, R"({"asset_id":"a","snapshot_date":"d","unit_price":"1"})",
       "missing field `quantity`"},
      {value_outcome<UpsertSnapshotInput>,
       R"({"assetId":"a","snapshotDate":"d","quantity":"1","unit_price":"1","currency":"USD","exchange_rate":"1"})",
       "missing field `asset_id`"},
      {value_outcome<TransactionInput>, R"({"date":"d","transaction_type":"Transfer","entries":[]})", "ok"},
      {value_outcome<TransactionInput>, R"({"date":"d","transaction_type":"t"})", "missing field `entries`"},
      {value_outcome<TransactionInput>, R"({"entries":[]})", "missing field `date`"},
      {value_outcome<TransactionInput>, R"({"date":"d","transaction_type":"t","entries":{}})",
       "field `entries`: invalid type: map, expected a sequence"},
      {value_outcome<TransactionInput>,
       R"({"date":"d","transaction_type":"t","entries":[{"asset_id":"a","delta_amount":"1","currency":"USD","direction":"Source"},{"asset_id":"a"}]})",
       "missing field `delta_amount`"},
      {value_outcome<TransactionEntryInput>, R"(["a","1","USD","source"])", "ok"},
      {value_outcome<TransactionEntryInput>, R"(["a","1","USD"])",
       "invalid length 3, expected struct TransactionEntryInput with 4 elements"},
      {value_outcome<std::optional<TransactionInput>>, "null", "ok"},
      {value_outcome<std::optional<TransactionInput>>, R"("transfer")",
       "invalid type: string \"transfer\", expected struct TransactionInput"},
  };
  run(cases);
}

TEST(RecordReader, LifeEvents) {
  // A stored LifeEvent parses its date, so February 30 fails; CreateLifeEventParams takes it as
  // text and lets it pass. In an update no field is required, and unknown keys such as "id" or
  // "eventDate" are skipped, so a misspelt key is silently ignored. The array form is stricter
  // than the object form: optional fields need their place even when null, hence three elements.
  const Case cases[] = {
      {text_outcome<LifeEvent>,
       R"({"id":)" ID R"(,"event_date":"2024-01-01","title":"t","created_at":"2024-01-01T00:00:00Z"})",
       "missing field `updated_at`"},
      {text_outcome<LifeEvent>, R"({"event_date":"2024-02-30"})",
       "field `event_date`: input is out of range in string \"2024-02-30\""},
      {value_outcome<CreateLifeEventParams>, "{}", "missing field `event_date`"},
      {value_outcome<CreateLifeEventParams>, R"({"event_date":"2024-02-30","title":"t","description":null})",
       "ok"},
      {value_outcome<CreateLifeEventParams>, R"({"event_date":null,"title":"t"})",
       "field `event_date`: invalid type: null, expected a string"},
      {value_outcome<CreateLifeEventParams>, R"(["2024-01-01","t"])",
       "invalid length 2, expected struct CreateLifeEventParams with 3 elements"},
      {value_outcome<CreateLifeEventParams>, R"(["2024-01-01","t",null])", "ok"},
      {value_outcome<UpdateLifeEventParams>, R"({"id":"ignored","eventDate":"x"})", "ok"},
      {value_outcome<UpdateLifeEventParams>, "[null,null]",
       "invalid length 2, expected struct UpdateLifeEventParams with 3 elements"},
  };
  run(cases);

  EXPECT_FALSE(json::from_text<LifeEvent>(R"({"created_at":"2024-01-01 08:00:00"})"));
  // An empty object reads as the default parameters, with no field set.
  const auto update = json::from_value<UpdateLifeEventParams>(nlohmann::json::parse("{}"));
  ASSERT_TRUE(update);
  EXPECT_EQ(*update, UpdateLifeEventParams{});
}

// The five lists that a backup must contain, without a leading comma, ready to follow the version
// and timestamp.
#define LISTS R"("institutions":[],"categories":[],"assets":[],"snapshots":[],"life_events":[])"

TEST(RecordReader, BackupDocument) {
  // With both timestamp and assets missing, timestamp is named because it comes first in field
  // order. The base currency can be absent from an object but needs its null in an array, where
  // seven elements are one too few. An unknown list such as exchange_rates is skipped. A record
  // that lacks a field inside a list gives that field's message without the name of the list.
  const Case cases[] = {
      {text_outcome<BackupData>,
       R"({"version":"1.0","timestamp":"t","institutions":[],"categories":[],"assets":[],"snapshots":[]})",
       "missing field `life_events`"},
      {text_outcome<BackupData>,
       R"({"version":"1.0","institutions":[],"categories":[],"snapshots":[],"life_events":[]})",
       "missing field `timestamp`"},
      {text_outcome<BackupData>, R"({"version":1.0})",
       "field `version`: invalid type: floating point `1.0`, expected a string"},
      {text_outcome<BackupData>, R"({"snapshots":null})",
       "field `snapshots`: invalid type: null, expected a sequence"},
      {text_outcome<BackupData>, R"({"assets":[],"assets":[]})", "duplicate field `assets`"},
      {text_outcome<BackupData>, R"({"version":"1.0","timestamp":"t",)" LISTS R"(} {})",
       "trailing characters"},
      {text_outcome<BackupData>,
       R"({"version":"1.0","timestamp":"t",)" LISTS R"(,"exchange_rates":[{"rate":"7.1"}]})", "ok"},
      {text_outcome<BackupData>, R"(["1.0","t",null,[],[],[],[],[]])", "ok"},
      {text_outcome<BackupData>, R"(["1.0","t",null,[],[],[],[]])",
       "invalid length 7, expected struct BackupData with 8 elements"},
      {text_outcome<BackupData>, R"("backup")",
       "invalid type: string \"backup\", expected struct BackupData"},
      {text_outcome<BackupData>, R"({"institutions":[{"id":)" ID R"(}]})", "missing field `name`"},
  };
  run(cases);
}

TEST(RecordReader, Settings) {
  // Each setting may be absent, so {} is valid, but a webdav object that is present needs both url
  // and username. A wrong type or length inside webdav carries the outer field's name, while a
  // missing field does not. Neither 1 nor "true" stands in for a boolean. A key first given as
  // null counts as seen, so a second app_lock_password is a duplicate.
  const Case cases[] = {
      {text_outcome<AppSettings>, "{}", "ok"},
      {text_outcome<AppSettings>, R"({"webdav":null,"biometrics_enabled":false})", "ok"},
      {text_outcome<AppSettings>, R"({"webdav":{"username":"u"}})", "missing field `url`"},
      {text_outcome<AppSettings>, R"({"webdav":{"url":"u"}})", "missing field `username`"},
      {text_outcome<AppSettings>, R"({"webdav":5})",
       "field `webdav`: invalid type: integer `5`, expected struct WebDavSettings"},
      {text_outcome<AppSettings>, R"({"webdav":["u","n"]})",
       "field `webdav`: invalid length 2, expected struct WebDavSettings with 3 elements"},
      {value_outcome<AppSettings>, R"({"biometrics_enabled":1})",
       "field `biometrics_enabled`: invalid type: integer `1`, expected a boolean"},
      {value_outcome<AppSettings>, R"({"biometrics_enabled":"true"})",
       "field `biometrics_enabled`: invalid type: string \"true\", expected a boolean"},
      {text_outcome<AppSettings>, R"({"app_lock_password":null,"app_lock_password":"x"})",
       "duplicate field `app_lock_password`"},
      {value_outcome<AppSettings>, R"([null,null,null,null])", "ok"},
      {value_outcome<AppSettings>, R"([null,null,null])",
       "invalid length 3, expected struct AppSettings with 4 elements"},
  };
  run(cases);
}

TEST(RecordReader, ServiceReplies) {
  // Replies may carry extra keys, such as notes, that the reader skips. Of the exchange rate reply
  // only result is required: an array holding just that is enough, and an empty one fails. The
  // other two differ on null, which error-type accepts and rates refuses. Each rate has to be a
  // JSON number, and the string "1" is an error.
  const Case cases[] = {
      {text_outcome<LatestVersionInfo>, R"({"version":"0.7.0","url":"https://x","notes":{"a":1}})", "ok"},
      {text_outcome<LatestVersionInfo>, R"({"version":"0.7.0"})", "missing field `url`"},
      {text_outcome<LatestVersionInfo>, "{}", "missing field `version`"},
      {text_outcome<LatestVersionInfo>, R"({"version":7})",
       "field `version`: invalid type: integer `7`, expected a string"},
      {text_outcome<LatestVersionInfo>, R"(["0.7.0"])",
       "invalid length 1, expected struct LatestVersionInfo with 2 elements"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"result":"error","error-type":"unsupported-code"})",
       "ok"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"result":"success","rates":null})",
       "field `rates`: invalid type: null, expected a map"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"result":"success","rates":{"USD":"1"}})",
       "field `rates`: invalid type: string \"1\", expected f64"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"rates":{}})", "missing field `result`"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"result":"x","error-type":null})", "ok"},
      {text_outcome<OpenExchangeRatesResponse>, R"(["success"])", "ok"},
      {text_outcome<OpenExchangeRatesResponse>, R"([])",
       "invalid length 0, expected struct OpenExchangeRatesResponse with 3 elements"},
      {text_outcome<OpenExchangeRatesResponse>, R"({"result":"success"} 1)", "trailing characters"},
  };
  run(cases);

  // Inside the rates map a repeated key is no error and the last value wins, so EUR is 0.92,
  // whereas a repeated record field fails. Currency codes keep their case, which makes USD and usd
  // two entries. Integers and exponents are read as doubles: 1.5e2 is 150.
  const auto reply = json::from_text<OpenExchangeRatesResponse>(
      R"({"result":"success","rates":{"USD":1,"EUR":0.9,"usd":1.0,"JPY":1.5e2,"EUR":0.92},"time_last_update_unix":1})");
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->rates, (RateMap{{"EUR", 0.92}, {"JPY", 150.0}, {"USD", 1.0}, {"usd", 1.0}}));
  EXPECT_EQ(reply->error_type, std::nullopt);

  const auto manifest =
      json::from_text<LatestVersionInfo>(R"({"url":"https://x","version":"0.7.0","extra":1})");
  ASSERT_TRUE(manifest);
  // The keys are written in the record's own order, version first, whatever the order of the
  // input, and the unknown "extra" is gone.
  EXPECT_EQ(json::to_text(*manifest), R"({"version":"0.7.0","url":"https://x"})");
}

}  // namespace
}  // namespace zantel_lib::model
