// The backup document: every institution, category, asset, dated valuation and life event with the
// base currency, as one JSON text. Written by the export, read by the import, the sandbox seeding
// and kronbel's dataset import (always from text). Plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/asset.h"
#include "model/institution.h"
#include "model/life_event.h"
#include "model/snapshot.h"
#include "platform/json/record.h"

namespace zantel_lib::model {

// `version` and `timestamp` are plain texts: nothing checks them. The lists are not checked
// against each other; restoring them is the import's concern.
struct BackupData {
  std::string version;
  std::string timestamp;
  std::optional<std::string> base_currency;
  std::vector<Institution> institutions;
  std::vector<AssetCategory> categories;
  std::vector<Asset> assets;
  std::vector<AssetSnapshot> snapshots;
  std::vector<LifeEvent> life_events;

  friend bool operator==(const BackupData&, const BackupData&) = default;
};

}  // namespace zantel_lib::model

namespace zantel_lib::platform::json {

template <>
struct Describe<model::BackupData> {
  using T = model::BackupData;
  static constexpr std::string_view name = "BackupData";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("version", &T::version), required("timestamp", &T::timestamp),
      optional("base_currency", &T::base_currency), required("institutions", &T::institutions),
      required("categories", &T::categories), required("assets", &T::assets),
      required("snapshots", &T::snapshots), required("life_events", &T::life_events));
};

}  // namespace zantel_lib::platform::json
