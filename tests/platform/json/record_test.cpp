/*
 * Pins down how records, enumerations, maps, pairs and optionals are read from JSON and written
 * back. A table input usually takes two routes, from_text on the raw bytes and from_value on a
 * tree parsed by nlohmann::json, and either result is flattened to one string, the rewritten JSON
 * or the error message, for comparison. A row gives the outcome of the text route and, where the
 * value route differs by more than a lost position, that one too. The later tests turn to the
 * writing side with to_text, to_pretty, to_value and a Writer driven by hand.
 */
#include "platform/json/record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/fixture.h"

namespace zantel_lib::platform::json {
namespace {

using fixture::Account;
using fixture::Card;
using fixture::Level;
using fixture::Owner;
using fixture::Row;
using fixture::Side;

// The written form of what was read, or the reader's error.
template <class T>
std::string from_text_result(std::string_view text) {
  // Success and failure share one string, so an unexpected error shows its message in the failed
  // comparison instead of dereferencing an empty result.
  auto v = from_text<T>(text);
  return v ? to_text(*v) : v.error().message();
}
template <class T>
std::string from_value_result(std::string_view text) {
  // nlohmann::json::parse throws on malformed text, so only well-formed JSON may come through
  // here; syntax faults have to be checked with from_text_result.
  auto v = from_value<T>(nlohmann::json::parse(text));
  return v ? to_text(*v) : v.error().message();
}

// Because an empty value means "derive it from text", a row cannot expect an empty string from the
// value route.
struct Case {
  std::string input;
  std::string text;   // result read from JSON text
  std::string value;  // result read from the parsed value; empty: the same without position suffix
};

// Cuts at the last marker, so the same words quoted earlier in a message survive. Written JSON
// without the marker comes back unchanged, which lets check_both apply this to successes as well
// as errors.
std::string without_position(const std::string& s) {
  const auto at = s.rfind(" at line ");
  return at == std::string::npos ? s : s.substr(0, at);
}

// Taking the table as an array reference lets N be deduced, so rows can be added without a count.
// T must be named by the caller.
template <class T, std::size_t N>
void check_both(const Case (&cases)[N]) {
  for (const auto& c : cases) {
    EXPECT_EQ(from_text_result<T>(c.input), c.text) << c.input;
    EXPECT_EQ(from_value_result<T>(c.input), c.value.empty() ? without_position(c.text) : c.value) << c.input;
  }
}

// The smallest object that reads as an Account: icon, amount and visible are left out, and the
// written form shows what fills them, null, 0.0 and true.
const std::string kAccount = R"({"sort_order":1,"name":"a","level":"high","tags":[]})";
const std::string kAccountWritten =
    R"({"sort_order":1,"name":"a","level":"high","icon":null,"tags":[],"amount":0.0,"visible":true})";

TEST(Record, ObjectFormTakesKeysInAnyOrderSkipsUnknownOnesAndWritesDeclaredOrder) {
  // The second row mixes several rules: fluid is an alias, so it is written back as very_high;
  // amount 2 becomes 2.0; and Name differs from name by case, so its number is skipped as an
  // unknown member instead of failing as a string. The last row repeats an unknown key, which is
  // no duplicate error since only declared fields are tracked.
  const Case cases[] = {
      {kAccount, kAccountWritten, ""},
      {R"({"tags":["x"],"extra":{"k":[1,2,{"z":null}]},"name":"n","level":"fluid","sort_order":-3,"icon":"i",)"
       R"("amount":2,"visible":false,"Name":5})",
       R"({"sort_order":-3,"name":"n","level":"very_high","icon":"i","tags":["x"],"amount":2.0,"visible":false})",
       ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[],"icon":null})", kAccountWritten, ""},
      {R"({"x":1,"x":[],"sort_order":1,"name":"a","level":"high","tags":[]})", kAccountWritten, ""},
  };
  check_both<Account>(cases);
}

// Keys are met in declared order without a scan; one that only starts or ends like the next field, or
// that names it with escapes, is still told apart or matched by its decoded text.
TEST(Record, KeysAreMatchedByTheirWholeDecodedText) {
  // In the third row the escaped key decodes to name and so counts as a repeat. Column 39 is the
  // colon after it: the text up to the first comma takes 16 columns, the first name member 11 and
  // the escaped key 11, making 38, so the error is raised once the colon is consumed but before
  // the value is read.
  const Case cases[] = {
      {R"({"sort_order":1,"n\u0061me":"a","level":"high","tags":[]})", kAccountWritten, ""},
      {R"({"sort_orde":7,"sort_orders":7,"Sort_order":7,"sort_order":1,"name":"a","level":"high","tags":[]})",
       kAccountWritten, ""},
      {R"({"sort_order":1,"name":"a","n\u0061me":"b","level":"high","tags":[]})",
       "duplicate field `name` at line 1 column 39",
       R"({"sort_order":1,"name":"b","level":"high","icon":null,)"
       R"("tags":[],"amount":0.0,"visible":true})"},
  };
  check_both<Account>(cases);
}

TEST(Record, ReadErrorsComeInTheOrderOfTheMappingRules) {
  // A wrong scalar is reported at its last character, as with the string "1" ending at column 17,
  // while a wrong map or sequence is reported before its opening bracket: tags given {} stops at
  // column 49, and the brace is column 50. A missing field is reported at the closing brace. In
  // the row with two bad values the parsed tree yields level, name, sort_order, tags, so name
  // fails first there, whereas the text fails on sort_order.
  const Case cases[] = {
      // The first required field not met, in declared order; only that one.
      {R"({"name":"a"})", "missing field `sort_order` at line 1 column 12", ""},
      {"{}", "missing field `sort_order` at line 1 column 2", ""},
      {R"({"sort_order":1,"name":"a","level":"high"})", "missing field `tags` at line 1 column 42", ""},
      // A bad value ends the read before missing fields are looked at.
      {R"({"sort_order":"1"})",
       "field `sort_order`: invalid type: string \"1\", expected i32 at line 1 column 17", ""},
      {R"({"sort_order":null})", "field `sort_order`: invalid type: null, expected i32 at line 1 column 18",
       ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[],"amount":null})",
       "field `amount`: invalid type: null, expected f64 at line 1 column 65", ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[1]})",
       "field `tags`: invalid type: integer `1`, expected a string at line 1 column 51", ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":"x"})",
       "field `tags`: invalid type: string \"x\", expected a sequence at line 1 column 52", ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":{}})",
       "field `tags`: invalid type: map, expected a sequence at line 1 column 49", ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[],"visible":1})",
       "field `visible`: invalid type: integer `1`, expected a boolean at line 1 column 63", ""},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[],"icon":[]})",
       "field `icon`: invalid type: sequence, expected a string at line 1 column 59", ""},
      // Not a record at all.
      {"5", "invalid type: integer `5`, expected struct Account at line 1 column 1", ""},
      {R"("x")", "invalid type: string \"x\", expected struct Account at line 1 column 3", ""},
      {"null", "invalid type: null, expected struct Account at line 1 column 4", ""},
      {"true", "invalid type: boolean `true`, expected struct Account at line 1 column 4", ""},
      {"2.0", "invalid type: floating point `2.0`, expected struct Account at line 1 column 3", ""},
      // Keys in document order in text, in ascending byte order in a parsed value.
      {R"({"sort_order":"x","name":5,"level":"high","tags":[]})",
       "field `sort_order`: invalid type: string \"x\", expected i32 at line 1 column 17",
       "field `name`: invalid type: integer `5`, expected a string"},
      // A repeated key is an error only in text (a parsed value holds the later one).
      {R"({"sort_order":1,"sort_order":2,"name":"a","level":"high","tags":[]})",
       "duplicate field `sort_order` at line 1 column 29",
       R"({"sort_order":2,"name":"a","level":"high","icon":null,"tags":[],"amount":0.0,"visible":true})"},
      {R"({"sort_order":1,"name":"a","level":"high","tags":[],"icon":null,"icon":"x"})",
       "duplicate field `icon` at line 1 column 71",
       R"({"sort_order":1,"name":"a","level":"high","icon":"x","tags":[],"amount":0.0,"visible":true})"},
  };
  check_both<Account>(cases);
}

