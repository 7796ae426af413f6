/*
 * Runs export, import and reset through one shared frame, run_data_command, which gives the work
 * the path of the active database, not a leased connection. The sandbox check comes first, then
 * the work, then the change event, and the call log last.
 */
#include "commands/data_commands.h"

#include <fmt/format.h>

#include "commands/command_frame.h"
#include "model/backup_json.h"
#include "service/data_service.h"

namespace zantel_lib::commands::data_commands {

namespace {

namespace data_service = service::data_service;

// The frame of every data command: refused in sandbox mode before anything is read, else `work` on a
// copy of the active path; the change event follows a successful write.
template <class Work>
AnswerOf<std::invoke_result_t<Work, const std::filesystem::path&>> run_data_command(
    std::string_view name, std::string_view feature, AppState& state, const AppHandle* announce_to,
    Work&& work) {
  const CommandFrame frame(name);
  Outcome outcome = [&]() -> Outcome {
    // This returns from the lambda only, so the refusal still reaches finish and is logged. For
    // export the text starts "Data export is disabled in sandbox mode."
    if (state.is_sandbox_active()) {
      return std::unexpected(
          fmt::format("{} is disabled in sandbox mode. Exit sandbox mode to use this feature.", feature));
    }
    Outcome done = to_outcome(work(state.active_db_path()));
    // A null `announce_to` marks a command that changes nothing, as export does; failed work sends
    // no event either.
    if (done && announce_to != nullptr) service::change_events::emit_db_changed(*announce_to, "ui");
    return done;
  }();
  return AnswerOf<std::invoke_result_t<Work, const std::filesystem::path&>>(frame.finish(std::move(outcome)));
}

}  // namespace

Answer<model::BackupData> export_data(AppState& state) {
  return run_data_command(
      "export_data", "Data export", state, nullptr,
      [](const std::filesystem::path& path) -> platform::Result<JsonText<model::BackupData>> {
        // The text is already JSON. Wrapped in JsonText it is moved out as it is, where a plain
        // string would be encoded again as a JSON string.
        auto text = data_service::write_backup(path);
        if (!text) return fwd(text);
        return JsonText<model::BackupData>{std::move(*text)};
      });
}

Answer<void> import_data(const AppHandle& app, AppState& state, std::string_view json) {
  return run_data_command("import_data", "Data import", state, &app, [&](const std::filesystem::path& path) {
    return data_service::restore_backup(path, json);
  });
}

Answer<void> factory_reset(const AppHandle& app, AppState& state) {
  return run_data_command("factory_reset", "Factory reset", state, &app, data_service::clear_all_data);
}

}  // namespace zantel_lib::commands::data_commands
