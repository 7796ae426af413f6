#include "service/analytics_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "platform/decimal/decimal_sum.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::analytics_service {

namespace {

using platform::Decimal;
using platform::Result;
using platform::time::Date;
using platform::uuid::Uuid;

// The walk groups the rows by date itself, so the rows need no order as long as each asset has at most
// one row per date. The table keeps one row per asset id text and date text; only a row whose id or date
// is spelled other than canonically can meet another on the same asset and date, and only then does the
// ordered statement run, so the last row in (date text, update time) order wins.
constexpr std::string_view kUnorderedSql =
    "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature \n"
    "         FROM asset_snapshots s\n"
    "         JOIN assets a ON s.asset_id = a.id";
constexpr std::string_view kOrderedSql =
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

platform::Error out_of_range(const Date& date, platform::Error cause) {
  return std::move(cause).context(
      fmt::format("Net worth on {} is beyond the decimal range", date.to_string()));
}

// Adds the row to `by_date` unless it is to be skipped. False when the kept row spells its asset id or
// date other than canonically.
bool collect_row(const infra::db::Row& row, const std::optional<std::set<Uuid>>& filter,
                 EntriesByDate& by_date) {
  for (int i = 0; i < 5; ++i) {
    if (row.type(i) != infra::db::ValueType::Text) return true;
  }
  auto text = [&row](int i) {
    auto value = row.get_text(i);
    return value ? std::move(*value) : std::string();
  };
  const std::string date_text = text(1);
  const auto date = Date::parse(date_text);
  if (!date) return true;
  const std::string id_text = text(0);
  const Uuid asset_id = Uuid::parse(id_text).value_or(Uuid::nil());
  if (filter && !filter->contains(asset_id)) return true;
  by_date[*date].push_back(Entry{asset_id, decimal_or_zero(Decimal::parse(text(2))),
                                 decimal_or_zero(Decimal::parse(text(3))), text(4) == "liability"});
  // A parsed id of 36 characters is the hyphenated form; canonical when no digit is upper case.
  const bool canonical_id =
      !asset_id.is_nil() && id_text.size() == 36 &&
      std::none_of(id_text.begin(), id_text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  return canonical_id && date_text == date->to_string();
}

// The carried values added afresh in id order: the answer whenever the running sum cannot vouch for
// an exact total.
Result<Decimal> sum_afresh(const std::map<Uuid, Decimal>& carried, const Date& date) {
  Decimal total;
  for (const auto& [id, value] : carried) {
    auto sum = total.checked_add(value);
    if (!sum) return std::unexpected(out_of_range(date, std::move(sum.error())));
    total = *sum;
  }
  return total;
}

Result<EntriesByDate> read_entries(infra::db::Connection& connection, std::string_view sql,
                                   const std::optional<std::set<Uuid>>& filter) {
  auto stmt = connection.prepare(sql);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  EntriesByDate by_date;
  bool canonical = true;
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(std::move(more.error()).context("Failed to read valuations"));
    if (!*more) break;
    canonical = collect_row(stmt->row(), filter, by_date) && canonical;
  }
  if (canonical || sql == kOrderedSql) return by_date;
  return read_entries(connection, kOrderedSql, filter);
}

}  // namespace

Decimal decimal_or_zero(const Result<Decimal>& parsed) {
  return parsed.value_or(Decimal());
}

Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  auto by_date = read_entries(connection, kUnorderedSql, parse_filter(asset_ids));
  if (!by_date) return std::unexpected(std::move(by_date.error()));

  // Each asset's latest value, and their running sum: a date costs its own rows, not every asset.
  std::map<Uuid, Decimal> carried;  // ordered, so a sum afresh adds in the same order every run
  platform::DecimalSum running;
  std::vector<model::TimelinePoint> points;
  points.reserve(by_date->size());
  for (const auto& [date, entries] : *by_date) {
    for (const auto& entry : entries) {
      auto value = entry.amount.checked_mul(entry.rate);
      if (!value) return std::unexpected(out_of_range(date, std::move(value.error())));
      const Decimal signed_value = entry.liability ? -*value : *value;
      auto [slot, added] = carried.try_emplace(entry.asset_id, signed_value);
      if (!added) {
        running.remove(slot->second);
        slot->second = signed_value;
      }
      running.add(signed_value);
    }
    auto total = running.total();
    if (!total) {
      auto afresh = sum_afresh(carried, date);
      if (!afresh) return std::unexpected(std::move(afresh.error()));
      total = *afresh;
    }
    points.push_back(model::TimelinePoint{date, *total, *total});
  }
  return points;
}

}  // namespace zantel_lib::service::analytics_service
