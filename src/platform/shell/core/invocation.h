// One command call from the page: its name, its JSON arguments and the channel that answers it.
// A transport creates it; the shell hands it to the CommandHandler on the main thread; whoever holds
// it may move it to any thread and answer from there. It is answered exactly once: a second answer
// is ignored, and a call dropped unanswered rejects itself, so the page never waits forever.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace zantel_lib::platform::shell {

enum class AnswerKind {
  resolved,   // text: the JSON text of the result
  rejected,   // text: the error text
  not_found,  // text: "Command {} not found"
};

struct Answer {
  AnswerKind kind;
  std::string text;
};

// Called once, on whatever thread answers; must be safe to call from any thread.
using ReplyFn = std::function<void(Answer)>;

// What read_call_args gives for a text it accepted: the text is one JSON object, or blank.
struct CheckedArgs {};

class Invocation {
 public:
  // `args` must be a JSON object; `args_text` is the text it was read from (empty for "{}").
  Invocation(std::string command, nlohmann::json args, std::string args_text, ReplyFn reply);
  // `args_text` passed read_call_args; the arguments object is read from it when first asked for, so a
  // command that reads its text straight (a whole document) never has it built.
  Invocation(std::string command, CheckedArgs, std::string args_text, ReplyFn reply);
  ~Invocation();
  Invocation(Invocation&&) noexcept;
  Invocation& operator=(Invocation&&) noexcept;

  const std::string& command() const;
  // For a call made from text, read on the first call (by whoever holds the call, like every call here).
  const nlohmann::json& args() const;
  // The arguments as the page sent them, for the call's last reader, which may decode a member of it
  // in place and then take it.
  std::string& args_text_to_take();
  // Takes that text: args() may then be read only if it was read before.
  std::string take_args_text();
  // Whether the arguments are read from their text (a call made from checked text).
  bool args_from_text() const;

  void resolve(const nlohmann::json& value);
  // `json_text` must already be JSON (the output of the program's own writer).
  void resolve_json(std::string json_text);
  void reject(std::string error_text);
  // The shell's answer for a name that is no command.
  void reject_not_found();

  // Whether this object still holds a call that nobody has answered (false once moved from).
  bool pending() const;

 private:
  struct State;
  void answer(AnswerKind kind, std::string text);
  std::unique_ptr<State> state_;
};

}  // namespace zantel_lib::platform::shell
