#include "read_model/wealth_timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>

#include "infra/repo/snapshot_repo.h"
#include "model/enums.h"
#include "platform/decimal/decimal_sum.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::read_model {

namespace {

namespace snapshot_repo = infra::repo::snapshot_repo;
using platform::Decimal;
using platform::Result;
using platform::time::Date;
using platform::uuid::Uuid;
using snapshot_repo::StoredValuation;
using snapshot_repo::ValuationOrder;

// A date as one number in calendar order, so that sorting compares one word.
std::uint32_t date_key(const Date& date) {
  return (static_cast<std::uint32_t>(date.year() - Date::kMinYear) << 9) | (date.month() << 5) | date.day();
}

Date key_date(std::uint32_t key) {
  return *Date::from_ymd(static_cast<std::int32_t>(key >> 9) + Date::kMinYear, (key >> 5) & 0xF, key & 0x1F);
}

// A kept row: the signed value on its date of the asset carried in `slot`.
struct Entry {
  std::uint32_t date;  // date_key()
  std::uint32_t slot;
  Decimal value;
};

// What every row of one stored asset shares: the joined id text is the asset row's own, so its UUID, its
// spelling and the filter's verdict are the same on each, and so is the nature.
struct AssetFacts {
  bool skipped = false;  // the id or nature is no text, or the filter leaves the asset out
  bool canonical_id = false;
  bool liability = false;
  std::uint32_t slot = 0;
  // The rate read last for this asset and its value: an asset's rate seldom changes from row to row.
  std::string rate_text;
  Decimal rate;
};

// The kept rows in the order read, the UUID carried in each slot (assets whose ids read as one UUID share
// a slot), and the earliest date whose product of amount and rate overflowed.
struct Entries {
  std::vector<Entry> rows;
  std::vector<Uuid> slot_ids;
  std::optional<std::pair<Date, platform::Error>> overflow;
};

// The rows' memory stays with the thread from one timeline to the next: at a million rows it is tens of
// MiB, which the allocator would otherwise map afresh and fault in on every call.
struct Scratch {
  std::vector<Entry> rows, sorted;
};
Scratch& scratch() {
  thread_local Scratch kept;
  return kept;
}

// Gives a list's memory back to the thread's scratch when the call is done with it.
class KeptRows {
 public:
  explicit KeptRows(std::vector<Entry>& rows) : rows_(rows) {}
  ~KeptRows() {
    rows_.clear();
    scratch().rows = std::move(rows_);
  }
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

 private:
  std::vector<Entry>& rows_;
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

// Reads the rows once, learning each asset's facts from its first row.
class EntryReader {
 public:
  explicit EntryReader(const std::optional<std::set<Uuid>>& filter) : filter_(filter) {
    entries_.rows = std::move(scratch().rows);
    entries_.rows.clear();
  }

  // Adds the row unless it is to be skipped. False when the kept row spells its asset id or date other
  // than canonically.
  bool collect(const StoredValuation& row) {
    AssetFacts& asset = facts_of(row);
    if (asset.skipped) return true;
    const auto date_text = row.snapshot_date(), amount = row.amount(), rate = row.exchange_rate();
    if (!date_text || !amount || !rate) return true;
    const auto date = Date::parse(*date_text);
    if (!date) return true;
    auto value = decimal_or_zero(Decimal::parse(*amount)).checked_mul(rate_of(asset, *rate));
    if (!value) {
      if (!entries_.overflow || *date < entries_.overflow->first)
        entries_.overflow.emplace(*date, value.error());
    } else {
      entries_.rows.push_back(Entry{date_key(*date), asset.slot, asset.liability ? -*value : *value});
    }
    return asset.canonical_id && Date::has_fixed_form(*date_text);
  }

  Entries take() { return std::move(entries_); }

 private:
  AssetFacts& facts_of(const StoredValuation& row) {
    const std::int64_t rowid = row.asset_rowid();
    if (last_ != nullptr && rowid == last_rowid_) return *last_;
    auto [it, added] = assets_.try_emplace(rowid);
    if (added) learn(row, it->second);
    last_rowid_ = rowid;
    last_ = &it->second;
    return it->second;
  }

  void learn(const StoredValuation& row, AssetFacts& asset) {
    const auto id_text = row.asset_id(), nature = row.nature();
    if (!id_text || !nature) {
      asset.skipped = true;
      return;
    }
    const Uuid id = Uuid::parse(*id_text).value_or(Uuid::nil());
    if (filter_ && !filter_->contains(id)) {
      asset.skipped = true;
      return;
    }
    // Canonical when the text is the id as it is written (an unreadable one is no id's writing).
    asset.canonical_id = *id_text == id.to_inline_text().view();
    asset.liability = model::is_liability(model::nature_from_db_text(*nature));
    auto [slot, added] = slots_.try_emplace(id, static_cast<std::uint32_t>(entries_.slot_ids.size()));
    if (added) entries_.slot_ids.push_back(id);
    asset.slot = slot->second;
  }

