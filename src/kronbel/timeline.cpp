#include "kronbel/timeline.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/enums.h"
#include "platform/decimal/decimal.h"
#include "platform/uuid/uuid.h"

namespace kronbel {

namespace {

using zantel_lib::platform::Decimal;
using zantel_lib::platform::uuid::Uuid;

constexpr std::string_view kValuationsSql =
    "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature\n"
    "         FROM asset_snapshots s\n"
    "         JOIN assets a ON s.asset_id = a.id\n"
    "         ORDER BY s.snapshot_date ASC, s.updated_at ASC";

struct Entry {
  Uuid asset;
  double amount;
  double rate;
  bool liability;
};

double decimal_value(std::string_view text) {
  auto parsed = Decimal::parse(text);
  return parsed ? parsed->to_double() : 0.0;
}

}  // namespace

std::expected<std::vector<TimelinePoint>, std::string> compute_timeline(
    zantel_lib::infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  std::optional<std::unordered_set<Uuid>> filter;
  if (asset_ids) {
    filter.emplace();
    for (const auto& text : *asset_ids) {
      if (auto id = Uuid::parse(text)) filter->insert(*id);
    }
  }

  // Each run opens its own connection, so every run compiles the statement anew.
  auto statement = connection.prepare(kValuationsSql);
  if (!statement) return std::unexpected(statement.error().full());
  std::map<std::string, std::vector<Entry>> by_date;
  for (;;) {
    auto more = statement->step();
    if (!more) return std::unexpected(more.error().full());
    if (!*more) break;
    const auto row = statement->row();
    auto asset_id = row.get_text(0);
    auto date = row.get_text(1);
    auto amount = row.get_text(2);
    auto rate = row.get_text(3);
    auto nature = row.get_text(4);
    for (const auto* column : {&asset_id, &date, &amount, &rate, &nature}) {
      if (!*column) return std::unexpected(column->error().full());
    }
    const Uuid asset = Uuid::parse(*asset_id).value_or(Uuid::nil());
    if (filter && !filter->contains(asset)) continue;
    by_date[std::move(*date)].push_back(
        {asset, decimal_value(*amount), decimal_value(*rate),
         zantel_lib::model::is_liability(zantel_lib::model::nature_from_db_text(*nature))});
  }

  std::vector<TimelinePoint> points;
  points.reserve(by_date.size());
  std::unordered_map<Uuid, double> latest;
  for (auto& [date, entries] : by_date) {
    for (const auto& entry : entries) {
      const double value = entry.rate * entry.amount;
      latest[entry.asset] = entry.liability ? -value : value;
    }
    double total = 0;
    for (const auto& [asset, value] : latest) total += value;
    points.emplace_back(date, total);
  }
  return points;
}

}  // namespace kronbel
