// The one way the backend tells the page that stored data changed: the event "db://changed" with the
// payload {"source": <where the change came from>}. Called after a write, from any thread; never fails
// its caller (a failed emit is logged as a warning).
#pragma once

#include <string_view>

#include "platform/events/event_sink.h"

namespace zantel_lib::service::change_events {

inline constexpr std::string_view kDbChanged = "db://changed";

// `source`: "ui", "sync" or "mcp", sent unchanged.
void emit_db_changed(const platform::events::EventSink& sink, std::string_view source);

}  // namespace zantel_lib::service::change_events
