#include "service/analytics_service.h"

#include <fmt/format.h>

#include <map>
#include <set>
#include <string_view>

#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::analytics_service {

namespace {

using platform::Decimal;
using platform::Result;
using platform::time::Date;
using platform::uuid::Uuid;

constexpr std::string_view kTimelineSql =
    "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature \n"
    "         FROM asset_snapshots s\n"
    "         JOIN assets a ON s.asset_id = a.id\n"
    "         ORDER BY s.snapshot_date ASC, s.updated_at ASC";

struct Entry {
  Uuid asset_id;
  Decimal amount;
  Decimal rate;
  bool liability = false;
};

using EntriesByDate = std::map<Date, std::vector<Entry>>;

std::optional<std::set<Uuid>> parse_filter(const std::optional<std::vector<std::string>>& asset_ids) {
  if (!asset_ids) return std::nullopt;
  std::set<Uuid> filter;
  for (const auto& text : *asset_ids) {
    if (auto id = Uuid::parse(text)) filter.insert(*id);
  }
  return filter;
}

// Adds the row to `by_date` unless it is to be skipped.
void collect_row(const infra::db::Row& row, const std::optional<std::set<Uuid>>& filter,
                 EntriesByDate& by_date) {
  for (int i = 0; i < 5; ++i) {
    if (row.type(i) != infra::db::ValueType::Text) return;
  }
  auto text = [&row](int i) {
    auto value = row.get_text(i);
    return value ? std::move(*value) : std::string();
  };
  const auto date = Date::parse(text(1));
  if (!date) return;
  const Uuid asset_id = Uuid::parse(text(0)).value_or(Uuid::nil());
  if (filter && !filter->contains(asset_id)) return;
  by_date[*date].push_back(Entry{asset_id, decimal_or_zero(Decimal::parse(text(2))),
                                 decimal_or_zero(Decimal::parse(text(3))), text(4) == "liability"});
}

Result<EntriesByDate> read_entries(infra::db::Connection& connection,
                                   const std::optional<std::set<Uuid>>& filter) {
  auto stmt = connection.prepare(kTimelineSql);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  EntriesByDate by_date;
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(std::move(more.error()).context("Failed to read valuations"));
    if (!*more) return by_date;
    collect_row(stmt->row(), filter, by_date);
  }
}

platform::Error out_of_range(const Date& date, platform::Error cause) {
  return std::move(cause).context(
      fmt::format("Net worth on {} is beyond the decimal range", date.to_string()));
}

}  // namespace

Decimal decimal_or_zero(const Result<Decimal>& parsed) {
  return parsed.value_or(Decimal());
}

Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  auto by_date = read_entries(connection, parse_filter(asset_ids));
  if (!by_date) return std::unexpected(std::move(by_date.error()));

  // The carried values are summed afresh on every date, so a replaced value leaves no trace in the
  // total's scale.
  std::map<Uuid, Decimal> carried;  // ordered, so every run adds in the same order
  std::vector<model::TimelinePoint> points;
  points.reserve(by_date->size());
  for (const auto& [date, entries] : *by_date) {
    for (const auto& entry : entries) {
      auto value = entry.amount.checked_mul(entry.rate);
      if (!value) return std::unexpected(out_of_range(date, std::move(value.error())));
      carried[entry.asset_id] = entry.liability ? -*value : *value;
    }
    Decimal total;
    for (const auto& [id, value] : carried) {
      auto sum = total.checked_add(value);
      if (!sum) return std::unexpected(out_of_range(date, std::move(sum.error())));
      total = *sum;
    }
    points.push_back(model::TimelinePoint{date, total, total});
  }
  return points;
}

}  // namespace zantel_lib::service::analytics_service
