// A backup-shaped document for the JSON readers: records of assets (strings, numbers, a list of tags, an
// optional text, a nested object with a list) and of valuations, its text written by our writer, and the
// two ways a program reads it into the same records with nlohmann::json: through its tree (parse, then
// each member taken out) and through its SAX reader (each event stored straight into its field, no tree).
#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/record.h"

namespace bench {

// Generates a repeatable document and gives two readers that rebuild the same records from its
// text. The Describe tables below name the keys for to_text, while read_through_tree and
// RecordsHandler::key spell them again as literals, so a renamed key must change in all three
// places. The tree reader throws on a missing required member or a wrong type; the SAX reader
// leaves a missing field at its default. In the handler, a key selects a target pointer or a
// state, the next value is stored through it, and the target is then cleared.
struct Meta {
  std::string source;
  int64_t revision = 0;
  std::vector<double> history;
  bool operator==(const Meta&) const = default;
};

struct Asset {
  std::string id;
  std::string category_id;
  std::string name;
  std::string currency;
  // Asset amounts are JSON numbers, while a Snapshot keeps its quantity and price as text, so only
  // assets exercise the conversion to double.
  double current_quantity = 0;
  double current_unit_price = 0;
  double current_market_value = 0;
  std::vector<std::string> tags;
  std::optional<std::string> attributes;
  int32_t sort_order = 0;
  // The SAX reader relies on this initializer when the key is absent, so it must agree with the
  // default in Describe and in read_through_tree.
  bool is_visible = true;
  Meta meta;
  std::optional<std::string> created_at;
  bool operator==(const Asset&) const = default;
};

// Filled by position in backup_shaped_text and read_through_tree. Nearly all members are strings,
// so swapping two of them here would still compile and silently mix up the values.
struct Snapshot {
  std::string id;
  std::string asset_id;
  std::string snapshot_date;
  std::string quantity;
  std::string unit_price;
  std::optional<std::string> note;
  std::string created_at;
  bool operator==(const Snapshot&) const = default;
};

// Equality is memberwise and compares doubles exactly, so a value that lost its last digit on the
// way through the text makes two documents differ.
struct Document {
  std::string version;
  std::string timestamp;
  std::vector<Asset> assets;
  std::vector<Snapshot> snapshots;
  bool operator==(const Document&) const = default;
};

}  // namespace bench

namespace zantel_lib::platform::json {

template <>
struct Describe<bench::Meta> {
  using T = bench::Meta;
  static constexpr std::string_view name = "Meta";
  static inline const auto fields = std::make_tuple(
      required("source", &T::source), required("revision", &T::revision), required("history", &T::history));
};

template <>
struct Describe<bench::Asset> {
  using T = bench::Asset;
  static constexpr std::string_view name = "Asset";
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("category_id", &T::category_id), required("name", &T::name),
      required("currency", &T::currency), required("current_quantity", &T::current_quantity),
      required("current_unit_price", &T::current_unit_price),
      required("current_market_value", &T::current_market_value), required("tags", &T::tags),
      optional("attributes", &T::attributes), defaulted("sort_order", &T::sort_order),
      defaulted("is_visible", &T::is_visible, true), required("meta", &T::meta),
      optional("created_at", &T::created_at));
};

template <>
struct Describe<bench::Snapshot> {
  using T = bench::Snapshot;
  static constexpr std::string_view name = "Snapshot";
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), optional("note", &T::note),
                      required("created_at", &T::created_at));
};

template <>
struct Describe<bench::Document> {
  using T = bench::Document;
  static constexpr std::string_view name = "Document";
  static inline const auto fields =
      std::make_tuple(required("version", &T::version), required("timestamp", &T::timestamp),
                      required("assets", &T::assets), required("snapshots", &T::snapshots));
};

}  // namespace zantel_lib::platform::json

