#include "service/analytics_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include "model/enums.h"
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

// A kept row: the asset's signed value on its date.
struct Entry {
  Date date;
  Uuid asset_id;
  Decimal value;
};

// The kept rows in the order read, and the earliest date whose product of amount and rate overflowed.
struct Entries {
  std::vector<Entry> rows;
  std::optional<std::pair<Date, platform::Error>> overflow;
};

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

// Adds the row to `entries` unless it is to be skipped. False when the kept row spells its asset id or
// date other than canonically.
bool collect_row(const infra::db::Row& row, const std::optional<std::set<Uuid>>& filter, Entries& entries) {
  for (int i = 0; i < 5; ++i) {
    if (row.type(i) != infra::db::ValueType::Text) return true;
  }
  auto text = [&row](int i) { return row.get_text_view(i).value_or(std::string_view()); };
  const std::string_view date_text = text(1);
  const auto date = Date::parse(date_text);
  if (!date) return true;
  const std::string_view id_text = text(0);
  const Uuid asset_id = Uuid::parse(id_text).value_or(Uuid::nil());
  if (filter && !filter->contains(asset_id)) return true;
  auto value = decimal_or_zero(Decimal::parse(text(2))).checked_mul(decimal_or_zero(Decimal::parse(text(3))));
  if (!value) {
    if (!entries.overflow || *date < entries.overflow->first) entries.overflow.emplace(*date, value.error());
  } else {
    entries.rows.push_back(
        Entry{*date, asset_id, model::is_liability(model::nature_from_db_text(text(4))) ? -*value : *value});
  }
  // A parsed id of 36 characters is the hyphenated form; canonical when no digit is upper case.
  const bool canonical_id =
      !asset_id.is_nil() && id_text.size() == 36 &&
      std::none_of(id_text.begin(), id_text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  return canonical_id && date_text == date->to_string();
}

// The carried values added afresh in id order: the answer whenever the running sum cannot vouch for
// an exact total.
Result<Decimal> sum_afresh(const std::unordered_map<Uuid, Decimal>& carried, const Date& date) {
  std::vector<std::pair<Uuid, Decimal>> by_id(carried.begin(), carried.end());
  std::sort(by_id.begin(), by_id.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Decimal total;
  for (const auto& [id, value] : by_id) {
    auto sum = total.checked_add(value);
    if (!sum) return std::unexpected(out_of_range(date, std::move(sum.error())));
    total = *sum;
  }
  return total;
}

// The kept rows grouped by date, oldest first, each date's rows in the order read.
Result<Entries> read_entries(infra::db::Connection& connection, std::string_view sql,
                             const std::optional<std::set<Uuid>>& filter) {
  auto stmt = connection.prepare(sql);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  Entries entries;
  bool canonical = true;
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(std::move(more.error()).context("Failed to read valuations"));
    if (!*more) break;
    canonical = collect_row(stmt->row(), filter, entries) && canonical;
  }
  if (!canonical && sql != kOrderedSql) return read_entries(connection, kOrderedSql, filter);
  std::stable_sort(entries.rows.begin(), entries.rows.end(),
                   [](const Entry& a, const Entry& b) { return a.date < b.date; });
  return entries;
}

}  // namespace

Decimal decimal_or_zero(const Result<Decimal>& parsed) {
  return parsed.value_or(Decimal());
}

Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  auto entries = read_entries(connection, kUnorderedSql, parse_filter(asset_ids));
  if (!entries) return std::unexpected(std::move(entries.error()));
  const auto& rows = entries->rows;

  // Each asset's latest value, and their running sum: a date costs its own rows, not every asset.
  std::unordered_map<Uuid, Decimal> carried;
  platform::DecimalSum running;
  std::vector<model::TimelinePoint> points;
  points.reserve(rows.size());  // at most one a row
  for (std::size_t i = 0; i < rows.size();) {
    const Date date = rows[i].date;
    // An overflowing product fails its date before any total of it, as it would fail the walk there.
    if (entries->overflow && !(date < entries->overflow->first))
      return std::unexpected(out_of_range(entries->overflow->first, entries->overflow->second));
    for (; i < rows.size() && rows[i].date == date; ++i) {
      auto [slot, added] = carried.try_emplace(rows[i].asset_id, rows[i].value);
      if (!added) {
        running.remove(slot->second);
        slot->second = rows[i].value;
      }
      running.add(rows[i].value);
    }
    auto total = running.total();
    if (!total) {
      auto afresh = sum_afresh(carried, date);
      if (!afresh) return std::unexpected(std::move(afresh.error()));
      total = *afresh;
    }
    points.push_back(model::TimelinePoint{date, *total, *total});
  }
  if (entries->overflow)
    return std::unexpected(out_of_range(entries->overflow->first, entries->overflow->second));
  return points;
}

}  // namespace zantel_lib::service::analytics_service
