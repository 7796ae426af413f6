// Where the backend's events for the page go: a name and a JSON payload. Services emit through this and
// never see the shell; the shell's AppHandle is the program's sink. emit may be called from any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::events {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Returns once the event is handed on; fails when it cannot be sent.
  virtual Result<void> emit(std::string_view event, const nlohmann::json& payload) const = 0;

 protected:
  EventSink() = default;
  EventSink(const EventSink&) = default;
  EventSink& operator=(const EventSink&) = default;
};

}  // namespace zantel_lib::platform::events