TEST(Record, WholeNumbersMustBeIntegersInRange) {
  // Left open after the last colon, so that any number text plus a closing brace completes the
  // object.
  const std::string head = R"({"name":"a","level":"high","tags":[],"sort_order":)";
  struct Number {
    const char* json;
    const char* error;  // empty when it reads
  };
  // The first four rows sit on and just past the limits of int32_t. 18446744073709551616 is 2 to
  // the 64th, too big for any 64-bit integer, so it arrives as a floating point number and the
  // message turns from invalid value to invalid type. A number spelled as a float is refused even
  // when whole, and -0 counts as a float too.
  const Number numbers[] = {
      {"2147483647", ""},
      {"-2147483648", ""},
      {"2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected i32"},
      {"1.0", "invalid type: floating point `1.0`, expected i32"},
      {"1.5", "invalid type: floating point `1.5`, expected i32"},
      {"1e2", "invalid type: floating point `100.0`, expected i32"},
      {"-0", "invalid type: floating point `-0.0`, expected i32"},
      {"\"1\"", "invalid type: string \"1\", expected i32"},
  };
  for (const auto& n : numbers) {
    auto v = from_text<Account>(head + n.json + "}");
    if (*n.error == '\0') {
      ASSERT_TRUE(v) << n.json << ": " << v.error().message();
      // Comparing as text works because the accepted rows are written exactly as std::to_string
      // prints them.
      EXPECT_EQ(std::to_string(v->sort_order), n.json);
    } else {
      ASSERT_FALSE(v) << n.json;
      EXPECT_EQ(without_position(v.error().message()), "field `sort_order`: " + std::string(n.error));
    }
  }
}

