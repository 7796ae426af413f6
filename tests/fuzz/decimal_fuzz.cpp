// The exact decimal: both text readers and the JSON string reading on each of the input's first two
// lines, then the arithmetic on the two values read. Promises checked beyond not crashing:
//   - a rejected text gets one of the parser's "Invalid decimal: ..." texts;
//   - parse(to_string(x)) gives x with the same written form, and to_double(x) is x's nearest double;
//   - a double taken back through from_double stays the same double;
//   - sum, difference, product and quotient agree with double arithmetic within rounding, never wrap,
//     and fail with "Decimal overflow" only when the exact result is beyond the range;
//   - the comparison agrees with the sign of the difference and with the order of the doubles.
#include <cmath>
#include <compare>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "platform/decimal/decimal.h"

namespace {

using zantel_fuzz::check;
using zantel_lib::platform::Decimal;
using zantel_lib::platform::Result;

// 2^96 - 1, the largest magnitude.
constexpr double kLargest = 79228162514264337593543950335.0;
constexpr double kRelative = 1e-12;

double ulp_of_scale(std::uint32_t scale) {
  return std::pow(10.0, -static_cast<double>(scale));
}

void check_value(const Decimal& x) {
  const std::string text = x.to_string();
  auto again = Decimal::parse(text);
  check(again && *again == x && again->to_string() == text, "a decimal's text reads back the same", text);
  const double d = x.to_double();
  check(d == std::strtod(text.c_str(), nullptr), "to_double gives the nearest double", text);
  if (std::fabs(d) < 7.9e28) {
    auto back = Decimal::from_double(d);
    check(back.has_value(), "a double in range converts", text);
    // Below scale 28 nothing was rounded away.
    if (back->scale() < Decimal::kMaxScale)
      check(back->to_double() == d, "a double survives from_double", text);
  }
}

// `got` is the checked operation's outcome, `expected` the double result of the same operation and
// `size` the magnitude its rounding errors scale with (for sums the operands', as they may cancel).
void check_result(const Result<Decimal>& got, double expected, double size, const std::string& about) {
  if (!got) {
    check(got.error().message() == "Decimal overflow", "only overflow fails", about);
    check(std::fabs(expected) >= kLargest * (1 - kRelative), "overflow only beyond the range", about);
    return;
  }
  const double tolerance = kRelative * size + ulp_of_scale(got->scale());
  check(std::fabs(got->to_double() - expected) <= tolerance, "the result agrees with double arithmetic",
        about + " = " + got->to_string());
}

void check_pair(const Decimal& a, const Decimal& b) {
  const double da = a.to_double(), db = b.to_double();
  const std::string about = a.to_string() + " , " + b.to_string();

  const auto sum = a.checked_add(b);
  check_result(sum, da + db, std::fabs(da) + std::fabs(db), "add " + about);
  const auto swapped = b.checked_add(a);
  check(sum.has_value() == swapped.has_value() && (!sum || sum->to_string() == swapped->to_string()),
        "addition commutes", about);

  const auto difference = a.checked_sub(b);
  check_result(difference, da - db, std::fabs(da) + std::fabs(db), "sub " + about);
  const auto negated = a.checked_add(-b);
  check(difference.has_value() == negated.has_value() &&
            (!difference || difference->to_string() == negated->to_string()),
        "a - b is a + (-b)", about);

  const auto product = a.checked_mul(b);
  check_result(product, da * db, std::fabs(da * db), "mul " + about);
  const auto product_swapped = b.checked_mul(a);
  check(product.has_value() == product_swapped.has_value() &&
            (!product || product->to_string() == product_swapped->to_string()),
        "multiplication commutes", about);

  const auto quotient = a.checked_div(b);
  if (b.is_zero()) {
    check(!quotient && quotient.error().message() == "Division by zero", "division by zero fails", about);
  } else {
    check_result(quotient, da / db, std::fabs(da / db), "div " + about);
  }

  const auto order = a <=> b;
  check((b <=> a) == (0 <=> order), "comparison is antisymmetric", about);
  check((a == b) == (order == 0), "equality agrees with the comparison", about);
  if (difference) {
    const auto sign = difference->is_zero()       ? std::weak_ordering::equivalent
                      : difference->is_negative() ? std::weak_ordering::less
                                                  : std::weak_ordering::greater;
    check(order == sign, "the comparison is the sign of the difference", about);
  }
  if (da < db) check(order < 0, "the comparison agrees with the doubles", about);
}

// Every reading of one text; the first value accepted, if any.
std::optional<Decimal> read_all(std::string_view text) {
  std::optional<Decimal> first;
  for (auto read : {&Decimal::parse, &Decimal::parse_scientific, &Decimal::from_json_string}) {
    auto x = read(text);
    if (!x) {
      check(x.error().message().starts_with("Invalid decimal: "), "a rejected text gets the parser's fault",
            x.error().message());
      continue;
    }
    check_value(*x);
    if (!first) first = *x;
  }
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zantel_fuzz::as_text(data, size);
  const std::size_t newline = input.find('\n');
  const auto a = read_all(input.substr(0, newline));
  const auto b = newline == std::string_view::npos ? a : read_all(input.substr(newline + 1));
  if (a && b) check_pair(*a, *b);
  return 0;
}
