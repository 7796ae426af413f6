// What an earlier run or an earlier version left in the data folder, put right at start: the files of
// an older demonstration database, of a save or a pull cut short and of a database whose first build was
// cut short go, and the folder, logs/ and every
// file directly in them lose what permissions the group and others had (a folder made by an older
// version was 0755 and its database 0644). One log record names what changed. Main thread, at start,
// before the database opens.
#pragma once

#include <filesystem>

namespace zantel_lib::app {

void tidy_data_folder(const std::filesystem::path& folder, const std::filesystem::path& db_path,
                      const std::filesystem::path& sandbox_db_path,
                      const std::filesystem::path& settings_path);

}  // namespace zantel_lib::app