TEST(Record, ArrayFormMayStopOnlyBeforeDefaultedFields) {
  // Elements are matched by position, so an absent icon still needs a null in its place. Five
  // elements suffice, as amount and visible have defaults; four stop before tags, which has none,
  // and give invalid length 4. An eighth element is reported at its own column in text, but by the
  // total length in a parsed value.
  const Case cases[] = {
      {R"([1,"a","high",null,[]])", kAccountWritten, ""},
      {R"([1,"a","high","i",[],2.5])",
       R"({"sort_order":1,"name":"a","level":"high","icon":"i","tags":[],"amount":2.5,"visible":true})", ""},
      {R"([1,"a","low",null])",
       "invalid length 4, expected struct Account with 7 elements at line 1 column 18", ""},
      {"[]", "invalid length 0, expected struct Account with 7 elements at line 1 column 2", ""},
      {R"([1,"a","low"])", "invalid length 3, expected struct Account with 7 elements at line 1 column 13",
       ""},
      {R"([1,"a","low",null,[],2.5,false,9])", "trailing characters at line 1 column 32",
       "invalid length 8, expected fewer elements in array"},
      {R"([1,"a","low",null,[],2.5,false,])", "trailing comma at line 1 column 32", "-"},
      {R"([1,5])", "field `name`: invalid type: integer `5`, expected a string at line 1 column 4", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_text_result<Account>(c.input), c.text) << c.input;
    // The row with the trailing comma would make the nlohmann parser throw, so it is tried as text
    // alone.
    if (c.value == "-") continue;  // not JSON a parsed value could hold
    EXPECT_EQ(from_value_result<Account>(c.input), c.value.empty() ? without_position(c.text) : c.value)
        << c.input;
  }
}