  static const Decimal& rate_of(AssetFacts& asset, std::string_view text) {
    if (text != asset.rate_text) {
      asset.rate_text = text;
      asset.rate = decimal_or_zero(Decimal::parse(text));
    }
    return asset.rate;
  }

  const std::optional<std::set<Uuid>>& filter_;
  std::unordered_map<std::int64_t, AssetFacts> assets_;  // by the asset's row id
  std::unordered_map<Uuid, std::uint32_t> slots_;
  std::int64_t last_rowid_ = 0;
  AssetFacts* last_ = nullptr;  // the rows of one asset often come together
  Entries entries_;
};

// The carried values added afresh in id order: the answer whenever the running sum cannot vouch for
// an exact total.
Result<Decimal> sum_afresh(const std::vector<std::optional<Decimal>>& carried, const std::vector<Uuid>& ids,
                           const Date& date) {
  std::vector<std::pair<Uuid, Decimal>> by_id;
  for (std::size_t slot = 0; slot < carried.size(); ++slot) {
    if (carried[slot]) by_id.emplace_back(ids[slot], *carried[slot]);
  }
  std::sort(by_id.begin(), by_id.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Decimal total;
  for (const auto& [id, value] : by_id) {
    auto sum = total.checked_add(value);
    if (!sum) return std::unexpected(out_of_range(date, std::move(sum.error())));
    total = *sum;
  }
  return total;
}

// Stable, by date key: a counting pass per 11 bits of the keys' span, cheaper than comparing at a
// million rows.
void sort_by_date(std::vector<Entry>& rows) {
  if (rows.empty()) return;
  const auto [low, high] = std::minmax_element(
      rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
  const std::uint32_t base = low->date;
  const std::uint64_t span = high->date - base;
  constexpr unsigned kBits = 11;
  constexpr std::uint32_t kMask = (1u << kBits) - 1;
  std::vector<Entry>& sorted = scratch().sorted;
  sorted.resize(rows.size());
  for (unsigned shift = 0; (span >> shift) != 0; shift += kBits) {
    std::array<std::size_t, kMask + 2> start{};
    for (const Entry& e : rows) ++start[((e.date - base) >> shift & kMask) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    for (const Entry& e : rows) sorted[start[(e.date - base) >> shift & kMask]++] = e;
    rows.swap(sorted);
  }
}

// The kept rows grouped by date, oldest first, each date's rows in the order read. The walk groups the
// rows by date itself, so they need no order as long as each asset has at most one row per date. The table
// keeps one row per asset id text and date text; only a row whose id or date is spelled other than
// canonically can meet another on the same asset and date, and only then are the rows read again in (date
// text, update time) order, so that the last one wins.
Result<Entries> read_entries(infra::db::Connection& connection, ValuationOrder order,
                             const std::optional<std::set<Uuid>>& filter) {
  EntryReader reader(filter);
  bool canonical = true;
  auto read = snapshot_repo::for_each_stored_valuation(
      connection, order, [&](const StoredValuation& row) { canonical = reader.collect(row) && canonical; });
  if (!read) return fwd(read);
  if (!canonical && order == ValuationOrder::any)
    return read_entries(connection, ValuationOrder::by_date_then_update, filter);
  Entries entries = reader.take();
  sort_by_date(entries.rows);
  return entries;
}

}  // namespace

Decimal decimal_or_zero(const Result<Decimal>& parsed) {
  return parsed.value_or(Decimal());
}

Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  auto entries = read_entries(connection, ValuationOrder::any, parse_filter(asset_ids));
  if (!entries) return fwd(entries);
  const KeptRows kept(entries->rows);
  const auto& rows = entries->rows;

  // Each slot's latest value, and their running sum: a date costs its own rows, not every asset.
  std::vector<std::optional<Decimal>> carried(entries->slot_ids.size());
  platform::DecimalSum running;
  std::vector<model::TimelinePoint> points;
  std::size_t dates = 0;  // the rows are grouped by date
  for (std::size_t i = 0; i < rows.size(); ++i) dates += i == 0 || rows[i].date != rows[i - 1].date;
  points.reserve(dates);
  // Past every date key when nothing overflowed.
  const std::uint32_t overflow_key =
      entries->overflow ? date_key(entries->overflow->first) : std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0; i < rows.size();) {
    const std::uint32_t key = rows[i].date;
    // An overflowing product fails its date before any total of it, as it would fail the walk there.
    if (key >= overflow_key)
      return std::unexpected(out_of_range(entries->overflow->first, entries->overflow->second));
    for (; i < rows.size() && rows[i].date == key; ++i) {
      auto& slot = carried[rows[i].slot];
      if (slot) running.remove(*slot);
      slot = rows[i].value;
      running.add(rows[i].value);
    }
    const Date date = key_date(key);
    auto total = running.total();
    if (!total) {
      auto afresh = sum_afresh(carried, entries->slot_ids, date);
      if (!afresh) return fwd(afresh);
      total = *afresh;
    }
    points.push_back(model::TimelinePoint{date, *total, *total});
  }
  if (entries->overflow)
    return std::unexpected(out_of_range(entries->overflow->first, entries->overflow->second));
  return points;
}

}  // namespace zantel_lib::read_model
