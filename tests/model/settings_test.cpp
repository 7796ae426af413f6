/*
 * Checks how an AppSettings record turns into JSON text and back. Two written forms are compared
 * character by character: the indented settings file, which blanks the WebDAV password, and the
 * compact form, which carries it. The reading tests go the other way, from text or an already
 * parsed JSON value, and look at what missing, unknown and null entries become. Several tests
 * start from the same filled-in record, so a change to it shows up in the expected strings too.
 */
#include "model/settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/settings_json.h"

namespace zantel_lib::model {
namespace {

using platform::json::from_text;
using platform::json::from_value;
using platform::json::to_text;

// The quotes inside the URL force escaping in both written forms. One flag is false and the other
// true, so a writer that treats false as unset would be caught.
AppSettings with_account() {
  return AppSettings{
      .webdav = WebDavSettings{.url = "https://dav.example.org/remote \"files\"/",
                               .username = "me@example.org",
                               .password = "s3cret"},
      .biometrics_enabled = false,
      .app_lock_enabled = true,
      .app_lock_password = "sha256:9f86d081884c7d65",
  };
}

// The password key stays in the file with null as its value, while app_lock_password is written
// out. The comparison also fixes key order, two-space indentation and the absence of a final
// newline.
TEST(SettingsFile, PrettyFormWithTheWebDavPasswordKeptOut) {
  EXPECT_EQ(settings_file_text(with_account()),
            "{\n"
            "  \"webdav\": {\n"
            "    \"url\": \"https://dav.example.org/remote \\\"files\\\"/\",\n"
            "    \"username\": \"me@example.org\",\n"
            "    \"password\": null\n"
            "  },\n"
            "  \"biometrics_enabled\": false,\n"
            "  \"app_lock_enabled\": true,\n"
            "  \"app_lock_password\": \"sha256:9f86d081884c7d65\"\n"
            "}");
}

TEST(SettingsFile, DefaultRecord) {
  EXPECT_EQ(settings_file_text(AppSettings{}),
            "{\n"
            "  \"webdav\": null,\n"
            "  \"biometrics_enabled\": null,\n"
            "  \"app_lock_enabled\": null,\n"
            "  \"app_lock_password\": null\n"
            "}");
  // Unset fields are written as null in the compact form as well, not dropped.
  EXPECT_EQ(to_text(AppSettings{}),
            R"({"webdav":null,"biometrics_enabled":null,"app_lock_enabled":null,"app_lock_password":null})");
}

TEST(SettingsFile, ReadsBackEqualApartFromThePassword) {
  auto expected = with_account();
  // The file holds null for the password, so it reads back as unset; the expected record must lose
  // it before the two can be equal.
  expected.webdav->password.reset();
  const auto read = from_text<AppSettings>(settings_file_text(with_account()));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, expected);
}

// An older file still holding the password in clear reads with it, so the service can move it out.
TEST(SettingsFile, OlderFileWithClearPasswordStillReads) {
  // The keys "extra" and "theme" match no field and must not make the read fail.
  const auto read = from_text<AppSettings>(
      R"({"webdav":{"url":"u","username":"n","password":"old","extra":[1]},"theme":"dark"})");
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_TRUE(read->webdav);
  EXPECT_EQ(read->webdav->password, "old");
  EXPECT_EQ(read->biometrics_enabled, std::nullopt);
  // This searches the whole text, so no key or other value in the sample may contain "old".
  EXPECT_EQ(settings_file_text(*read).find("old"), std::string::npos);
}

// get_settings answers the whole account, password included; only the file leaves it out.
TEST(SettingsCommandForm, CompactKeepsThePasswordAndNoneStaysApartFromFalse) {
  EXPECT_EQ(to_text(with_account()),
            R"({"webdav":{"url":"https://dav.example.org/remote \"files\"/","username":"me@example.org",)"
            R"("password":"s3cret"},"biometrics_enabled":false,"app_lock_enabled":true,)"
            R"("app_lock_password":"sha256:9f86d081884c7d65"})");
  const auto read = from_value<AppSettings>(nlohmann::json::parse(R"({"app_lock_enabled":false})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->app_lock_enabled, false);
  EXPECT_EQ(read->biometrics_enabled, std::nullopt);
}

}  // namespace
}  // namespace zantel_lib::model