TEST(Record, EnumerationsTakeTheirTextsAliasesAndTheOneMemberForm) {
  // Aliases are accepted on reading and listed in the error, but the main text is what gets
  // written: fluid becomes very_high and fixed becomes low. Matching is exact in case and spaces.
  // The object form needs exactly one member with a null value; with two, the text reader stops
  // after the first null, at column 12, while the value route sees the whole map and complains
  // about its size.
  const Case cases[] = {
      {R"("fluid")", R"("very_high")", ""},
      {R"("very_high")", R"("very_high")", ""},
      {R"("fixed")", R"("low")", ""},
      {R"({"high":null})", R"("high")", ""},
      {R"({ "fixed" : null })", R"("low")", ""},
      {R"("Fixed")",
       "unknown variant `Fixed`, expected one of `fluid`, `very_high`, `high`, `fixed`, `low` at line 1 "
       "column 7",
       ""},
      {R"(" low")",
       "unknown variant ` low`, expected one of `fluid`, `very_high`, `high`, `fixed`, `low` at line 1 "
       "column 6",
       ""},
      {R"({"nope":null})",
       "unknown variant `nope`, expected one of `fluid`, `very_high`, `high`, `fixed`, `low` at line 1 "
       "column 7",
       ""},
      {R"({"high":1})", "invalid type: integer `1`, expected unit at line 1 column 9", ""},
      {R"({"high":"x"})", "invalid type: string \"x\", expected unit at line 1 column 11", ""},
      {"1", "expected value at line 1 column 1", "invalid type: integer `1`, expected string or map"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {"[]", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
      {"{}", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
      {R"({"high":null,"low":null})", "expected value at line 1 column 12",
       "invalid value: map, expected map with a single key"},
  };
  check_both<Level>(cases);
  // With just two accepted texts the message joins them with "or" instead of using the "one of"
  // list.
  const Case two[] = {
      {R"("debt")", "unknown variant `debt`, expected `asset` or `liability` at line 1 column 6", ""},
  };
  check_both<Side>(two);
  // These two inputs are malformed JSON, so they are read as text only.
  EXPECT_EQ(from_text_result<Level>(R"({"high"})"), "expected `:` at line 1 column 8");
  EXPECT_EQ(from_text_result<Level>(R"({"high":null)"), "EOF while parsing an object at line 1 column 12");
  EXPECT_EQ(enum_text(Level::VeryHigh), "very_high");
  EXPECT_EQ(enum_from_text<Level>("fixed"), Level::Low);
  EXPECT_EQ(enum_from_text<Level>("Low"), std::nullopt);
}

TEST(Record, NestedOptionalRecordsAndTheirErrors) {
  // An absent account and a null one both read as empty and are written as null. A wrong type in
  // place of the account is prefixed with its field name, but a field missing inside it is
  // reported bare, at the inner closing brace (column 32).
  const Case cases[] = {
      {R"({"id":"o","side":"asset"})", R"({"id":"o","account":null,"side":"asset"})", ""},
      {R"({"id":"o","account":null,"side":"liability"})", R"({"id":"o","account":null,"side":"liability"})",
       ""},
      {R"({"id":"o","account":)" + kAccount + R"(,"side":"asset"})",
       R"({"id":"o","account":)" + kAccountWritten + R"(,"side":"asset"})", ""},
      {R"({"id":"o","account":{"name":"a"},"side":"asset"})",
       "missing field `sort_order` at line 1 column 32", ""},
      {R"({"id":"o","account":7})",
       "field `account`: invalid type: integer `7`, expected struct Account at line 1 column 21", ""},
  };
  check_both<Owner>(cases);
}

TEST(Record, UnknownMembersAreSkippedWithinTheNestingLimit) {
  // The outer object is the first level and its text before the brackets takes 29 columns, so
  // column 156 is the 127th bracket, the 128th open container. Skipping an unknown member
  // therefore counts depth just as reading does.
  std::string deep = R"({"id":"o","side":"asset","x":)" + std::string(300, '[') + std::string(300, ']') + "}";
  EXPECT_EQ(from_text_result<Owner>(deep), "recursion limit exceeded at line 1 column 156");
}

TEST(Record, AbsentValuesAreWrittenAsNullOrLeftOut) {
  // Whether an absent member vanishes or becomes null is settled field by field: Row drops value
  // and note, while Card drops icon but keeps memo as null. Infinity is a present value that JSON
  // cannot express, so it is written as null and not dropped. A bare optional has no member to
  // leave out and gives null.
  EXPECT_EQ(to_text(Row{"r", std::nullopt, std::nullopt}), R"({"id":"r"})");
  EXPECT_EQ(to_text(Row{"r", std::nullopt, "n"}), R"({"id":"r","note":"n"})");
  EXPECT_EQ(to_text(Row{"r", std::numeric_limits<double>::infinity(), std::nullopt}),
            R"({"id":"r","value":null})");
  EXPECT_EQ(to_text(Card{"c", std::nullopt, std::nullopt}), R"({"name":"c","memo":null})");
  EXPECT_EQ(to_text(Card{"c", "i", "m"}), R"({"name":"c","icon":"i","memo":"m"})");
  EXPECT_EQ(to_text(std::optional<Row>()), "null");
}

TEST(Record, GenericValueListsKeysInAscendingByteOrder) {
  const nlohmann::json v = to_value(Account{7, "n", Level::Low, std::nullopt, {"t"}, 1.5, false});
  EXPECT_EQ(
      write_value(v),
      R"({"amount":1.5,"icon":null,"level":"low","name":"n","sort_order":7,"tags":["t"],"visible":false})");
  // Number kinds must survive the conversion: a float stored as an integer would lose its decimal
  // point when written, as 2.0 does not below.
  EXPECT_TRUE(v["sort_order"].is_number_integer());
  EXPECT_TRUE(v["amount"].is_number_float());
  EXPECT_EQ(write_value(to_value(Row{"r", 2.0, std::nullopt})), R"({"id":"r","value":2.0})");
}

TEST(Record, PrettyFormIndentsNestedRecords) {
  const Owner owner{"o", Account{1, "a", Level::High, std::nullopt, {"x", "y"}, 0, true}, Side::Asset};
  EXPECT_EQ(to_pretty(owner),
            "{\n"
            "  \"id\": \"o\",\n"
            "  \"account\": {\n"
            "    \"sort_order\": 1,\n"
            "    \"name\": \"a\",\n"
            "    \"level\": \"high\",\n"
            "    \"icon\": null,\n"
            "    \"tags\": [\n"
            "      \"x\",\n"
            "      \"y\"\n"
            "    ],\n"
            "    \"amount\": 0.0,\n"
            "    \"visible\": true\n"
            "  },\n"
            "  \"side\": \"asset\"\n"
            "}");
  // Reading the indented text back must give an equal record, so the added whitespace carries no
  // meaning.
  EXPECT_EQ(from_text<Owner>(to_pretty(owner)), owner);
}

TEST(Record, MembersCanBeWrittenInsideAnotherObject) {
  // write_members emits members without braces, so the caller has to open and close the object.
  // The comma before extra comes from the Writer, which carries on from the last member actually
  // written, here value, since note is empty.
  Writer w;
  w.begin_object();
  Codec<Row>::write_members(w, Row{"r", 1.0, std::nullopt});
  w.key("extra");
  w.boolean(true);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"id":"r","value":1.0,"extra":true})");
}

TEST(Codecs, MapsPairsAndGenericMembers) {
  using Rates = std::map<std::string, double>;
  // Unlike record fields, a repeated map key is no error: the later 2e0 replaces 1. Output follows
  // the order of std::map, so EUR comes before USD.
  EXPECT_EQ(from_text_result<Rates>(R"({"USD":1,"EUR":0.5,"USD":2e0})"), R"({"EUR":0.5,"USD":2.0})");
  EXPECT_EQ(from_text_result<Rates>(R"({"USD":"1"})"),
            "invalid type: string \"1\", expected f64 at line 1 column 10");
  EXPECT_EQ(from_value_result<Rates>("[]"), "invalid type: sequence, expected a map");
  using Pair = std::pair<std::string, int32_t>;
  // A pair is a JSON array of exactly two elements. One too few or one too many is a length error,
  // worded differently for the two cases.
  EXPECT_EQ(from_text_result<Pair>(R"(["a",1])"), R"(["a",1])");
  EXPECT_EQ(from_text_result<Pair>(R"(["a"])"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 5");
  EXPECT_EQ(from_value_result<Pair>(R"(["a",1,2])"), "invalid length 3, expected fewer elements in array");
  // Array order is kept while object keys come out sorted, at inner levels too.
  EXPECT_EQ(from_text_result<nlohmann::json>(R"({"b":[1,2.5,"x"],"a":null})"),
            R"({"a":null,"b":[1,2.5,"x"]})");
  EXPECT_EQ(from_value_result<nlohmann::json>(R"({"b":{"d":1,"c":2}})"), R"({"b":{"c":2,"d":1}})");
  EXPECT_EQ(from_text_result<std::optional<double>>("null"), "null");
  // std::vector<bool> hands out proxy objects instead of references to bool, so the codec must
  // cope with elements that are not plain bools.
  EXPECT_EQ(from_text_result<std::vector<bool>>("[true,false]"), "[true,false]");
  // 65536 is one past the largest uint16_t. Both it and -1 are refused instead of wrapping, to 0
  // and 65535.
  EXPECT_EQ(from_value_result<uint16_t>("65536"), "invalid value: integer `65536`, expected u16");
  EXPECT_EQ(from_value_result<uint16_t>("-1"), "invalid value: integer `-1`, expected u16");
}

}  // namespace
}  // namespace zantel_lib::platform::json
