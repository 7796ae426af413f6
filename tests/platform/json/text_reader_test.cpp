/*
 * Checks the JSON text reader at two levels: whole reads through from_text, and readers driven
 * call by call through peek, begin_array, next_element, read_number and the like. Those calls
 * share one position in the text, so each must stop right after what it consumed, which finish or
 * a further read then confirms. Faults are compared together with their line and column, often
 * computed from the length of the input. Two tests also sample malloc's figures before and after a
 * single call to bound the memory it leaves held.
 */
#include "platform/json/text_reader.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/record.h"

namespace zantel_lib::platform::json {
namespace {

// Reads into the generic value, which accepts any JSON. The ok prefix keeps a successful read from
// being mistaken for an error message.
std::string error_of(std::string_view text) {
  auto v = from_text<nlohmann::json>(text);
  return v ? "ok: " + v->dump() : v.error().message();
}

// The bytes malloc has handed out, a large block (mapped apart from the heap) included.
long long held() {
  // The sum is only useful as a difference between two calls, so nothing unrelated should allocate
  // in between. It is made signed because memory may also be released between the samples.
  const auto info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

TEST(TextReader, SyntaxErrorsNameTheFaultAndWhereTheReaderStopped) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The column counts what has been consumed on the current line, so running out of input reports
  // its full length, 0 for empty text, while an unexpected character reports its own place. A
  // consumed newline starts the next line at column 0, as the raw newline inside a string shows.
  // For the number with 400 zeros, the bracket, the 1, the zeros, the point and the 5 add up to
  // column 404. Too large a number is an error, but one too small becomes zero with its sign kept.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({,"a":1})", "key must be a string at line 1 column 2"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a":})", "expected value at line 1 column 6"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("a\x")", "invalid escape at line 1 column 4"},
      {R"("a\)", "EOF while parsing a string at line 1 column 3"},
      {R"("\u12g4")", "invalid escape at line 1 column 6"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"[1" + std::string(400, '0') + ".5]", "number out of range at line 1 column 404"},
      {"-0." + std::string(400, '0') + "1", "ok: -0.0"},
      // Exponents past any integer width still decide between too large and too small.
      {"1e9223372036854775807", "number out of range at line 1 column 21"},
      {"-0.01e99999999999999999999", "number out of range at line 1 column 26"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulL", "expected ident at line 1 column 4"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[1] 2", "trailing characters at line 1 column 5"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{\n  \"a\": [1,\n  2,]\n}", "trailing comma at line 3 column 5"},
      {"\n\n   @", "expected value at line 3 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(TextReader, StringsAreCheckedAsUtf8AndEscapesDecoded) {
  struct Case {
    std::string text;
    std::string result;  // the decoded string, or the error
  };
  // A surrogate pair joins into one code point: d83d and de00 give 10000 + (3d shifted left by 10)
  // + 200 = 1f600 in hexadecimal, four bytes in UTF-8. A half without its partner is refused after
  // the escape that shows it, so d800 followed by 0041 fails at column 13. The raw byte rows cover
  // a stray byte, a cut-off sequence, an overlong form, an encoded surrogate and a value above
  // 10ffff; these are reported at the first byte of the bad sequence. The zero character needs an
  // explicit length, or the expected string would be empty.
  const Case cases[] = {
      {R"("a\"\\\/\b\f\n\r\t")", "a\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u4E2D")", "\xc3\xa9\xe4\xb8\xad"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\u0000")", std::string("\0", 1)},
      {"\"caf\xc3\xa9 \xf0\x9f\x98\x80\"", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {R"("\ud800")", "invalid unicode code point at line 1 column 7"},
      {R"("\ud800x")", "invalid unicode code point at line 1 column 7"},
      {R"("\ud800\u0041")", "invalid unicode code point at line 1 column 13"},
      {R"("\udc00\ud800")", "invalid unicode code point at line 1 column 7"},
      {"\"ab\xff\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xe4\xb8\"", "invalid unicode code point at line 1 column 2"},
  };
  for (const auto& c : cases) {
    auto v = from_text<std::string>(c.text);
    EXPECT_EQ(v ? *v : v.error().message(), c.result) << c.text;
  }
}

// Every kind of byte that ends a plain run of a string, at each place of a word the scan reads at once
// and in the bytes after the last whole word.
TEST(TextReader, APlainRunEndsAtTheFirstByteThatNeedsALook) {
  struct Stop {
    std::string written, decoded;
  };
  // Not each of these stops the run. 7f, the space and the neighbours of the quote and the
  // backslash (! and #, [ and ]) are plain and must pass, which catches a scan whose comparison is
  // off by one.
  const Stop stops[] = {
      {"", ""},         {"\\\"", "\""}, {"\\n", "\n"},     {"\\u00e9", "\xc3\xa9"}, {"\xc3\xa9", "\xc3\xa9"},
      {"\x7f", "\x7f"}, {" ", " "},     {"!#[]~", "!#[]~"}};
  // With eight-byte words, 40 head lengths put the stop at each offset of five successive words.
  for (std::size_t k = 0; k < 40; ++k) {
    const std::string head(k, 'a');
    for (const auto& stop : stops) {
      // With an empty tail the stop stands right before the closing quote, near the end of the
      // input; nine more bytes put at least another eight after it.
      for (const std::string tail : {"", "bbbbbbbbb"}) {
        const std::string text = "\"" + head + stop.written + tail + "\"";
        auto v = from_text<std::string>(text);
        EXPECT_EQ(v ? *v : v.error().message(), head + stop.decoded + tail) << text;
      }
    }
    // Column k + 2 is the opening quote, k plain bytes and the control byte itself. The unclosed
    // string below ends after the quote and k bytes, hence k + 1.
    const std::string control = "\"" + head + "\x1f" + "bbbbbbbbb\"";
    EXPECT_EQ(from_text<std::string>(control).error().message(),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                  std::to_string(k + 2))
        << k;
    EXPECT_EQ(from_text<std::string>("\"" + head).error().message(),
              "EOF while parsing a string at line 1 column " + std::to_string(k + 1))
        << k;
  }
}

// The key a caller expects is matched where it stands only when the text's key is that key whole;
// any other key, and every fault, is read as without the hint.
TEST(TextReader, AnExpectedKeyIsMatchedOnlyWhole) {
  struct Case {
    std::string text;
    std::string_view expected;
    std::string key;  // the key read, or the error
    bool in_place;    // given as the expected key's own view
  };
  // The hint must change how a key is returned, never which key is read. The rows differ from it
  // in length, in the first, a middle or the last byte, or in spelling: an escaped d decodes to
  // the same id but cannot be matched in place. An expected key longer than the remaining text
  // must not be compared past its end.
  const Case cases[] = {
      {R"({"id":1})", "id", "id", true},
      {R"({ "id" : 1})", "id", "id", true},
      {R"({"":1})", "", "", true},
      {R"({"idx":1})", "id", "idx", false},
      {R"({"i":1})", "id", "i", false},
      {R"({"i\u0064":1})", "id", "id", false},
      {R"({"note":1})", "nose", "note", false},
      {R"({"created_au":1})", "created_at", "created_au", false},
      {R"({"Snapshot_date":1})", "snapshot_date", "Snapshot_date", false},
      {R"({"current_markeT_value":1})", "current_market_value", "current_markeT_value", false},
      {R"({"current_market_value":1})", "current_market_value", "current_market_value", true},
      {R"({"id)", "id", "EOF while parsing a string at line 1 column 4", false},
      {R"({"id")", "id", "EOF while parsing an object at line 1 column 5", false},
      {R"({"id"1})", "id", "expected `:` at line 1 column 6", false},
      {R"({"a"})", "a_much_longer_key", "expected `:` at line 1 column 5", false},
      {"{\"i\x01\":1}", "id",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4", false},
  };
  for (const auto& c : cases) {
    TextReader r(c.text);
    ASSERT_TRUE(r.peek() && r.begin_object()) << c.text;
    auto key = r.next_key(c.expected);
    // next_key has three outcomes: an error, an empty optional at the end of the object, or a key.
    // Ruling out the second here is what allows the double dereference below.
    ASSERT_TRUE(!key || *key) << c.text;
    EXPECT_EQ(key ? std::string(**key) : key.error().message(), c.key) << c.text;
    // Comparing addresses, not characters, tells a match in place, which returns the caller's own
    // view, from an equal key taken from the text.
    EXPECT_EQ(key && (*key)->data() == c.expected.data(), c.in_place) << c.text;
  }
}

TEST(TextReader, SkippedValuesMustStillBeWellFormed) {
  // The fault lies in the second member of the object, past a nested one, so skipping has to walk
  // the whole value. Column 33 is the brace standing where the last letter of null should be.
  TextReader r(R"([{"a":[1,{"b":"\u00e9"}],"c":nul}])");
  ASSERT_TRUE(r.peek());
  ASSERT_TRUE(r.begin_array());
  ASSERT_TRUE(*r.next_element());
  auto skipped = r.skip_value();
  ASSERT_FALSE(skipped);
  EXPECT_EQ(skipped.error().message(), "expected ident at line 1 column 33");
  // An out-of-range number is well-formed: only reading its value fails, so the check refuses it
  // where read_number does; both walks refuse a malformed value alike.
  for (const std::string text : {"[1e400, 2]", "{\"a\":[{\"b\":-1e400}]}"}) {
    // Each walk consumes its reader, so the two need one apiece. finish shows that skipping ended
    // exactly at the end of the text.
    TextReader skipped_big(text), checked_big(text);
    ASSERT_TRUE(skipped_big.skip_value()) << text;
    EXPECT_TRUE(skipped_big.finish()) << text;
    auto checked_value = checked_big.check_value();
    ASSERT_FALSE(checked_value) << text;
    // find counts from 0 and columns from 1, so adding 4 lands on the last digit of the exponent:
    // in the first text e is at index 2 and the column is 6.
    EXPECT_EQ(checked_value.error().message(),
              "number out of range at line 1 column " + std::to_string(text.find("e400") + 4))
        << text;
  }
  TextReader checked(R"([{"a":[1,{"b":"\u00e9"}],"c":nul}])");
  auto refused = checked.check_value();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "expected ident at line 1 column 33");
}

// Checking a long member that is skipped (a whole document in a call's arguments) keeps no copy of it.
TEST(TextReader, ASkippedStringIsCheckedWithoutGatheringItsText) {
  std::string text = "[\"";
  // A round writes ten bytes that decode to five, so a gathered copy would hold about 500000
  // bytes, far above the 4096 allowed below.
  for (int i = 0; i < 100000; ++i) text += "ab\\\"\\u00e9";
  // Has to branch off before the closing quote is added to text, so that the bad escape lies
  // inside the string.
  const std::string bad = text + "\\x\"]";
  text += "\",1]";
  TextReader r(text);
  ASSERT_TRUE(r.peek());
  ASSERT_TRUE(r.begin_array());
  ASSERT_TRUE(*r.next_element());
  // Sampled after the array is opened, so what the reader set up before the skip is not counted.
  // The difference shows what is still held afterwards, such as a buffer kept for reuse, and not a
  // peak in between.
  const long long before = held();
  ASSERT_TRUE(r.skip_value());
  EXPECT_LT(held() - before, 4096);
  ASSERT_TRUE(*r.next_element());
  // Reading the 1 proves that the skip stopped right behind the closing quote, past all the
  // escaped ones.
  EXPECT_EQ(r.read_number()->u, 1u);
  // Its escapes are still checked.
  TextReader faulty(bad);
  ASSERT_TRUE(faulty.peek());
  ASSERT_TRUE(faulty.begin_array());
  ASSERT_TRUE(*faulty.next_element());
  auto skipped = faulty.skip_value();
  ASSERT_FALSE(skipped);
  // Two characters, the quote and the bracket, follow the x, so its column is the size less two.
  EXPECT_EQ(skipped.error().message(), "invalid escape at line 1 column " + std::to_string(bad.size() - 2));
}

// A long string with escapes (a whole document in a call's arguments) is gathered once into memory of
// its written size, not regrown as it is decoded.
TEST(TextReader, ALongStringWithEscapesIsGatheredIntoItsWrittenSize) {
  std::string text = "\"";
  // Each round is ten bytes written and eight decoded, so the text is 200002 bytes with its quotes
  // and the result 160000. A buffer doubled from a small power of two would end at 262144 and
  // break the bound below.
  for (int i = 0; i < 20000; ++i) text += R"({\"id\":1})";
  text += "\"";
  TextReader r(text);
  ASSERT_TRUE(r.peek());
  const long long before = held();
  auto read = r.read_string();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 20000u * 8);
  EXPECT_EQ(read->substr(0, 8), R"({"id":1})");
  // A page more for the mapping's rounding.
  EXPECT_LE(held() - before, static_cast<long long>(text.size()) + 4096);
}

TEST(TextReader, NestingIsCappedWithoutExhaustingTheStack) {
  // The 127 levels are the deepest that pass. One more fails as its bracket opens, before anything
  // inside is looked at, which is why a million brackets stop at the same column and the recursion
  // stays bounded whatever the input.
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(error_of(ok).substr(0, 4), "ok: ");
  EXPECT_EQ(error_of(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error_of(std::string(1000000, '[')), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  // Each opening takes five characters, so 127 of them fill 635 columns and the 128th brace is
  // column 636.
  for (int i = 0; i < 200; ++i) objects += R"({"a":)";
  EXPECT_EQ(error_of(objects), "recursion limit exceeded at line 1 column 636");
}

TEST(TextReader, NumbersAreClassifiedAsIntegerOrFloat) {
  struct Case {
    const char* text;
    Number::Type type;
    double value;
  };
  using T = Number::Type;
  // An integer without a sign is Unsigned up to 2 to the 64th less one, a negative one Signed down
  // to minus 2 to the 63rd, and past either limit it falls back to Float. -0 is Float because an
  // integer has no negative zero. An exponent alone does not decide the range: 0.1e309 is 1e308,
  // which still fits.
  const Case cases[] = {
      {"5", T::Unsigned, 5},
      {"0", T::Unsigned, 0},
      {"-5", T::Signed, -5},
      {"-0", T::Float, -0.0},
      {"18446744073709551615", T::Unsigned, 18446744073709551615.0},
      {"18446744073709551616", T::Float, 18446744073709551616.0},
      {"-9223372036854775808", T::Signed, -9223372036854775808.0},
      {"-9223372036854775809", T::Float, -9223372036854775809.0},
      {"1.0", T::Float, 1},
      {"1e2", T::Float, 100},
      {"-2.5E-3", T::Float, -0.0025},
      {"1e-400", T::Float, 0},
      {"10e-9223372036854775808", T::Float, 0},
      {"-1e-99999999999999999999", T::Float, -0.0},
      {"0.1e309", T::Float, 1e308},
  };
  for (const auto& c : cases) {
    TextReader r(c.text);
    ASSERT_EQ(*r.peek(), Kind::Number) << c.text;
    auto n = r.read_number();
    ASSERT_TRUE(n) << c.text << ": " << n.error().message();
    EXPECT_EQ(n->type, c.type) << c.text;
    EXPECT_EQ(n->as_double(), c.value) << c.text;
    // Zero and negative zero compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(n->as_double()), std::signbit(c.value)) << c.text;
    EXPECT_TRUE(r.finish()) << c.text;
  }
  // Through a double the largest unsigned value would round up to 2 to the 64th, so the integer
  // members are compared here instead. Two numbers in one text also show that read_number leaves
  // what follows untouched.
  TextReader exact("-9223372036854775808 18446744073709551615");
  EXPECT_EQ(exact.read_number()->i, INT64_MIN);
  ASSERT_TRUE(exact.peek());
  EXPECT_EQ(exact.read_number()->u, UINT64_MAX);
}

// Fractions are the double nearest their text, whichever way they are converted: the ones whose digits
// fit 53 bits with at most 22 after the point, read eight digits at a time, and the ones past each of
// those bounds or with an exponent.
TEST(TextReader, FractionsReadAsTheNearestDouble) {
  // 10 to the 22nd is the largest power of ten a double holds exactly, and digits up to 2 to the
  // 53rd (9007199254740992) are exact too, so a single division rounds once, to the nearest. Past
  // either bound that no longer holds. Other rows vary the digits after the point around blocks of
  // eight: 5.12345678 has eight, 5.123456789 nine, 5.1234567812345678 sixteen, and 7.1234567e3
  // meets its exponent after seven.
  for (const std::string text : {"0.1",
                                 "-0.0",
                                 "0.016669444907484583",
                                 "1.25",
                                 "-7498.75",
                                 "599.9000000000001",
                                 "9007199254740992.5",
                                 "9007199254740993.5",
                                 "900719925474099.3",
                                 "0.9007199254740993",
                                 "1.0000000000000000000001",
                                 "1.000000000000000000001",
                                 "12345678901234567.89",
                                 "0.0000000000000000000001",
                                 "3.141592653589793e0",
                                 "123456789012345678.9",
                                 "1234567890123456789.0",
                                 "98765432109876543210.5",
                                 "0.30000000000000004",
                                 "5.12345678",
                                 "5.123456789",
                                 "5.1234567812345678",
                                 "0.00000000000000000000001",
                                 "7.1234567e3",
                                 "7.12345678e3",
                                 "2.5E-3",
                                 "-3.0001234567890123"}) {
    double nearest = 0;
    // std::from_chars gives the correctly rounded value and serves as the reference.
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    // The bracket puts a byte after the number, so the conversion must stop at it and not at the
    // end of the input.
    const std::string list = "[" + text + "]";
    TextReader r(list);
    ASSERT_TRUE(r.peek() && r.begin_array() && *r.next_element()) << text;
    auto n = r.read_number();
    ASSERT_TRUE(n) << text;
    EXPECT_EQ(n->type, Number::Type::Float) << text;
    // Comparing bits tells -0.0 from 0.0, which a plain comparison would not.
    EXPECT_EQ(std::bit_cast<uint64_t>(n->f), std::bit_cast<uint64_t>(nearest)) << text;
    EXPECT_TRUE(r.end_array() && r.finish()) << text;
  }
}

TEST(TextReader, GenericValuesKeepTheLaterOfRepeatedKeys) {
  // The later b replaces the whole earlier array and is not merged with it. Spaces around the
  // document are accepted.
  EXPECT_EQ(error_of(R"( {"b":[1,-2,3.5,true,null],"a":{"x":"y"},"b":0} )"), R"(ok: {"a":{"x":"y"},"b":0})");
}

}  // namespace
}  // namespace zantel_lib::platform::json
