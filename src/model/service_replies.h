// Replies read from the two web services: the update manifest (`LatestVersionInfo`, also written on
// to the front end) and the exchange-rate service's reply. Plain values; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/json/record.h"

namespace zantel_lib::model {

struct LatestVersionInfo {
  std::string version;
  std::string url;

  friend bool operator==(const LatestVersionInfo&, const LatestVersionInfo&) = default;
};

// Units of each target currency per unit of the source, keyed as the service spells the codes.
using RateMap = std::map<std::string, double>;

struct OpenExchangeRatesResponse {
  std::string result;  // "success" when the request succeeded
  RateMap rates;
  std::optional<std::string> error_type;

  friend bool operator==(const OpenExchangeRatesResponse&, const OpenExchangeRatesResponse&) = default;
};

}  // namespace zantel_lib::model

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
