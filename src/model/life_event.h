// Life events: dated markers on the wealth timeline (`LifeEvent`), and the parameters of the add
// and update commands, which keep the date as text for the command to parse. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/time/date.h"
#include "platform/time/timestamp.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::model {

struct LifeEvent {
  platform::uuid::Uuid id;
  platform::time::Date event_date;
  std::string title;
  std::optional<std::string> description;
  platform::time::Timestamp created_at;
  platform::time::Timestamp updated_at;

  friend bool operator==(const LifeEvent&, const LifeEvent&) = default;
};

struct CreateLifeEventParams {
  std::string event_date;  // "%Y-%m-%d", checked by the command
  std::string title;
  std::optional<std::string> description;

  friend bool operator==(const CreateLifeEventParams&, const CreateLifeEventParams&) = default;
};

// None leaves the stored value as it is; absent and null both mean none.
struct UpdateLifeEventParams {
  std::optional<std::string> event_date;
  std::optional<std::string> title;
  std::optional<std::string> description;

  friend bool operator==(const UpdateLifeEventParams&, const UpdateLifeEventParams&) = default;
};

}  // namespace zantel_lib::model
