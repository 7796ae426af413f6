// Records every log record while it lives, for tests; restores the previous sink and filter after.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace zantel_lib::platform::log {

struct Record {
  Level level;
  std::string target;
  std::string message;
};

class Capture {
 public:
  explicit Capture(Filter filter = Filter::Trace);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Record> records() const;
  // Whether some record's message contains `text`.
  bool contains(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
  Sink previous_sink_;
  Filter previous_filter_;
};

}  // namespace zantel_lib::platform::log
