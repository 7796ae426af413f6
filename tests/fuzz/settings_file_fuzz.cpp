// The settings file loader: the input is settings.json as it may be found on disk (edited by hand,
// cut short, written by an older version). With no Secret Service reachable the loader must still
// answer. Promises checked beyond not crashing:
//   - loading fails only with "Failed to read settings file"; content that does not parse gives the
//     defaults;
//   - loaded settings are the record the file holds, and the file text our writer makes of them reads
//     back to the same settings without the password.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "model/settings_json.h"
#include "platform/log/log.h"
#include "service/settings_service.h"

namespace {

namespace json = zantel_lib::platform::json;
namespace log = zantel_lib::platform::log;
using zantel_fuzz::check;
using zantel_lib::model::AppSettings;
using zantel_lib::service::settings_service::SettingsService;

// The file in a private folder (in memory where the machine has /dev/shm), removed at exit.
struct ScratchFile {
  std::filesystem::path folder;
  std::filesystem::path path;
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Also a Secret Service that cannot be reached, and no log output.
ScratchFile prepare() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zantel-fuzz-bus", 1);
  log::set_filter(log::Filter::Off);
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string folder = (base / "zantel-settings-fuzz-XXXXXX").string();
  check(mkdtemp(folder.data()) != nullptr, "a temporary folder can be made", folder);
  return {folder, std::filesystem::path(folder) / "settings.json"};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch = prepare();
  const std::filesystem::path& path = scratch.path;
  const std::string_view input = zantel_fuzz::as_text(data, size);
  // A new file each time: truncating one in place makes some file systems flush it to disk on close.
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(size));

  const auto loaded = SettingsService(path).load();
  if (!loaded) {
    check(loaded.error().message().starts_with("Failed to read settings file"),
          "loading fails only when the file cannot be read", loaded.error().message());
    return 0;
  }
  const auto held = json::from_text<AppSettings>(input);
  check(*loaded == held.value_or(AppSettings{}), "the loaded settings are the file's record", input);

  AppSettings without_password = *loaded;
  if (without_password.webdav) without_password.webdav->password.reset();
  const std::string written = zantel_lib::model::settings_file_text(*loaded);
  const auto again = json::from_text<AppSettings>(written);
  check(again && *again == without_password, "the written file reads back without the password", written);
  return 0;
}
