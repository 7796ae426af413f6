#include "read_model/wealth_timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_map>

#include "model/enums.h"
#include "platform/decimal/decimal_sum.h"
#include "platform/text/text_map.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"
#include "read_model/asset_queries.h"

namespace zantel_lib::read_model {

namespace {

using platform::Decimal;
using platform::Result;
using platform::time::Date;
using platform::uuid::Uuid;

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

// Which of the asked-for selections take an asset of this UUID.
using Selections = AssetSelections;
constexpr std::size_t kMostSelections = 32;

// What every row of one stored asset shares: the id text is the asset row's own, so its UUID, its
// spelling and the selections that take it are the same on each, and so is the nature.
struct AssetFacts {
  bool skipped = false;  // the id or nature is no text, or no selection takes the asset
  bool canonical_id = false;
  bool liability = false;
  Uuid id = Uuid::nil();  // the nil UUID for an id that reads as none
  std::uint32_t slot = 0;
  Selections selections = 0;
  // The rate read last for this asset and its value: an asset's rate seldom changes from row to row.
  std::string rate_text;
  Decimal rate;
};

using Overflow = std::optional<std::pair<Date, platform::Error>>;

// The kept rows in the order read, the UUID carried in each slot (assets whose ids read as one UUID share
// a slot) and the selections that take it, and for each selection the earliest date whose product of
// amount and rate overflowed.
struct Entries {
  std::vector<Entry> rows;
  std::vector<Uuid> slot_ids;
  std::vector<Selections> slot_selections;
  std::vector<Overflow> overflow;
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

// The selections each UUID is in; none means every asset, in one selection. Texts that are no UUID are
// dropped.
using Filter = std::optional<std::unordered_map<Uuid, Selections>>;

Filter parse_filter(std::span<const std::vector<std::string>> selections) {
  std::unordered_map<Uuid, Selections> filter;
  for (std::size_t i = 0; i < selections.size(); ++i) {
    for (const auto& text : selections[i]) {
      if (auto id = Uuid::parse(text)) filter[*id] |= Selections{1} << i;
    }
  }
  return filter;
}

platform::Error out_of_range(const Date& date, platform::Error cause) {
  return std::move(cause).context(
      fmt::format("Net worth on {} is beyond the decimal range", date.to_string()));
}

// The valuations are matched with their asset by the bytes of the id, as the engine compares texts: every
// asset is read first, then each valuation finds its asset by a hash of its asset_id, so a row costs the
// same at any number of assets (the engine's join searched the assets' index on every row). A value that
// is not text joins no asset here: an id that is no text is never taken, and neither is its valuation.
constexpr std::string_view kAssetNatures = "SELECT id, nature FROM assets";
constexpr std::string_view kValuations =
    "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots";
constexpr std::string_view kValuationsByDate =
    "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots "
    "ORDER BY snapshot_date ASC, updated_at ASC";

enum class ValuationOrder { any, by_date_then_update };

// A text column checked for UTF-8; an invalid text reads as empty.
std::optional<std::string_view> checked_text(const infra::db::Row& row, int index) {
  if (row.type(index) != infra::db::ValueType::Text) return std::nullopt;
  return row.get_text_view(index).value_or(std::string_view());
}

Result<void> each_row(infra::db::Connection& connection, std::string_view sql,
                      const std::function<void(const infra::db::Row&)>& visit) {
  auto stmt = connection.prepare(sql);
  if (!stmt) return fwd(stmt);
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(std::move(more.error()).context("Failed to read valuations"));
    if (!*more) return {};
    visit(stmt->row());
  }
}

// Reads the assets, then the valuations once.
class EntryReader {
 public:
  explicit EntryReader(std::size_t selections) {
    entries_.rows = std::move(scratch().rows);
    entries_.rows.clear();
    entries_.overflow.resize(selections);
  }

  // An asset row of the id and nature columns, as the engine gives them.
  void learn(const infra::db::Row& row) {
    const auto key = row.text_bytes(0);
    if (!key) return;  // a NULL id joins nothing
    const auto id_text = checked_text(row, 0);
    learn(*key, id_text, checked_text(row, 1),
          id_text ? Uuid::parse(*id_text).value_or(Uuid::nil()) : Uuid::nil());
  }
  // An asset of that id text (the key its valuations find it by), read as `id` (nil when it reads as
  // none), and nature; absent for a value that is no text. Which selections take it is settled once every
  // asset is learnt.
  void learn(std::string_view key, std::optional<std::string_view> id_text,
             std::optional<std::string_view> nature, const Uuid& id) {
    AssetFacts& asset = assets_[std::string(key)];
    if (!id_text || !nature) {
      asset.skipped = true;
      return;
    }
    asset.id = id;
    // Canonical when the text is the id as it is written (an unreadable one is no id's writing).
    asset.canonical_id = *id_text == asset.id.to_inline_text().view();
    asset.liability = model::is_liability(model::nature_from_db_text(*nature));
    learnt_.push_back(&asset);
  }

