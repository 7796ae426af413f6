#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/fs/read_file.h"
#include "service/update_service.h"

namespace zantel_lib {
namespace {

// The page's package is released with the program: one number for both.
TEST(VersionTest, TheFrontEndPackageCarriesTheBuildsVersion) {
  const auto text = platform::fs::read_file(std::string(ZANTEL_SOURCE_DIR) + "/frontend/package.json");
  ASSERT_TRUE(text.has_value()) << text.error().message();
  const auto package = nlohmann::json::parse(*text);
  EXPECT_EQ(package.at("version").get<std::string>(), service::update_service::current_version());
}

}  // namespace
}  // namespace zantel_lib
