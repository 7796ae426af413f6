// The system clock read as a UTC instant and as today's date in UTC or in the machine's time zone.
// Safe to call from any thread.
#pragma once

#include "platform/time/date.h"
#include "platform/time/timestamp.h"

namespace zantel_lib::platform::time {

Timestamp now_utc();
Date today_utc();
// The local calendar date; the UTC date when the time zone cannot be determined.
Date today_local();

}  // namespace zantel_lib::platform::time
