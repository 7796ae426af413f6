// What answers a command call, for the headers that declare command bodies; the frame that makes one is
// commands/command_frame.h.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace zantel_lib::commands {

// The JSON text of the body's value, or the error text the page shows.
using Outcome = std::expected<std::string, std::string>;

// The outcome of a body whose value is a T (void: none, answered as null). A body declares its T here, so
// the page's command map is written from the declarations; the outcome of one T is no answer of another.
template <class T>
struct Answer : Outcome {
  explicit Answer(Outcome outcome) : Outcome(std::move(outcome)) {}

  // Compared as the outcome it is.
  friend bool operator==(const Answer& answer, const Outcome& outcome) {
    return static_cast<const Outcome&>(answer) == outcome;
  }
};

}  // namespace zantel_lib::commands
