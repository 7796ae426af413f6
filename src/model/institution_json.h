// The JSON form of institutions and asset categories: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/enums_json.h"
#include "model/institution.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

template <>
struct Describe<model::Institution> {
  using T = model::Institution;
  static constexpr std::string_view name = "Institution";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("name", &T::name),
                      required("institution_type", &T::institution_type), optional("icon", &T::icon),
                      required("sort_order", &T::sort_order), required("is_visible", &T::is_visible));
};

template <>
struct Describe<model::AssetCategory> {
  using T = model::AssetCategory;
  static constexpr std::string_view name = "AssetCategory";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("institution_id", &T::institution_id),
                      required("name", &T::name), required("sort_order", &T::sort_order));
};

}  // namespace zantel_lib::platform::json
