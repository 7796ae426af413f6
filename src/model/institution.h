// Levels 1 and 2 of the account hierarchy: institutions and their asset categories. Their JSON
// forms (command arguments and results, backup document) are in institution_json.h. Plain values;
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/enums.h"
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
