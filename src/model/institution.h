// Levels 1 and 2 of the account hierarchy: institutions and their asset categories, with their
// JSON forms (command arguments and results, backup document). Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/enums.h"
#include "platform/json/record.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::model {

struct Institution {
  platform::uuid::Uuid id;
  std::string name;
  InstitutionType institution_type{};
  std::optional<std::string> icon;
  int32_t sort_order = 0;
  bool is_visible = true;

  friend bool operator==(const Institution&, const Institution&) = default;
};

struct AssetCategory {
  platform::uuid::Uuid id;
  platform::uuid::Uuid institution_id;
  std::string name;
  int32_t sort_order = 0;

  friend bool operator==(const AssetCategory&, const AssetCategory&) = default;
};

}  // namespace zantel_lib::model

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
