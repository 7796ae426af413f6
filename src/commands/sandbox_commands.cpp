#include "commands/sandbox_commands.h"

#include <array>
#include <chrono>
#include <fstream>
#include <system_error>

#include "commands/command_frame.h"
#include "infra/db/db.h"
#include "model/backup.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "service/data_service.h"
#include "service/mcp_service.h"
#include "service/sandbox_seed_documents.h"

namespace zantel_lib::commands::sandbox_commands {

namespace {

namespace data_service = service::data_service;
namespace log = platform::log;
using service::async_guard::timed_lock;

constexpr std::string_view kTarget = "zantel_lib::commands::sandbox_commands";

// The locale as a debug form shows it: None, or Some("...") with quotes, backslashes and control
// characters escaped.
std::string debug_form(const std::optional<std::string>& locale) {
  if (!locale) return "None";
  std::string text = "Some(\"";
  for (const char c : *locale) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      text += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
    } else {
      text += c;
    }
  }
  return text + "\")";
}

platform::Result<void> init_sandbox(const std::filesystem::path& path) {
  auto made = infra::db::init_db(path);
  if (!made) log::error(kTarget, "Failed to init sandbox db: {}", made.error().full());
  return made;
}

platform::Result<void> seed(const std::filesystem::path& path, const std::optional<std::string>& locale) {
  auto seeded = data_service::restore_backup(path, service::sandbox_seeds::seed_json_for_locale(locale));
  if (!seeded) log::error(kTarget, "Failed to seed sandbox DB: {}", seeded.error().message());
  return seeded;
}

// Counts as empty when it holds no institution, or when it cannot be read.
bool holds_no_institution(const std::filesystem::path& path) {
  auto document = data_service::build_backup(path);
  return !document || document->institutions.empty();
}

// The database file and the journals beside it, which would otherwise be played into the new file as if
// they belonged to it. Journals first: a journal that cannot go leaves the file as it was.
platform::Result<void> remove_database_files(const std::filesystem::path& path) {
  for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
    std::filesystem::path file = path;
    file += suffix;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
    if (!std::filesystem::remove(file, ec) && ec) {
      log::error(kTarget, "Failed to remove sandbox db file: {}", ec.message());
      return platform::fail(ec.message());
    }
  }
  return {};
}

// A file at `path` that is not empty and whose header the engine does not open (another kind of file, or
// the database's first bytes followed by zeros) can be neither opened nor repaired from the page: it goes
// aside, with any journals beside it, under a name of its own.
void set_aside_if_not_a_database(const std::filesystem::path& path) {
  std::string head(infra::db::kFileHeaderSize, '\0');
  {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
  }
  if (head.empty() || infra::db::is_database_header(head)) return;
  const auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::string aside = fmt::format("{}.not-a-database-{}", path.string(), stamp);
  std::error_code ec;
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    std::filesystem::rename(path.string() + suffix, aside + suffix, ec);
  if (std::filesystem::rename(path, aside, ec); ec) {
    log::error(kTarget, "Failed to move aside sandbox DB file that is not a database: {}", ec.message());
    return;
  }
  log::warn(kTarget, "Sandbox DB file is not a database: moved it to {} and seeding a fresh one", aside);
}

}  // namespace

Answer<void> enable_sandbox_mode(const AppHandle& app, AppState& state,
                                 const std::optional<std::string>& locale) {
  const CommandFrame frame("enable_sandbox_mode");
  log::info(kTarget, "enable_sandbox_mode: switching to sandbox database with locale: {}",
            debug_form(locale));
  {
    auto active = timed_lock(state.current_db_path);
    const std::filesystem::path previous = *active;
    *active = state.sandbox_db_path;
    set_aside_if_not_a_database(state.sandbox_db_path);
    if (auto made = init_sandbox(state.sandbox_db_path); !made) {
      *active = previous;
      return Answer<void>(frame.finish(std::unexpected(made.error().message())));
    }
    if (holds_no_institution(state.sandbox_db_path)) {
      log::info(kTarget, "Sandbox DB is empty, seeding with default data");
      // A failed seeding leaves the sandbox empty (one transaction): the next enable tries again.
      (void)seed(state.sandbox_db_path, locale);
    }
  }
  service::change_events::emit_db_changed(app, "ui");
  restart_mcp_server_if_running(app, state.sandbox_db_path);
  return Answer<void>(frame.finish(std::string("null")));
}

Answer<void> disable_sandbox_mode(const AppHandle& app, AppState& state) {
  const CommandFrame frame("disable_sandbox_mode");
  log::info(kTarget, "disable_sandbox_mode: switching to real database");
  *timed_lock(state.current_db_path) = state.db_path;
  service::change_events::emit_db_changed(app, "ui");
  restart_mcp_server_if_running(app, state.db_path);
  return Answer<void>(frame.finish(std::string("null")));
}

Answer<void> reset_sandbox_data(const AppHandle& app, AppState& state,
                                const std::optional<std::string>& locale) {
  const CommandFrame frame("reset_sandbox_data");
  log::info(kTarget, "reset_sandbox_data: clearing and recreating sandbox database");
  Outcome outcome = [&]() -> Outcome {
    // Held throughout, so no command opens the sandbox while it is missing or not yet seeded.
    auto active = timed_lock(state.current_db_path);
    if (*active != state.sandbox_db_path)
      return std::unexpected("Cannot reset data while not in sandbox mode. Safety abort.");
    for (auto step : {remove_database_files, init_sandbox}) {
      if (auto done = step(state.sandbox_db_path); !done) return std::unexpected(done.error().message());
    }
    if (auto seeded = seed(state.sandbox_db_path, locale); !seeded)
      return std::unexpected(seeded.error().message());
    return std::string("null");
  }();
  if (outcome) service::change_events::emit_db_changed(app, "ui");
  return Answer<void>(frame.finish(std::move(outcome)));
}

void restart_mcp_server_if_running(const AppHandle& app, const std::filesystem::path& db_path) {
  auto* service = app.try_state<service::mcp_service::McpService>();
  if (service == nullptr || !service->running()) return;
  // The stop waits for the server's runtime to end (up to about 3 s): on the blocking pool, not a worker.
  auto restarted =
      platform::runtime::Runtime::global()
          .spawn_blocking([&] {
            return service->move_running(db_path, std::make_shared<platform::shell::AppHandle>(app));
          })
          .get();
  if (!restarted) {
    log::error(kTarget, "Failed to restart MCP server after sandbox switch: {}", restarted.error().message());
  } else if (*restarted && !**restarted) {
    log::error(kTarget, "Failed to restart MCP server after sandbox switch: {}",
               (*restarted)->error().message());
  }
}

}  // namespace zantel_lib::commands::sandbox_commands
