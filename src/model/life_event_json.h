// The JSON form of life events and the parameters of their commands: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/life_event.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

template <>
struct Describe<model::LifeEvent> {
  using T = model::LifeEvent;
  static constexpr std::string_view name = "LifeEvent";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("event_date", &T::event_date),
                      required("title", &T::title), optional("description", &T::description),
                      required("created_at", &T::created_at), required("updated_at", &T::updated_at));
};

template <>
struct Describe<model::CreateLifeEventParams> {
  using T = model::CreateLifeEventParams;
  static constexpr std::string_view name = "CreateLifeEventParams";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("event_date", &T::event_date), required("title", &T::title),
                      optional("description", &T::description));
};

template <>
struct Describe<model::UpdateLifeEventParams> {
  using T = model::UpdateLifeEventParams;
  static constexpr std::string_view name = "UpdateLifeEventParams";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(optional("event_date", &T::event_date), optional("title", &T::title),
                      optional("description", &T::description));
};

}  // namespace zantel_lib::platform::json
