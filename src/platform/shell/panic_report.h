// Turns an exception that reached a shell boundary (a command, a main-thread task, the setup hook)
// into the program's panic record instead of letting it end the process. Any thread.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zantel_lib::platform::shell {

// The exception's message, or "<non-string panic payload>" for a thrown value that carries none.
std::string panic_message(std::exception_ptr error);

// Logs "panic at {where}: {message}" at error level with the target "panic"; returns the message.
std::string report_panic(std::string_view where, std::exception_ptr error);

}  // namespace zantel_lib::platform::shell
