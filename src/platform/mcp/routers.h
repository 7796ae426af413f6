// Tool and prompt routers: records paired with the stateless adapters that run them, looked up by exact
// name (byte for byte, case counts) and listed sorted by name in ascending byte order, a name before any
// longer name it begins. Adding under a name already present replaces that route. Built once, then only
// read: any number of threads may look up and list at once.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "platform/mcp/protocol.h"

namespace zantel_lib::platform::mcp {

namespace detail {

template <class Record, class Adapter>
class Router {
 public:
  struct Route {
    Record record;
    Adapter call;
  };

  void add(Record record, Adapter call) {
    const std::string_view name = record.name;
    routes_.insert_or_assign(name, Route{std::move(record), call});
  }
  // The route of `name`, or null.
  const Route* find(std::string_view name) const {
    const auto it = routes_.find(name);
    return it == routes_.end() ? nullptr : &it->second;
  }
  std::vector<Record> list() const {
    std::vector<Record> out;
    out.reserve(routes_.size());
    for (const auto& [name, route] : routes_) out.push_back(route.record);
    return out;
  }
  std::vector<std::string_view> names() const {
    std::vector<std::string_view> out;
    out.reserve(routes_.size());
    for (const auto& [name, route] : routes_) out.push_back(name);
    return out;
  }

 private:
  // std::string_view compares like memcmp, which is the listing order; names are constants.
  std::map<std::string_view, Route, std::less<>> routes_;
};

}  // namespace detail

// A tool adapter reads the call's arguments into its tool's type and runs the body with the session's
// handler; the outcome is the call's answer, unchanged.
template <class Handler>
using ToolRouter = detail::Router<Tool, Answer<ToolResult> (*)(const Handler&, ToolCall&)>;

// A prompt adapter does the same for a prompt, whose body needs no handler.
using PromptRouter = detail::Router<Prompt, Answer<PromptResult> (*)(PromptCall&)>;

}  // namespace zantel_lib::platform::mcp
