/*
 * Checks that joined glues constant strings together during compilation, in the order given and
 * with no separator.
 */
#include "platform/text/joined.h"

#include <gtest/gtest.h>

namespace zantel_lib::platform::text {
namespace {

// Template arguments, so named constants.
constexpr std::string_view kSelect = "SELECT ", kColumns = "a, b", kFrom = " FROM t ",
                           kById = "WHERE id = ?1";
constexpr std::string_view kNothing = "";
// A joined text can itself be a part of another join, as the check with kById shows.
constexpr std::string_view kSelectFrom = joined<kSelect, kColumns, kFrom>;

TEST(Joined, PartsFollowOneAnotherWithNothingAddedOrLost) {
  static_assert(joined<kSelect, kNothing, kColumns> == "SELECT a, b");  // known while compiling
  // The extra parentheses keep the macro from splitting its arguments at the template's comma.
  EXPECT_EQ((joined<kSelectFrom, kById>), "SELECT a, b FROM t WHERE id = ?1");
  EXPECT_EQ((joined<kNothing, kById, kNothing>), kById);
  EXPECT_EQ((joined<kNothing>), "");
  EXPECT_EQ((joined<kById, kSelectFrom>), "WHERE id = ?1SELECT a, b FROM t ");  // in the order given
}

}  // namespace
}  // namespace zantel_lib::platform::text
