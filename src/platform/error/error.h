// Error values of the whole program: an outermost context message and the chain of causes beneath it.
// Functions that can fail return Result<T>; no exception crosses a module boundary.
// The page is shown message() alone; logs and kronbel print full().
#pragma once

#include <concepts>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace zantel_lib::platform {

class Error {
 public:
  explicit Error(std::string message) { messages_.push_back(std::move(message)); }

  // A new error whose outermost message is `outer`; this error's messages become its causes.
  [[nodiscard]] Error context(std::string outer) const& {
    Error wrapped(*this);
    wrapped.messages_.insert(wrapped.messages_.begin(), std::move(outer));
    return wrapped;
  }
  [[nodiscard]] Error context(std::string outer) && {
    messages_.insert(messages_.begin(), std::move(outer));
    return std::move(*this);
  }

  const std::string& message() const { return messages_.front(); }
  // Causes from the nearest to the deepest.
  std::vector<std::string> causes() const { return {messages_.begin() + 1, messages_.end()}; }

  // The message and, when there are causes, a blank line, "Caused by:" and one line per cause:
  // a single cause indented by four blanks, several numbered from 0 in five right-aligned columns.
  std::string full() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::vector<std::string> messages_;  // outermost first; never empty
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}

// Passes the error of a failed result on, moved: `if (!r) return fwd(r);`. Argument-dependent
// lookup finds it wherever a Result is at hand.
template <class R>
std::unexpected<Error> fwd(R& failed) {
  return std::unexpected(std::move(failed.error()));
}

// Wraps the error of a failed result in a context message; passes a success through.
template <class T>
Result<T> with_context(Result<T> result, std::string outer) {
  if (!result) return std::unexpected(std::move(result.error()).context(std::move(outer)));
  return result;
}

// The same, with the message made by `outer()` only on a failure: for checks on a hot path, where
// building the message for every success would cost more than the check.
template <class T, std::invocable Outer>
Result<T> with_context(Result<T> result, Outer&& outer) {
  if (!result) return std::unexpected(std::move(result.error()).context(std::forward<Outer>(outer)()));
  return result;
}

}  // namespace zantel_lib::platform
