/*
 * Wraps the source in a one-member JSON payload and emits it through the sink; a failed emit ends
 * as a log warning, so callers have no result to check.
 */
#include "service/change_events.h"

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace zantel_lib::service::change_events {

void emit_db_changed(const platform::events::EventSink& sink, std::string_view source) {
  const nlohmann::json payload{{"source", source}};
  if (auto sent = sink.emit(kDbChanged, payload); !sent) {
    platform::log::warn("zantel_lib::service::change_events", "Failed to emit {} event: {}", kDbChanged,
                        sent.error().message());
  }
}

}  // namespace zantel_lib::service::change_events
