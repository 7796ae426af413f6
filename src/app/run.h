// The program's run procedure, called once by main() on the main thread: logging, the panic record
// of exceptions nobody caught, the application context, then the shell (window or web bridge) until
// it ends. Ends the process: status 0, or 101 when the start-up or the shell failed.
#pragma once

namespace zantel_lib::app {

[[noreturn]] void run();

}  // namespace zantel_lib::app
