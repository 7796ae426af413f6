// How kronbel ends early: a Stop carries the exit status and the text for standard error. It is thrown
// inside the module and caught by kronbel::main only.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/error/error.h"

namespace kronbel {

inline constexpr int kFatalStatus = 101;

struct Stop {
  int status;
  std::string text;
};

// A fatal stop: "{step}: {cause}", or the cause alone when the step has no text of its own.
[[noreturn]] void fatal(std::string_view step, std::string_view cause);
[[noreturn]] void fatal(std::string_view step, const zantel_lib::platform::Error& cause);

// The value of a successful result; a failed one is a fatal stop with its error (an Error in full).
template <class T, class E>
T must(std::expected<T, E> result, std::string_view step = {}) {
  if (!result) fatal(step, result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace kronbel
