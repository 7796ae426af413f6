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
