/*
 * Keeps a call's data and its reply channel in one heap-allocated state that moves with the
 * object. The resolve and reject methods all end in answer, where an atomic flag lets the first
 * answer through and drops later ones. The destructor and move assignment reject a call that is
 * still pending. The arguments object is either given at construction or parsed from its text when
 * args is first called.
 */
#include "platform/shell/core/invocation.h"

#include <fmt/format.h>

#include <atomic>
#include <cassert>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/log/log.h"
#include "platform/shell/core/call_args.h"

namespace zantel_lib::platform::shell {

struct Invocation::State {
  std::string command;
  std::optional<nlohmann::json> args;  // none until read from the text
  std::string args_text;
  // Set at construction and still true after args has built the object.
  bool from_text = false;
  // Lets the assert in args catch a first read that comes after the text was moved out.
  bool text_taken = false;
  ReplyFn reply;
  std::atomic<bool> answered{false};
};

Invocation::Invocation(std::string command, nlohmann::json args, std::string args_text, ReplyFn reply)
    : state_(std::make_unique<State>()) {
  state_->command = std::move(command);
  state_->args = std::move(args);
  state_->args_text = std::move(args_text);
  state_->reply = std::move(reply);
}

Invocation::Invocation(std::string command, CheckedArgs, std::string args_text, ReplyFn reply)
    : state_(std::make_unique<State>()) {
  state_->command = std::move(command);
  state_->args_text = std::move(args_text);
  state_->from_text = true;
  state_->reply = std::move(reply);
}

Invocation::~Invocation() {
  // A moved-from object has no state and is not pending, so moving a call does not answer it.
  if (pending()) reject(fmt::format("command {} ended without an answer", state_->command));
}

Invocation::Invocation(Invocation&&) noexcept = default;

Invocation& Invocation::operator=(Invocation&& other) noexcept {
  if (this != &other) {
    // The call held so far would be lost with its state, so it is answered before the new one
    // moves in.
    if (pending()) reject(fmt::format("command {} ended without an answer", state_->command));
    state_ = std::move(other.state_);
  }
  return *this;
}

const std::string& Invocation::command() const {
  return state_->command;
}
const nlohmann::json& Invocation::args() const {
  if (!state_->args) {
    assert(!state_->text_taken && "the arguments were read after their text was taken");
    // Fills the cache from a const method without a lock, so two threads must not make the first
    // read together.
    state_->args = call_args_value(state_->args_text);
  }
  return *state_->args;
}
bool Invocation::args_from_text() const {
  return state_->from_text;
}
std::string& Invocation::args_text_to_take() {
  return state_->args_text;
}
std::string Invocation::take_args_text() {
  state_->text_taken = true;
  return std::exchange(state_->args_text, std::string());
}

bool Invocation::pending() const {
  return state_ && !state_->answered.load();
}

void Invocation::resolve(const nlohmann::json& value) {
  // Invalid UTF-8 in a string is replaced; with the strict default, dump would throw and no answer
  // would be sent here.
  answer(AnswerKind::resolved, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Invocation::resolve_json(std::string json_text) {
  answer(AnswerKind::resolved, std::move(json_text));
}

void Invocation::reject(std::string error_text) {
  answer(AnswerKind::rejected, std::move(error_text));
}

void Invocation::reject_not_found() {
  answer(AnswerKind::not_found, fmt::format("Command {} not found", state_->command));
}

void Invocation::answer(AnswerKind kind, std::string text) {
  // exchange sets the flag and returns its old value in one step, so of two threads answering
  // together just one goes on to call reply.
  if (!state_ || state_->answered.exchange(true)) {
    log::debug("zantel_lib::platform::shell", "second answer to command {} ignored",
               state_ ? state_->command : std::string("?"));
    return;
  }
  if (state_->reply) state_->reply(Answer{kind, std::move(text)});
}

}  // namespace zantel_lib::platform::shell
