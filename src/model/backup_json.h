// The JSON form of the backup document: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/asset_json.h"
#include "model/backup.h"
#include "model/institution_json.h"
#include "model/life_event_json.h"
#include "model/snapshot_json.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

// The members of the document, for its record and for any reading of it into another form of the same
// members (the import keeps its valuations as their texts).
template <class T>
inline const auto backup_fields =
    std::make_tuple(required("version", &T::version), required("timestamp", &T::timestamp),
                    optional("base_currency", &T::base_currency), required("institutions", &T::institutions),
                    required("categories", &T::categories), required("assets", &T::assets),
                    required("snapshots", &T::snapshots), required("life_events", &T::life_events));

template <>
struct Describe<model::BackupData> {
  using T = model::BackupData;
  static constexpr std::string_view name = "BackupData";
  static constexpr Absent absent = Absent::Null;
  static inline const auto& fields = backup_fields<T>;
};

}  // namespace zantel_lib::platform::json