  // Gives each asset learnt, in the order learnt, the selections that take its UUID; an asset no
  // selection takes is skipped.
  void settle(const Filter& filter) {
    for (AssetFacts* asset : learnt_) {
      if (filter) {
        const auto found = filter->find(asset->id);
        asset->selections = found == filter->end() ? 0 : found->second;
      } else {
        asset->selections = 1;
      }
      if (asset->selections == 0) {
        asset->skipped = true;
        continue;
      }
      auto [slot, added] =
          slots_.try_emplace(asset->id, static_cast<std::uint32_t>(entries_.slot_ids.size()));
      if (added) {
        entries_.slot_ids.push_back(asset->id);
        entries_.slot_selections.push_back(0);
      }
      entries_.slot_selections[slot->second] |= asset->selections;
      asset->slot = slot->second;
    }
    learnt_.clear();
  }

  // Adds the row unless it is to be skipped. False when the kept row spells its asset id or date other
  // than canonically.
  bool collect(const infra::db::Row& row) {
    AssetFacts* asset = facts_of(row);
    if (asset == nullptr || asset->skipped) return true;
    const auto date_text = row.text_bytes(1), amount = row.text_bytes(2), rate = row.text_bytes(3);
    if (!date_text || !amount || !rate) return true;
    const auto date = Date::parse(*date_text);
    if (!date) return true;
    auto value = decimal_or_zero(Decimal::parse(*amount)).checked_mul(rate_of(*asset, *rate));
    if (!value) {
      for (std::size_t i = 0; i < entries_.overflow.size(); ++i) {
        auto& overflow = entries_.overflow[i];
        if ((asset->selections >> i & 1) && (!overflow || *date < overflow->first))
          overflow.emplace(*date, value.error());
      }
    } else {
      entries_.rows.push_back(Entry{date_key(*date), asset->slot, asset->liability ? -*value : *value});
    }
    return asset->canonical_id && Date::has_fixed_form(*date_text);
  }

  Entries take() { return std::move(entries_); }

 private:
  // The asset of the row's asset_id, none when no asset has that id.
  AssetFacts* facts_of(const infra::db::Row& row) {
    const auto key = row.text_bytes(0);
    if (!key) return nullptr;
    if (last_ != nullptr && *key == last_key_) return last_;
    const auto found = assets_.find(*key);
    if (found == assets_.end()) return nullptr;
    last_key_ = found->first;
    last_ = &found->second;
    return last_;
  }

  static const Decimal& rate_of(AssetFacts& asset, std::string_view text) {
    if (text != asset.rate_text) {
      asset.rate_text = text;
      asset.rate = decimal_or_zero(Decimal::parse(text));
    }
    return asset.rate;
  }