namespace bench {

// The product wraps modulo 2^32, and since the multiplier is odd, different n give different first
// groups. For n = 1 the result is 9e3779b1-10b1-426f-9247-000000000001: 36 characters, which fit
// the buffer with their terminator.
inline std::string id_text(unsigned n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-10b1-426f-9247-%012x", n * 2654435761u, n);
  return buf;
}

// The text of a document of `assets` assets and `snapshots` valuations: names in several scripts and
// with escapes, every other asset with attributes, every fifth valuation with a note.
inline std::string backup_shaped_text(unsigned assets, std::size_t snapshots) {
  // Everything below derives from the loop counters and fixed strings, with no clock or random
  // source, so equal arguments build equal documents.
  Document doc{"1.0", "2024-05-01T08:30:00+00:00", {}, {}};
  const char* names[] = {"Checking account",
                         "\xe6\x8b\x9b\xe5\x95\x86\xe9\x93\xb6\xe8\xa1\x8c \xe6\xb4\xbb\xe6\x9c\x9f",
                         "Broker \"main\"", "Fonds d'\xc3\xa9pargne"};
  for (unsigned i = 0; i < assets; ++i) {
    Asset a;
    a.id = id_text(i);
    // Ten assets in a row share a category: assets 20 to 29 all get id_text(100002). The offset
    // keeps category ids apart from asset ids while there are at most 100000 assets.
    a.category_id = id_text(i / 10 + 100000);
    a.name = names[i % 4] + std::to_string(i);
    a.currency = i % 3 ? "USD" : "CNY";
    a.current_quantity = i * 1.25;
    // Adding 3 keeps the divisor from being zero and gives many prices a long fraction: asset 0
    // gets 33.33..., asset 1 exactly 25.
    a.current_unit_price = 100.0 / (i + 3);
    a.current_market_value = a.current_quantity * a.current_unit_price;
    a.tags = {"core", "long term", "tag" + std::to_string(i % 17)};
    // JSON held inside a string: its quotation marks have to be escaped in the written text, and
    // the readers give it back as plain text without parsing it further.
    if (i % 2) a.attributes = R"({"ticker_symbol":"ABC","interest_rate":0.035})";
    a.sort_order = static_cast<int32_t>(i);
    // The LL suffix makes the product 64 bits wide; with a plain 7 it would be computed as
    // unsigned and wrap for large i.
    a.meta = {"import", i * 7LL, {1.5, 2.25, i * 0.1}};
    a.created_at = "2024-01-01 00:00:00";
    doc.assets.push_back(std::move(a));
  }
  // Each pass adds one valuation, so i equals the size at the test. The modulo below needs assets
  // to be nonzero whenever valuations are asked for; with 6000 assets, valuation 6001 belongs to
  // asset 1.
  for (unsigned i = 0; doc.snapshots.size() < snapshots; ++i) {
    Snapshot s{id_text(i + 500000),
               id_text(i % assets),
               "2024-0" + std::to_string(i % 9 + 1) + "-15",
               std::to_string(i % 1000) + ".50",
               "12.3400",
               std::nullopt,
               "2024-05-01 08:30:00"};
    // The tab is a control character, which JSON allows in a string only in escaped form.
    if (i % 5 == 0) s.note = "monthly\tvaluation \xe2\x9c\x93";
    doc.snapshots.push_back(std::move(s));
  }
  return zantel_lib::platform::json::to_text(doc);
}

// Through nlohmann's tree: the whole document parsed, then each record's members taken out by name.
inline Document read_through_tree(const std::string& text) {
  // Throws on malformed text, unlike read_through_sax, which returns an empty document.
  const nlohmann::json tree = nlohmann::json::parse(text);
  Document doc;
  doc.version = tree.at("version").get<std::string>();
  doc.timestamp = tree.at("timestamp").get<std::string>();
  // An absent key and an explicit null both give nullopt; any other value that is not a string
  // throws in get.
  const auto optional_text = [](const nlohmann::json& object, const char* key) -> std::optional<std::string> {
    const auto at = object.find(key);
    if (at == object.end() || at->is_null()) return std::nullopt;
    return at->get<std::string>();
  };
  for (const auto& a : tree.at("assets")) {
    Asset asset;
    asset.id = a.at("id").get<std::string>();
    asset.category_id = a.at("category_id").get<std::string>();
    asset.name = a.at("name").get<std::string>();
    asset.currency = a.at("currency").get<std::string>();
    asset.current_quantity = a.at("current_quantity").get<double>();
    asset.current_unit_price = a.at("current_unit_price").get<double>();
    asset.current_market_value = a.at("current_market_value").get<double>();
    asset.tags = a.at("tags").get<std::vector<std::string>>();
    asset.attributes = optional_text(a, "attributes");
    // value() falls back only when the key is absent, where at() would throw.
    asset.sort_order = a.value("sort_order", 0);
    asset.is_visible = a.value("is_visible", true);
    const auto& meta = a.at("meta");
    asset.meta = {meta.at("source").get<std::string>(), meta.at("revision").get<int64_t>(),
                  meta.at("history").get<std::vector<double>>()};
    asset.created_at = optional_text(a, "created_at");
    doc.assets.push_back(std::move(asset));
  }
  for (const auto& s : tree.at("snapshots")) {
    // Positional, in the order of Snapshot's members.
    doc.snapshots.push_back({s.at("id").get<std::string>(), s.at("asset_id").get<std::string>(),
                             s.at("snapshot_date").get<std::string>(), s.at("quantity").get<std::string>(),
                             s.at("unit_price").get<std::string>(), optional_text(s, "note"),
                             s.at("created_at").get<std::string>()});
  }
  return doc;
}

// Through nlohmann's SAX reader: each key names the field its value goes to, and each value is moved
// into that field as it is read. A handler without virtual calls; keys it does not know are skipped.
class RecordsHandler {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  Document document;

