// Test host for the browser tests: the web bridge with the real embedded front end and a stand-in
// command handler that knows one command, "echo", which answers {"echo": <its arguments>} and
// emits "test://echoed" with them. Configured like zantel: ZANTEL_WEB_BRIDGE, ZANTEL_WEB_BRIDGE_TOKEN.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/shell/embedded_assets.h"
#include "platform/shell/run.h"

namespace shell = zantel_lib::platform::shell;

namespace {

class EchoHandler final : public shell::CommandHandler {
 public:
  bool handle(shell::Invocation& call, const shell::AppHandle& app) override {
    if (call.command() != "echo") return false;
    (void)app.emit("test://echoed", call.args());
    call.resolve({{"echo", call.args()}});
    return true;
  }
};

}  // namespace

int main() {
  shell::AppConfig config{std::make_shared<EchoHandler>(), nullptr};
  if (auto outcome = shell::run(std::move(config), shell::embedded_assets()); !outcome) {
    std::fprintf(stderr, "bridge host: %s\n", outcome.error().full().c_str());
    return 1;
  }
  return 0;
}
