// A sum of floats, each taken as its shortest decimal text, to the nearest float: three times 1.005 gives
// 3.015 (which rounds to 3.02), where adding the floats gives 3.0149999999999997 (3.01). Totals shown in
// cents then agree with the same total added up from stored decimal texts. Plain data; one owner at a time.
#pragma once

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_sum.h"

namespace zantel_lib::platform {

class FloatTextSum {
  __extension__ typedef __int128 Scaled;

 public:
  // A float read as its text once, for a term that is added and later taken out again.
  class Term {
   public:
    explicit Term(double value);

   private:
    friend class FloatTextSum;
    enum class Kind : unsigned char { Short, Long, NoDecimal };
    double binary_;
    Kind kind_ = Kind::Short;
    int places_ = 0;
    Scaled short_ = 0;  // a text of fewer than 16 digits, in units of 10^-15
    Decimal long_;
  };

  void add(double term) { take(term, 1); }
  void add(const Term& term) { take(term, 1); }
  // `term` must have been added before (and not taken out since).
  void remove(double term) { take(term, -1); }
  void remove(const Term& term) { take(term, -1); }

  // The float nearest the exact sum. A term that is no finite decimal (NaN, infinite, beyond the
  // decimal's range), or a sum that no longer fits, gives the binary sum, as adding the floats would.
  double value() const;

 private:
  void take(const Term& term, int sign);
  // Once the sum is binary a term's text no longer counts, and it is not read.
  void take(double term, int sign) { binary_only_ ? void(binary_ += sign * term) : take(Term(term), sign); }

  Scaled short_terms_ = 0;  // the terms of fewer than 16 digits, in units of 10^-15
  int places_ = 0;          // the most places among them
  DecimalSum long_terms_;   // the others
  bool any_long_ = false;
  bool binary_only_ = false;
  double binary_ = 0;
};

}  // namespace zantel_lib::platform
