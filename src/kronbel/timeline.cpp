#include "kronbel/timeline.h"

#include <string_view>
#include <unordered_map>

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

double decimal_value(std::string_view text) {
  auto parsed = Decimal::parse(text);
  return parsed ? parsed->to_double() : 0.0;
}

// Every asset's latest value, one slot per asset in the order the assets were first met.
class LatestValues {
 public:
  // With a filter only its assets get a slot, made up front; without one a slot is made on first use.
  explicit LatestValues(const std::optional<std::vector<std::string>>& filter) : open_(!filter) {
    if (!filter) return;
    for (const auto& text : *filter) {
      if (auto id = Uuid::parse(text)) slot(*id);
    }
  }

  // The slot of `asset`, or none when a filter leaves the asset out.
  double* find(const Uuid& asset) {
    if (open_) return &values_[slot(asset)];
    const auto found = slot_of_.find(asset);
    return found == slot_of_.end() ? nullptr : &values_[found->second];
  }

  double total() const {
    double sum = 0;
    for (const double value : values_) sum += value;
    return sum;
  }

 private:
  std::size_t slot(const Uuid& asset) {
    const auto [at, made] = slot_of_.try_emplace(asset, values_.size());
    if (made) values_.push_back(0.0);
    return at->second;
  }

  bool open_;
  std::unordered_map<Uuid, std::size_t> slot_of_;
  std::vector<double> values_;
};

}  // namespace

std::expected<std::vector<TimelinePoint>, std::string> compute_timeline(
    zantel_lib::infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  LatestValues latest(asset_ids);

  // Each run opens its own connection, so every run compiles the statement anew.
  auto statement = connection.prepare(kValuationsSql);
  if (!statement) return std::unexpected(statement.error().full());
  // The statement's order is the byte order of the date texts, so a date's rows come together: its point
  // is taken once the next date's first row is applied, or the rows end.
  std::vector<TimelinePoint> points;
  std::optional<std::string> open_date;
  for (;;) {
    auto more = statement->step();
    if (!more) return std::unexpected(more.error().full());
    if (!*more) break;
    const auto row = statement->row();
    auto asset_id = row.get_text_view(0);
    auto date = row.get_text_view(1);
    auto amount = row.get_text_view(2);
    auto rate = row.get_text_view(3);
    auto nature = row.get_text_view(4);
    for (const auto* column : {&asset_id, &date, &amount, &rate, &nature}) {
      if (!*column) return std::unexpected(column->error().full());
    }
    double* slot = latest.find(Uuid::parse(*asset_id).value_or(Uuid::nil()));
    if (slot == nullptr) continue;
    if (open_date != *date) {
      if (open_date) points.emplace_back(std::move(*open_date), latest.total());
      open_date.emplace(*date);
    }
    const double value = decimal_value(*rate) * decimal_value(*amount);
    *slot = zantel_lib::model::is_liability(zantel_lib::model::nature_from_db_text(*nature)) ? -value : value;
  }
  if (open_date) points.emplace_back(std::move(*open_date), latest.total());
  return points;
}

}  // namespace kronbel
