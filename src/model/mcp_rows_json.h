// The JSON form of the MCP data layer's rows: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/mcp_rows.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

// A file that reads or writes this row needs this header before its first use of the descriptor,
// because a template specialization must be declared before anything would instantiate the primary
// one.
template <>
struct Describe<model::InstitutionRow> {
  using T = model::InstitutionRow;
  static constexpr std::string_view name = "InstitutionRow";
  // With no icon the object has no "icon" key at all, whereas the records described with
  // Absent::Null keep the key and hold null.
  static constexpr Absent absent = Absent::Omit;
  // Each key is tied to its member by hand. Pairing "id" with &T::name would still compile, since
  // both are strings, so check key against member when editing. Entries follow the struct's member
  // order.
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("name", &T::name),
                      required("institution_type", &T::institution_type), optional("icon", &T::icon),
                      required("sort_order", &T::sort_order), required("is_visible", &T::is_visible));
};

template <>
struct Describe<model::CategoryRow> {
  using T = model::CategoryRow;
  static constexpr std::string_view name = "CategoryRow";
  static constexpr Absent absent = Absent::Omit;
  // None of these members is optional, so each key is present even for default values: a
  // sort_order of 0 is written as 0.
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("institution_id", &T::institution_id),
                      required("name", &T::name), required("sort_order", &T::sort_order));
};

template <>
struct Describe<model::AssetRow> {
  using T = model::AssetRow;
  static constexpr std::string_view name = "AssetRow";
  static constexpr Absent absent = Absent::Omit;
  // The member `texts` has no entry on purpose: it only keeps the storage behind the views alive
  // and is not data. The row, or a copy of it, must therefore live until writing is done. A
  // last_snapshot_value of 0 is a present value and keeps its key; only none drops it.
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("category_id", &T::category_id), required("name", &T::name),
      required("currency", &T::currency), required("current_quantity", &T::current_quantity),
      required("current_unit_price", &T::current_unit_price),
      required("current_market_value", &T::current_market_value),
      required("current_base_market_value", &T::current_base_market_value), required("status", &T::status),
      required("nature", &T::nature), required("liquidity", &T::liquidity), required("risk", &T::risk),
      required("tags", &T::tags), optional("attributes", &T::attributes),
      required("adjusted_cost_basis", &T::adjusted_cost_basis),
      required("adjusted_cost_basis_base", &T::adjusted_cost_basis_base),
      optional("last_snapshot_value", &T::last_snapshot_value),
      optional("last_snapshot_time", &T::last_snapshot_time),
      optional("latest_snapshot_time", &T::latest_snapshot_time), optional("created_at", &T::created_at));
};

// Has the same keys in the same order as the AssetSnapshot descriptor, but a missing note drops
// its key here and is null there.
template <>
struct Describe<model::SnapshotRow> {
  using T = model::SnapshotRow;
  static constexpr std::string_view name = "SnapshotRow";
  static constexpr Absent absent = Absent::Omit;
  // The decimals are text members, so they go out as JSON strings: a stored 1.50 stays "1.50" and
  // does not become the number 1.5. `texts` is left out here too.
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), required("amount", &T::amount),
                      required("currency", &T::currency), required("exchange_rate", &T::exchange_rate),
                      optional("note", &T::note), required("created_at", &T::created_at),
                      required("updated_at", &T::updated_at));
};

template <>
struct Describe<model::LifeEventRow> {
  using T = model::LifeEventRow;
  static constexpr std::string_view name = "LifeEventRow";
  static constexpr Absent absent = Absent::Omit;
  // Only the description can be absent; an empty description is still a value and keeps its key.
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("event_date", &T::event_date),
                      required("title", &T::title), optional("description", &T::description),
                      required("created_at", &T::created_at), required("updated_at", &T::updated_at));
};

template <>
struct Describe<model::ExchangeRateRow> {
  using T = model::ExchangeRateRow;
  static constexpr std::string_view name = "ExchangeRateRow";
  static constexpr Absent absent = Absent::Omit;
  // The rate is text, not a number. The three keys already stand in alphabetical order, so sorting
  // them changes nothing.
  static inline const auto fields = std::make_tuple(required("currency_code", &T::currency_code),
                                                    required("date", &T::date), required("rate", &T::rate));
};

}  // namespace zantel_lib::platform::json
