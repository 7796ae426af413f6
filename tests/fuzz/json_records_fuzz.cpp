// The JSON text reader with every record the model reads from outside: backup documents (files,
// WebDAV downloads), the settings record, the command argument records the page and MCP clients send,
// and the replies of the update and exchange-rate services. Each input is read as every record, from
// the text and as a command argument (the generic value first, then the record from it). Promises
// checked beyond not crashing:
//   - a record read once is written by our writer, read again, and gives the same record and text;
//   - a record read from the text reads the same from the text's generic value;
//   - the generic value itself survives writing and reading;
//   - every error read from text ends with the place where the reader stopped.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/asset_json.h"
#include "model/backup_json.h"
#include "model/institution_json.h"
#include "model/life_event_json.h"
#include "model/service_replies_json.h"
#include "model/settings_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"

namespace {

namespace json = zantel_lib::platform::json;
namespace model = zantel_lib::model;
using zantel_fuzz::check;

// " at line L column C" with L no more than the text's lines.
bool ends_with_position(const std::string& message, std::string_view text) {
  const std::size_t at = message.rfind(" at line ");
  const std::size_t column = message.rfind(" column ");
  if (at == std::string::npos || column == std::string::npos || column < at) return false;
  const std::string line = message.substr(at + 9, column - at - 9);
  const std::string col = message.substr(column + 8);
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(line) || !digits(col)) return false;
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  return std::stoul(line) >= 1 && std::stoul(line) <= lines && std::stoul(col) <= text.size();
}

template <class T>
void read_as(std::string_view text, const zantel_lib::platform::Result<nlohmann::json>& value) {
  auto first = json::from_text<T>(text);
  if (!first)
    check(ends_with_position(first.error().message(), text), "a text error names its place",
          first.error().message());
  if (value) {
    auto from_value = json::from_value<T>(*value);
    if (first) {
      check(from_value.has_value(), "a record read from text reads from its generic value", text);
      check(*from_value == *first, "text and generic value give the same record", text);
    }
  }
  if (!first) return;
  const std::string written = json::to_text(*first);
  auto again = json::from_text<T>(written);
  check(again.has_value(), "a written record reads back", written);
  check(*again == *first, "a written record reads back the same", written);
  check(json::to_text(*again) == written, "a record read back is written the same", written);
}

template <class... T>
void read_as_each(std::string_view text) {
  const auto value = json::from_text<nlohmann::json>(text);
  if (value) {
    const std::string written = json::to_text(*value);
    auto again = json::from_text<nlohmann::json>(written);
    check(again.has_value() && *again == *value, "a generic value reads back the same", written);
  }
  (read_as<T>(text, value), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_as_each<model::BackupData, model::AppSettings, model::Asset, model::Institution, model::AssetCategory,
               model::UpsertSnapshotInput, std::vector<model::UpsertSnapshotInput>, model::TransactionInput,
               model::LifeEvent, model::CreateLifeEventParams, model::UpdateLifeEventParams, model::Snapshot,
               std::vector<model::SnapshotRecord>, model::LatestVersionInfo,
               model::OpenExchangeRatesResponse>(zantel_fuzz::as_text(data, size));
  return 0;
}
