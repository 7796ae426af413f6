// The row records of the MCP data layer and how one result row becomes one: asset columns by position,
// the other tables' columns looked up by name (once per statement run, on its first row), tag texts
// normalised to their UpperCamelCase spellings, JSON columns parsed leniently. Readers over rows of the
// caller's statement; the caller's thread.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/enums.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

using infra::db::Row;
using model::AssetRow;
using model::CategoryRow;
using model::ExchangeRateRow;
using model::InstitutionRow;
using model::LifeEventRow;
using model::SnapshotRow;
using platform::Result;

// Stored tag texts, read as model/enums.h reads them: the accepted texts in any ASCII case; any other text
// gives Active, Asset, VeryHigh, Low.
model::AssetStatus parse_status(std::string_view text);
model::AssetNature parse_nature(std::string_view text);
model::AssetLiquidity parse_liquidity(std::string_view text);
model::AssetRisk parse_risk(std::string_view text);

// Where the columns a mapping asks for sit in a statement's rows: the n-th name asked is found on the
// first row and its position kept for the rows after it. One layout serves the rows of one run.
class ColumnLayout {
 public:
  // The position of the column `name`, asked as the `read`-th of the row; -1 when the row has none.
  int index(const Row& row, std::size_t read, std::string_view name) {
    // The mappings pass literals: on the rows after the first, the same name is the same pointer.
    if (read < slots_.size()) {
      const std::string_view kept = slots_[read].first;
      if (kept.data() == name.data() && kept.size() == name.size()) return slots_[read].second;
    }
    return find(row, read, name);
  }

 private:
  int find(const Row& row, std::size_t read, std::string_view name);

  std::vector<std::pair<std::string_view, int>> slots_;  // names are the mappings' literals
};

// Each fails with the error of the first required column that cannot be read.
Result<InstitutionRow> map_institution_row(const Row& row, ColumnLayout& layout);
Result<CategoryRow> map_category_row(const Row& row, ColumnLayout& layout);
Result<LifeEventRow> map_life_event_row(const Row& row, ColumnLayout& layout);
Result<ExchangeRateRow> map_exchange_rate_row(const Row& row, ColumnLayout& layout);

// A mapping with the layout of the statement run it reads: make one per query.
template <class T, Result<T> (*Map)(const Row&, ColumnLayout&)>
struct RowReader {
  ColumnLayout layout;
  Result<T> operator()(const Row& row) { return Map(row, layout); }
};
using InstitutionRows = RowReader<InstitutionRow, map_institution_row>;
using CategoryRows = RowReader<CategoryRow, map_category_row>;
using LifeEventRows = RowReader<LifeEventRow, map_life_event_row>;
using ExchangeRateRows = RowReader<ExchangeRateRow, map_exchange_rate_row>;

// The asset columns, in the order the asset mappings read them by position: every asset query selects
// exactly these, so a row needs no look-up by name. The assets table has no base-value columns, so
// both base values are always the stored values themselves.
inline constexpr std::string_view kAssetColumns =
    "tags, attributes, current_market_value, adjusted_cost_basis, status, nature, liquidity, risk, id, "
    "category_id, name, currency, current_quantity, current_unit_price, last_snapshot_value, "
    "last_snapshot_time, latest_snapshot_time, created_at";
inline constexpr int kAssetMarketValueColumn = 2;

// Where the texts of the rows of one statement run are copied: blocks that never move, owned together by
// every row read into them. The first text that needs room makes the first block.
class RowTexts {
 public:
  // A copy of `text` that lives as long as any row holding owner().
  std::string_view keep(std::string_view text) {
    if (text.size() > left_) make_room(text.size());
    char* at = free_;
    std::copy(text.begin(), text.end(), at);
    free_ += text.size();
    left_ -= text.size();
    return {at, text.size()};
  }
  std::optional<std::string_view> keep(std::optional<std::string_view> text) {
    return text ? std::optional(keep(*text)) : std::nullopt;
  }
  model::TextOwner owner() const { return {blocks_}; }

 private:
  struct Blocks;
  // A new block of at least `size` bytes to copy into.
  void make_room(std::size_t size);

  std::shared_ptr<Blocks> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

// The valuation rows of one statement run, their texts kept together, so that a row costs no allocation
// of its own. Fails with the error of the first required column that cannot be read.
struct SnapshotRows {
  ColumnLayout layout;
  RowTexts texts;
  Result<SnapshotRow> operator()(const Row& row);
};

// A row with texts of its own.
Result<AssetRow> map_asset_row(const Row& row);
// The same into `out`, its texts kept in `texts`. After a failure `out` holds a mix of old and new values.
Result<void> read_asset_row(const Row& row, RowTexts& texts, AssetRow& out);

// Positional reads of rows that make no record.
Result<std::pair<std::string, std::optional<std::string>>> read_metadata_pair(const Row& row);
Result<std::string> read_currency_code(const Row& row);

}  // namespace zantel_lib::read_model