  platform::text::TextMap<AssetFacts> assets_;  // by the bytes of the asset's id
  std::vector<AssetFacts*> learnt_;             // not yet settled, in the order learnt
  std::unordered_map<Uuid, std::uint32_t> slots_;
  std::string_view last_key_;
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

// Learns every asset into the reader and gives the selections that take each UUID.
using AssetLearner = std::function<Result<Filter>(infra::db::Connection&, EntryReader&)>;

// The kept rows grouped by date, oldest first, each date's rows in the order read. The walk groups the
// rows by date itself, so they need no order as long as each asset has at most one row per date. The table
// keeps one row per asset id text and date text; only a row whose id or date is spelled other than
// canonically can meet another on the same asset and date, and only then are the rows read again in (date
// text, update time) order, so that the last one wins.
Result<Entries> read_entries(infra::db::Connection& connection, ValuationOrder order,
                             const AssetLearner& learn_assets, std::size_t selections) {
  EntryReader reader(selections);
  auto filter = learn_assets(connection, reader);
  if (!filter) return fwd(filter);
  reader.settle(*filter);
  bool canonical = true;
  auto read = each_row(connection, order == ValuationOrder::any ? kValuations : kValuationsByDate,
                       [&](const infra::db::Row& row) { canonical = reader.collect(row) && canonical; });
  if (!read) return fwd(read);
  if (!canonical && order == ValuationOrder::any)
    return read_entries(connection, ValuationOrder::by_date_then_update, learn_assets, selections);
  Entries entries = reader.take();
  sort_by_date(entries.rows);
  return entries;
}

// The timeline of one selection over the rows grouped by date.
Result<std::vector<model::TimelinePoint>> walk(const Entries& entries, std::size_t selection) {
  const auto taken = [&](const Entry& e) { return entries.slot_selections[e.slot] >> selection & 1; };
  const auto& rows = entries.rows;
  // Each slot's latest value, and their running sum: a date costs its own rows, not every asset.
  std::vector<std::optional<Decimal>> carried(entries.slot_ids.size());
  platform::DecimalSum running;
  std::vector<model::TimelinePoint> points;
  std::size_t dates = 0;
  std::optional<std::uint32_t> last_date;
  for (const Entry& e : rows) {
    if (!taken(e) || e.date == last_date) continue;
    ++dates;
    last_date = e.date;
  }
  points.reserve(dates);
  const Overflow& overflow = entries.overflow[selection];
  // Past every date key when nothing overflowed.
  const std::uint32_t overflow_key =
      overflow ? date_key(overflow->first) : std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0; i < rows.size();) {
    const std::uint32_t key = rows[i].date;
    bool any = false;
    for (; i < rows.size() && rows[i].date == key; ++i) {
      if (!taken(rows[i])) continue;
      // An overflowing product fails its date before any total of it, as it would fail the walk there.
      if (key >= overflow_key) return std::unexpected(out_of_range(overflow->first, overflow->second));
      any = true;
      auto& slot = carried[rows[i].slot];
      if (slot) running.remove(*slot);
      slot = rows[i].value;
      running.add(rows[i].value);
    }
    if (!any) continue;
    const Date date = key_date(key);
    auto total = running.total();
    if (!total) {
      auto afresh = sum_afresh(carried, entries.slot_ids, date);
      if (!afresh) return fwd(afresh);
      total = *afresh;
    }
    points.push_back(model::TimelinePoint{date, *total, *total});
  }
  if (overflow) return std::unexpected(out_of_range(overflow->first, overflow->second));
  return points;
}

// The assets as their id and nature columns give them, taken by `filter`.
AssetLearner natures_under(Filter filter) {
  return [filter = std::move(filter)](infra::db::Connection& connection,
                                      EntryReader& reader) -> Result<Filter> {
    auto assets = each_row(connection, kAssetNatures, [&](const infra::db::Row& row) { reader.learn(row); });
    if (!assets) return fwd(assets);
    return filter;
  };
}

// The timelines of the first `selections` selections.
Result<std::vector<std::vector<model::TimelinePoint>>> timelines(infra::db::Connection& connection,
                                                                 const AssetLearner& learn_assets,
                                                                 std::size_t selections) {
  if (selections > kMostSelections) return platform::fail("Too many asset selections for one timeline");
  auto entries = read_entries(connection, ValuationOrder::any, learn_assets, selections);
  if (!entries) return fwd(entries);
  const KeptRows kept(entries->rows);
  std::vector<std::vector<model::TimelinePoint>> out;
  out.reserve(selections);
  for (std::size_t i = 0; i < selections; ++i) {
    auto points = walk(*entries, i);
    if (!points) return fwd(points);
    out.push_back(std::move(*points));
  }
  return out;
}

}  // namespace

Decimal decimal_or_zero(const Result<Decimal>& parsed) {
  return parsed.value_or(Decimal());
}

Result<std::vector<std::vector<model::TimelinePoint>>> get_wealth_timelines(
    infra::db::Connection& connection, std::span<const std::vector<std::string>> selections) {
  return timelines(connection, natures_under(parse_filter(selections)), selections.size());
}

Result<std::vector<std::vector<model::TimelinePoint>>> get_wealth_timelines(
    infra::db::Connection& connection, std::size_t selections,
    const std::function<AssetSelections(const model::AssetRow&)>& select) {
  return timelines(
      connection,
      [&](infra::db::Connection& connection, EntryReader& reader) -> Result<Filter> {
        // As the lists of the ids of each selection's assets would take them: by UUID, each UUID in every
        // selection that takes a row of it.
        std::unordered_map<Uuid, Selections> filter;
        auto read = visit_assets(connection, [&](const model::AssetRow& row) {
          const auto id = Uuid::parse(row.id);
          reader.learn(row.id, row.id, row.nature, id.value_or(Uuid::nil()));
          if (const Selections taken = select(row); taken != 0 && id) filter[*id] |= taken;
        });
        if (!read) return fwd(read);
        return filter;
      },
      selections);
}

Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids) {
  auto one = asset_ids ? get_wealth_timelines(connection, std::span(&*asset_ids, 1))
                       : timelines(connection, natures_under(std::nullopt), 1);
  if (!one) return fwd(one);
  return std::move(one->front());
}

}  // namespace zantel_lib::read_model
