// The JSON form of the replies of the update and exchange-rate services: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/service_replies.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

template <>
struct Describe<model::LatestVersionInfo> {
  using T = model::LatestVersionInfo;
  static constexpr std::string_view name = "LatestVersionInfo";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("version", &T::version), required("url", &T::url));
};

// Only `result` is needed, also in the array form.
template <>
struct Describe<model::OpenExchangeRatesResponse> {
  using T = model::OpenExchangeRatesResponse;
  static constexpr std::string_view name = "OpenExchangeRatesResponse";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("result", &T::result), defaulted("rates", &T::rates), defaulted("error-type", &T::error_type));
};

}  // namespace zantel_lib::platform::json
