/*
 * Checks that every accepted spelling of a UUID reads to the same 16 bytes, that the bytes are
 * written in one canonical form, and that refused texts give an exact message. Most tables spell
 * or spoil the one value in kCanonical, so a difference in the result comes from the form alone.
 * Random values cannot be compared with a constant, so they are checked by their fixed bits and by
 * reading their own text back.
 */
#include "platform/uuid/uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <unordered_map>

namespace zantel_lib::platform::uuid {
namespace {

constexpr std::string_view kCanonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
// Cases append the character found and its position, counted from 1 over the whole text, prefix
// included.
constexpr std::string_view kBadChar =
    "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found ";

TEST(Uuid, EveryAcceptedFormReadsAsTheSameValueAndWritesCanonically) {
  const std::string_view forms[] = {
      "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67E55044-10B1-426F-9247-BB680E5FE0C8",
      "67e5504410b1426f9247bb680e5fe0c8",
      "{67e55044-10b1-426F-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (auto form : forms) {
    auto parsed = Uuid::parse(form);
    ASSERT_TRUE(parsed) << form << ": " << parsed.error().message();
    EXPECT_EQ(parsed->to_string(), kCanonical) << form;
  }
  // Reading without a check is fine here: the same text is the first form above, and a failure
  // there would have ended the test.
  const auto bytes = Uuid::parse(kCanonical)->bytes();
  EXPECT_EQ(bytes[0], 0x67);
  EXPECT_EQ(bytes[15], 0xc8);
}

// Canonical exactly when reading the text and writing it back gives the same text.
TEST(Uuid, CanonicalTextIsWhatReadingAndWritingBackKeeps) {
  // Several spoiled texts keep the canonical length of 36, so a length check alone cannot tell
  // them apart: groups of 7 and 5 digits, a plus for a hyphen, a lone UTF-8 lead byte, or braces
  // around a text two digits short.
  const std::string_view texts[] = {
      kCanonical,
      "00000000-0000-0000-0000-000000000000",
      "ffffffff-ffff-ffff-ffff-ffffffffffff",
      "67E55044-10b1-426f-9247-bb680e5fe0c8",
      "67e55044-10b1-426f-9247-bb680e5fe0cF",
      "67e5504410b1426f9247bb680e5fe0c8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67e55044-10b1-426f-9247-bb680e5fe0c",
      "67e55044-10b1-426f-9247-bb680e5fe0c80",
      "67e5504-410b1-426f-9247-bb680e5fe0c8",
      "67e55044-10b1-426f-9247-bb680e5fe0g8",
      "67e55044-10b1-426f-9247+bb680e5fe0c8",
      "67e55044-10b1-426f-9247-bb680e5fe-c8",
      "67e55044a10b1-426f-9247-bb680e5fe0c8",
      "67e5504410b1-426f-9247-bb680e5fe0c8-",
      "67e55044-10b1-426f-9247-bb680e5fe0c\xC3",
      "67e55044-10b1-426f-9247-bb680e5fe0c ",
      "{7e55044-10b1-426f-9247-bb680e5fe0c}",
      "",
  };
  for (const auto text : texts) {
    const auto parsed = Uuid::parse(text);
    // Compares both answers, so wrongly accepting and wrongly refusing both fail. A text that does
    // not parse is never written back, because && stops first.
    EXPECT_EQ(Uuid::is_canonical(text), parsed && parsed->to_inline_text().view() == text) << text;
  }
  // The comparison above would also hold if both sides were always false; these two lines require
  // a true answer.
  EXPECT_TRUE(Uuid::is_canonical(kCanonical));
  EXPECT_TRUE(Uuid::is_canonical(Uuid::new_v4().to_string()));
}

// A bad character is reported before a wrong length. Text without hyphens or wrapper is then
// judged by length, other text by its number of groups and last by the first group of the wrong
// size, with groups numbered from 0.
TEST(Uuid, FaultsAreDescribedByTheirFirstCause) {
  struct Case {
    std::string_view text;
    std::string fault;
  };
  // Braces count as a wrapper only in pairs and the urn prefix only in lower case; otherwise their
  // first character is the fault. Wrapped text must have hyphens, so 32 plain digits in braces
  // count as one group. A multi-byte character is shown whole at the position of its first byte,
  // and a byte that is not UTF-8 is shown as U+FFFD.
  const Case cases[] = {
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"1234", "invalid length: expected length 32 for simple format, found 4"},
      {"67e5504410b1426f9247bb680e5fe0c8a", "invalid length: expected length 32 for simple format, found 33"},
      {"67e5504410b1426f9247bb680e5fe0cz", std::string(kBadChar) + "`z` at 32"},
      {"67e55044-10b1-426f-9247-bb680e5fe0cg", std::string(kBadChar) + "`g` at 36"},
      {" 67e55044-10b1-426f-9247-bb680e5fe0c8", std::string(kBadChar) + "` ` at 1"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0cZ}", std::string(kBadChar) + "`Z` at 37"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0c8", std::string(kBadChar) + "`{` at 1"},
      {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c?", std::string(kBadChar) + "`?` at 45"},
      {"URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8", std::string(kBadChar) + "`U` at 1"},
      {"67e55044-10b1-426f-9247-bb680e5f\xc3\xa9"
       "0c8",
       std::string(kBadChar) + "`\xc3\xa9` at 33"},
      {"67e55044\xff", std::string(kBadChar) + "`\xEF\xBF\xBD` at 9"},
      {"67e55044-10b1-426f-9247", "invalid group count: expected 5, found 4"},
      {"67e55044-10b1-426f-9247-bb68-0e5fe0c8", "invalid group count: expected 5, found 6"},
      {"{67e5504410b1426f9247bb680e5fe0c8}", "invalid group count: expected 5, found 1"},
      {"urn:uuid:", "invalid group count: expected 5, found 1"},
      {"-", "invalid group count: expected 5, found 2"},
      {"67e5504-410b1-426f-9247-bb680e5fe0c8", "invalid group length in group 0: expected 8, found 7"},
      {"67e55044-10b-1426f-9247-bb680e5fe0c8", "invalid group length in group 1: expected 4, found 3"},
      {"67e55044-10b1-426f-92477-bb680e5fe0c", "invalid group length in group 3: expected 4, found 5"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c", "invalid group length in group 4: expected 12, found 11"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0c8a}", "invalid group length in group 4: expected 12, found 13"},
      {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe", "invalid group length in group 4: expected 12, found 9"},
  };
  for (const auto& c : cases) {
    auto parsed = Uuid::parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message(), c.fault) << c.text;
  }
}

// A parse that checks digits in bulk must still refuse one bad character wherever it stands, and the
// allocation-free text must be the written form.
TEST(Uuid, EveryPositionOfBothPlainFormsIsChecked) {
  const std::string hyphenated(kCanonical);
  std::string simple;
  for (char c : hyphenated)
    if (c != '-') simple += c;
  for (const std::string& form : {hyphenated, simple}) {
    for (std::size_t i = 0; i < form.size(); ++i) {
      for (char bad : {'g', 'G', '-', ' ', '\0', '\xff', '0'}) {
        // Putting back the same character leaves the text valid, and a 0 in place of another digit
        // is simply a different UUID, so neither can be expected to fail.
        if (form[i] == bad || (bad == '0' && form[i] != '-')) continue;  // a digit only for a hyphen
        std::string text = form;
        text[i] = bad;
        EXPECT_FALSE(Uuid::parse(text)) << "position " << i << " of " << form;
      }
      std::string upper = form;
      // Raises one position at a time, which mixes cases within the text; digits and hyphens stay
      // as they are. The cast matters because toupper is undefined for negative char values.
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
      EXPECT_EQ(Uuid::parse(upper).value().to_inline_text().view(), kCanonical) << upper;
    }
  }
  const Uuid id = Uuid::new_v4();
  EXPECT_EQ(id.to_inline_text().view(), id.to_string());
}

// The all-zero UUID must parse like any other and equal a default-constructed one, so success
// alone does not tell a caller that an id was set.
TEST(Uuid, NilIsAValidValue) {
  auto parsed = Uuid::parse("00000000-0000-0000-0000-000000000000");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->is_nil());
  EXPECT_EQ(*parsed, Uuid::nil());
  EXPECT_EQ(Uuid().to_string(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, NewV4CarriesVersionAndVariantAndDiffersEachTime) {
  const Uuid first = Uuid::new_v4();
  const Uuid second = Uuid::new_v4();
  EXPECT_NE(first, second);
  for (const Uuid& id : {first, second}) {
    EXPECT_FALSE(id.is_nil());
    // The version is the high half of byte 6 and the variant the top two bits of byte 8, which
    // must be 10.
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
    const std::string text = id.to_string();
    // Six bytes make 12 digits and two hyphens come before them, so the version digit stands at
    // index 14.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::parse(text), id);
  }
}

// The entry is stored under the hyphenated form and found through upper-case plain digits, so hash
// and equality must depend on the bytes and not on the text. at() throws if the lookup misses.
TEST(Uuid, KeysMapsWhateverFormItWasReadFrom) {
  std::unordered_map<Uuid, int> by_id;
  by_id[*Uuid::parse(kCanonical)] = 1;
  by_id[Uuid::new_v4()] = 2;
  EXPECT_EQ(by_id.at(*Uuid::parse("67E5504410B1426F9247BB680E5FE0C8")), 1);
  EXPECT_LT(Uuid::nil(), *Uuid::parse(kCanonical));
}

}  // namespace
}  // namespace zantel_lib::platform::uuid
