// The exact decimal: both text readers and the JSON string reading on each of the input's first two
// lines, then the arithmetic on the two values read, all against an exact model on arbitrary-precision
// integers (decimal_oracle.h). Promises checked beyond not crashing:
//   - each reader accepts exactly the texts the model reads, and gives the model's value and scale;
//     a rejected text gets one of the parser's "Invalid decimal: ..." texts;
//   - parse(to_string(x)) gives x with the same written form, and to_double(x) is x's nearest double;
//   - a double taken back through from_double stays the same double;
//   - sum, difference, product and quotient are the model's, digit for digit, and fail with
//     "Decimal overflow" exactly when the model's result is beyond the range;
//   - the comparison is the model's.
#include <cmath>
#include <compare>
#include <cstdlib>
#include <optional>
#include <string>

#include "decimal_oracle.h"
#include "fuzz_check.h"
#include "platform/decimal/decimal.h"

namespace {

namespace oracle = zantel_fuzz::decimal_oracle;
using zantel_fuzz::check;
using zantel_lib::platform::Decimal;
using zantel_lib::platform::Result;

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

void check_outcome(const Result<Decimal>& got, const std::optional<std::string>& expected,
                   std::string_view failure, const std::string& about) {
  if (!expected) {
    check(!got, "a result beyond the range fails", about + " = " + (got ? got->to_string() : ""));
    check(got.error().message().starts_with(failure), "the failure is the expected one",
          got.error().message());
    return;
  }
  check(got.has_value(), "a result in range succeeds", about + ": " + (got ? "" : got.error().message()));
  check(got->to_string() == *expected, "the result is the exact model's",
        about + " = " + got->to_string() + ", not " + *expected);
}

oracle::Exact exact_of(const Decimal& x) {
  const auto m = oracle::mantissa_of(x.to_string());
  check(m.has_value(), "a decimal's text is plain", x.to_string());
  const oracle::Int digits = oracle::integer_of(m->digits);
  return {m->negative ? oracle::Int(-digits) : digits, m->fraction_digits};
}

void check_pair(const Decimal& a, const Decimal& b) {
  const std::string about = a.to_string() + " , " + b.to_string();
  const oracle::Exact ea = exact_of(a), eb = exact_of(b);
  const oracle::Exact negated_b{-eb.digits, eb.scale};

  check_outcome(a.checked_add(b), oracle::sum(ea, eb), "Decimal overflow", "add " + about);
  check_outcome(a.checked_sub(b), oracle::sum(ea, negated_b), "Decimal overflow", "sub " + about);
  check_outcome(a.checked_mul(b), oracle::product(ea, eb), "Decimal overflow", "mul " + about);
  if (b.is_zero()) {
    const auto quotient = a.checked_div(b);
    check(!quotient && quotient.error().message() == "Division by zero", "division by zero fails", about);
  } else {
    check_outcome(a.checked_div(b), oracle::quotient(ea, eb), "Decimal overflow", "div " + about);
  }

  const oracle::Int left = ea.digits * oracle::pow10(eb.scale), right = eb.digits * oracle::pow10(ea.scale);
  const auto expected = left < right   ? std::weak_ordering::less
                        : left > right ? std::weak_ordering::greater
                                       : std::weak_ordering::equivalent;
  check((a <=> b) == expected, "the comparison is the exact model's", about);
  check((a == b) == (expected == 0), "equality is the exact model's", about);
}

// Every reading of one text against the model's; the first value accepted, if any.
std::optional<Decimal> read_all(std::string_view text) {
  const std::string about(text);
  const auto plain = oracle::read_plain(text);
  const auto scientific = oracle::read_scientific(text);
  const bool json_plain = oracle::mantissa_of(text).has_value();
  const auto json = json_plain ? plain : scientific;
  struct Reading {
    Result<Decimal> (*read)(std::string_view);
    const std::optional<std::string>& expected;
  };
  std::optional<Decimal> first;
  for (const Reading& r : {Reading{&Decimal::parse, plain}, Reading{&Decimal::parse_scientific, scientific},
                           Reading{&Decimal::from_json_string, json}}) {
    const auto x = r.read(text);
    check_outcome(x, r.expected, "Invalid decimal: ", about);
    if (!x) continue;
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
