// Replies read from the two web services: the update manifest (`LatestVersionInfo`, also written on
// to the front end) and the exchange-rate service's reply. Plain values; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>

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
