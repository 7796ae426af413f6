// How amounts in different currencies meet. Every stored exchange rate is the value of one unit of its
// currency in the pivot currency, so a rate between two other currencies is the cross rate of their two
// stored rates; and a reader that needs a base currency where none is stored takes the fallback. Pure;
// any thread.
#pragma once

#include <optional>
#include <string_view>

namespace zantel_lib::model {

// The currency the stored rates are quoted in (the rate table has no target column).
inline constexpr std::string_view kPivotCurrency = "CNY";
// The base currency wherever none is stored.
inline constexpr std::string_view kFallbackBaseCurrency = "CNY";

// Units of the target per unit of the source, from the value of one unit of each in the pivot (1 for the
// pivot itself). None when either is unknown or the target's is 0.
inline std::optional<double> cross_rate(std::optional<double> source_in_pivot,
                                        std::optional<double> target_in_pivot) {
  if (!source_in_pivot || !target_in_pivot || *target_in_pivot == 0) return std::nullopt;
  return *source_in_pivot / *target_in_pivot;
}

}  // namespace zantel_lib::model
