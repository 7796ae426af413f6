#include "commands/command_args.h"

#include <gtest/gtest.h>

#include <string>

namespace zantel_lib::commands::args {
namespace {

// A reader that declares the member and takes nothing.
struct KeepsText {
  static constexpr bool takes_text = false;
};

// The readers of a command: the one that takes the call's text, judged by the value it declares, reads
// last or not at all.
static_assert(detail::text_taken_last<>());
static_assert(detail::text_taken_last<TextInPlace>());
static_assert(detail::text_taken_last<AppHandleArg, Required<std::string>, TextInPlace>());
static_assert(detail::text_taken_last<KeepsText, KeepsText, TextInPlace>());
static_assert(!detail::text_taken_last<TextInPlace, AppHandleArg>());
static_assert(!detail::text_taken_last<TextInPlace, TextInPlace>());
static_assert(!detail::text_taken_last<AppHandleArg, TextInPlace, KeepsText>());

}  // namespace
}  // namespace zantel_lib::commands::args
