// The JSON forms of UUIDs, dates, UTC date-times and exact decimals, in both readers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/json/record.h"

namespace zantel_lib::platform::json {
namespace {

// Reads the text and writes the value back, or gives the error's message, so one expected string
// covers success and failure alike.
template <class T>
std::string text_result(std::string_view text) {
  auto v = from_text<T>(text);
  return v ? to_text(*v) : v.error().message();
}
// Parses to a JSON value first, so the place in the text is gone and errors carry no line or
// column. The parse throws on malformed JSON, so each input must be valid JSON.
template <class T>
std::string value_result(std::string_view text) {
  auto v = from_value<T>(nlohmann::json::parse(text));
  return v ? to_text(*v) : v.error().message();
}

// Both expectations are needed because the two readers' errors differ in the position at the end;
// successful results are the same.
struct CodecCase {
  const char* input;
  std::string text;   // from JSON text
  std::string value;  // from a parsed value
};

// The array's size is deduced, but T appears in no parameter and must be named by the caller.
template <class T, std::size_t N>
void check_codec(const CodecCase (&cases)[N]) {
  for (const auto& c : cases) {
    EXPECT_EQ(text_result<T>(c.input), c.text) << c.input;
    EXPECT_EQ(value_result<T>(c.input), c.value) << c.input;
  }
}

TEST(PlatformCodecs, Uuid) {
  const std::string id = R"("67e55044-10b1-426f-9247-bb680e5fe0c8")";
  // Upper case, no hyphens, braces and the urn prefix all come back in this one lower-case,
  // hyphenated form. The column of an error counts the quotes: "1234" ends at column 6.
  const CodecCase cases[] = {
      {R"("67E55044-10B1-426F-9247-BB680E5FE0C8")", id, id},
      {R"("67e5504410b1426f9247bb680e5fe0c8")", id, id},
      {R"("{67e55044-10b1-426f-9247-bb680e5fe0c8}")", id, id},
      {R"("urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8")", id, id},
      {R"("00000000-0000-0000-0000-000000000000")", R"("00000000-0000-0000-0000-000000000000")",
       R"("00000000-0000-0000-0000-000000000000")"},
      {"5", "invalid type: integer `5`, expected a formatted UUID string at line 1 column 1",
       "invalid type: integer `5`, expected a formatted UUID string"},
      {R"("1234")",
       "UUID parsing failed: invalid length: expected length 32 for simple format, found 4 in string "
       "\"1234\" "
       "at line 1 column 6",
       "UUID parsing failed: invalid length: expected length 32 for simple format, found 4 in string "
       "\"1234\""},
  };
  check_codec<uuid::Uuid>(cases);
}

TEST(PlatformCodecs, Date) {
  // One-digit months and days are read and come back padded. A day that does not exist is an error
  // and does not roll over into March.
  const CodecCase cases[] = {
      {R"("2024-2-5")", R"("2024-02-05")", R"("2024-02-05")"},
      {R"("2024-02-30")", "input is out of range in string \"2024-02-30\" at line 1 column 12",
       "input is out of range in string \"2024-02-30\""},
      {R"("2024-02-05x")", "trailing input in string \"2024-02-05x\" at line 1 column 13",
       "trailing input in string \"2024-02-05x\""},
      {"null", "invalid type: null, expected a formatted date string at line 1 column 4",
       "invalid type: null, expected a formatted date string"},
  };
  check_codec<time::Date>(cases);
}

TEST(PlatformCodecs, UtcDateTime) {
  // The offset is applied and then dropped: 10:30 at +02:00 is 08:30 in UTC. A space for the T and
  // a small z are read too, and fractions keep three or six digits as given.
  const CodecCase cases[] = {
      {R"("2024-05-01T10:30:00+02:00")", R"("2024-05-01T08:30:00Z")", R"("2024-05-01T08:30:00Z")"},
      {R"("2024-05-01 08:30:00.250Z")", R"("2024-05-01T08:30:00.250Z")", R"("2024-05-01T08:30:00.250Z")"},
      {R"("2024-05-01T08:30:00.000001z")", R"("2024-05-01T08:30:00.000001Z")",
       R"("2024-05-01T08:30:00.000001Z")"},
      {"1",
       "invalid type: integer `1`, expected an RFC 3339 formatted date and time string at line 1 column 1",
       "invalid type: integer `1`, expected an RFC 3339 formatted date and time string"},
  };
  check_codec<time::Timestamp>(cases);
  // No offset: the date library's fault, whatever its words.
  auto v = from_text<time::Timestamp>(R"("2024-05-01 08:30:00")");
  ASSERT_FALSE(v);
  // Only the position is checked: 19 characters and two quotes end at column 21.
  EXPECT_TRUE(v.error().message().ends_with(" at line 1 column 21")) << v.error().message();
}

TEST(PlatformCodecs, ExactDecimal) {
  const std::string expected = "a Decimal type representing a fixed-point number";
  // Strings and bare numbers are both read, but the result is always written as a string. The
  // trailing zero of 12.340 survives and exponents are written out, so 1.5e3 gives 1500. The
  // integer 18446744073709551615 is the largest of 64 bits and comes back digit for digit, which a
  // double could not do. 1e30 is a valid JSON number but is refused as a value.
  const CodecCase cases[] = {
      {R"("12.340")", R"("12.340")", R"("12.340")"},
      {"12.34", R"("12.34")", R"("12.34")"},
      {"0.1", R"("0.1")", R"("0.1")"},
      {R"("1.5e3")", R"("1500")", R"("1500")"},
      {R"("-2E-4")", R"("-0.0002")", R"("-0.0002")"},
      {"3", R"("3")", R"("3")"},
      {"-5", R"("-5")", R"("-5")"},
      {"18446744073709551615", R"("18446744073709551615")", R"("18446744073709551615")"},
      {"1e3", R"("1000")", R"("1000")"},
      {R"("abc")", "invalid value: string \"abc\", expected " + expected + " at line 1 column 5",
       "invalid value: string \"abc\", expected " + expected},
      {"1e30", "invalid value: floating point `1e30`, expected " + expected + " at line 1 column 4",
       "invalid value: floating point `1e30`, expected " + expected},
      {"null", "invalid type: null, expected " + expected + " at line 1 column 4",
       "invalid type: null, expected " + expected},
      {"true", "invalid type: boolean `true`, expected " + expected + " at line 1 column 4",
       "invalid type: boolean `true`, expected " + expected},
      {"[]", "invalid type: sequence, expected " + expected + " at line 1 column 0",
       "invalid type: sequence, expected " + expected},
  };
  check_codec<Decimal>(cases);
}

}  // namespace
}  // namespace zantel_lib::platform::json
