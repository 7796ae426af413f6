// Reads a file of tests/model/fixtures whole, bytes unchanged.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace zantel_lib::model::testing {

inline std::string read_fixture(std::string_view name) {
  std::ifstream in(std::string(ZANTEL_SOURCE_DIR) + "/tests/model/fixtures/" + std::string(name),
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zantel_lib::model::testing
