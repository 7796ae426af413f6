// Access to the Asio machinery under a Runtime, for the few sources that run Asio or Beast I/O on it
// (the HTTP server). Handlers run there count as inside the runtime; an exception escaping one is
// logged as a panic and the worker goes on. Include only from .cpp files.
#pragma once

#include <boost/asio/io_context.hpp>

#include "platform/runtime/runtime.h"

namespace zantel_lib::platform::runtime {

struct AsioAccess {
  static boost::asio::io_context& io_context(Runtime& runtime);
};

inline boost::asio::io_context& io_context(Runtime& runtime) {
  return AsioAccess::io_context(runtime);
}

}  // namespace zantel_lib::platform::runtime