  // Only an optional field takes null. For a plain field the null is ignored and the default
  // stays.
  bool null() {
    if (skipped_) return true;
    if (optional_) *optional_ = std::nullopt;
    return clear();
  }
  bool boolean(bool v) {
    if (skipped_) return true;
    if (flag_) *flag_ = v;
    return clear();
  }
  bool number_integer(number_integer_t v) { return number(static_cast<double>(v), v); }
  // The parser reports integers without a minus sign here and negative ones through
  // number_integer, so the revisions written above arrive by this path.
  bool number_unsigned(number_unsigned_t v) {
    return number(static_cast<double>(v), static_cast<number_integer_t>(v));
  }
  bool number_float(number_float_t v, const string_t&) { return number(v, static_cast<number_integer_t>(v)); }
  // The parser hands over its own string by non-const reference, so the text can be moved out
  // instead of copied. At most one of the targets is set, so it is moved only once.
  bool string(string_t& v) {
    if (skipped_) return true;
    if (text_) *text_ = std::move(v);
    if (optional_) *optional_ = std::move(v);
    // List elements have no key of their own, so the state picks the destination; clear() leaves
    // in_ alone and the next element lands here too.
    if (in_ == In::Tags) asset().tags.push_back(std::move(v));
    return clear();
  }
  // JSON text has no binary values; the parser's interface still requires the method.
  bool binary(binary_t&) { return true; }
  bool start_object(std::size_t) {
    // Counts the nesting under an unknown key. For {"a":[1]} the count goes 1, 2, then back to 1
    // and 0, and everything between is ignored.
    if (skipped_ || (depth_ > 0 && !known_)) return ++skipped_, true;
    ++depth_;
    if (in_ == In::Assets) {
      // Growing the vector may move earlier assets, but no target pointer is live here: pointers
      // last only from a key to its value.
      document.assets.emplace_back();
      in_ = In::Asset;
    } else if (in_ == In::Snapshots) {
      document.snapshots.emplace_back();
      in_ = In::Snapshot;
    } else if (in_ == In::Asset) {
      in_ = In::Meta;
    }
    return clear();
  }
  bool end_object() {
    if (skipped_) return --skipped_, true;
    --depth_;
    // Needed when the record's last member was an unknown container: known_ is then still false,
    // and the next record in the array would be skipped as well.
    known_ = true;
    if (in_ == In::Meta) {
      in_ = In::Asset;
    } else if (in_ == In::Asset) {
      in_ = In::Assets;
    } else if (in_ == In::Snapshot) {
      in_ = In::Snapshots;
    }
    return true;
  }
  bool start_array(std::size_t) {
    if (skipped_ || !known_) return ++skipped_, true;
    ++depth_;
    clear();
    return true;
  }
  bool end_array() {
    if (skipped_) return --skipped_, true;
    --depth_;
    known_ = true;
    if (in_ == In::Tags) {
      in_ = In::Asset;
    } else if (in_ == In::History) {
      in_ = In::Meta;
    } else {
      // Assets and Snapshots both sit directly in the top object.
      in_ = In::Top;
    }
    return true;
  }
  // Clears the old target, then picks the new one by the current state. The returns use the comma
  // operator: the assignment is done first, then true is returned so that parsing goes on.
  bool key(string_t& k) {
    if (skipped_) return true;
    clear();
    switch (in_) {
      case In::Top:
        if (k == "version") return text_ = &document.version, true;
        if (k == "timestamp") return text_ = &document.timestamp, true;
        if (k == "assets") return in_ = In::Assets, true;
        if (k == "snapshots") return in_ = In::Snapshots, true;
        break;
      case In::Asset: {
        Asset& a = asset();
        if (k == "id") return text_ = &a.id, true;
        if (k == "category_id") return text_ = &a.category_id, true;
        if (k == "name") return text_ = &a.name, true;
        if (k == "currency") return text_ = &a.currency, true;
        if (k == "current_quantity") return real_ = &a.current_quantity, true;
        if (k == "current_unit_price") return real_ = &a.current_unit_price, true;
        if (k == "current_market_value") return real_ = &a.current_market_value, true;
        // Lists change the state instead of setting a pointer; end_array changes it back.
        if (k == "tags") return in_ = In::Tags, true;
        if (k == "attributes") return optional_ = &a.attributes, true;
        if (k == "sort_order") return int32_ = &a.sort_order, true;
        if (k == "is_visible") return flag_ = &a.is_visible, true;
        // The state stays at Asset; start_object moves it to Meta when the nested object opens.
        if (k == "meta") return true;
        if (k == "created_at") return optional_ = &a.created_at, true;
        break;
      }
      case In::Meta: {
        Meta& m = asset().meta;
        if (k == "source") return text_ = &m.source, true;
        if (k == "revision") return int64_ = &m.revision, true;
        if (k == "history") return in_ = In::History, true;
        break;
      }
      case In::Snapshot: {
        Snapshot& s = document.snapshots.back();
        if (k == "id") return text_ = &s.id, true;
        if (k == "asset_id") return text_ = &s.asset_id, true;
        if (k == "snapshot_date") return text_ = &s.snapshot_date, true;
        if (k == "quantity") return text_ = &s.quantity, true;
        if (k == "unit_price") return text_ = &s.unit_price, true;
        if (k == "note") return optional_ = &s.note, true;
        if (k == "created_at") return text_ = &s.created_at, true;
        break;
      }
      default:
        break;
    }
    // A scalar that follows finds no target and is dropped; a container raises skipped_.
    known_ = false;
    return true;
  }
  // Returning false makes sax_parse report failure to read_through_sax.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class In { Top, Assets, Asset, Tags, Meta, History, Snapshots, Snapshot };
  Asset& asset() { return document.assets.back(); }
  // Takes both forms of the number because the field's type, not the way the number was written,
  // decides which is stored: a double field may arrive as an integer.
  bool number(double real, number_integer_t integer) {
    if (skipped_) return true;
    if (real_) *real_ = real;
    if (int32_) *int32_ = static_cast<int32_t>(integer);
    if (int64_) *int64_ = integer;
    if (in_ == In::History) asset().meta.history.push_back(real);
    return clear();
  }
  // Resets the target but not in_ or the depth counts. Returns true so that handlers can end with
  // it, since false would stop the parser.
  bool clear() {
    known_ = true;
    text_ = nullptr;
    optional_ = nullptr;
    real_ = nullptr;
    int32_ = nullptr;
    int64_ = nullptr;
    flag_ = nullptr;
    return true;
  }

  In in_ = In::Top;
  int depth_ = 0;
  int skipped_ = 0;    // open containers under a key not known
  bool known_ = true;  // the last key names a field
  // At most one of these pointers is set at a time. They point into document, whose vectors may
  // reallocate, so they must not outlive the value they wait for.
  std::string* text_ = nullptr;
  std::optional<std::string>* optional_ = nullptr;
  double* real_ = nullptr;
  int32_t* int32_ = nullptr;
  int64_t* int64_ = nullptr;
  bool* flag_ = nullptr;
};

inline Document read_through_sax(const std::string& text) {
  RecordsHandler handler;
  if (!nlohmann::json::sax_parse(text, &handler)) return {};
  // A member of a local is not moved implicitly on return; without std::move the whole document
  // would be copied.
  return std::move(handler.document);
}

}  // namespace bench
