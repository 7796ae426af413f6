// The JSON text reader with every record the model reads from outside: backup documents (files,
// WebDAV downloads), the settings record, the command argument records the page and MCP clients send,
// and the replies of the update and exchange-rate services. Each input is read as every record, from
// the text and as a command argument (the generic value first, then the record from it). Promises
// checked beyond not crashing:
//   - a record read once is written by our writer, read again, and gives the same record and text;
//   - a record read from the text reads the same from the text's generic value;
//   - the generic value itself survives writing and reading.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/asset.h"
#include "model/backup.h"
#include "model/institution.h"
#include "model/life_event.h"
#include "model/service_replies.h"
#include "model/settings.h"
#include "model/snapshot.h"
#include "model/valuation_input.h"

namespace {

namespace json = zantel_lib::platform::json;
namespace model = zantel_lib::model;
using zantel_fuzz::check;

template <class T>
void read_as(std::string_view text, const zantel_lib::platform::Result<nlohmann::json>& value) {
  auto first = json::from_text<T>(text);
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
