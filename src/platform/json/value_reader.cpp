/*
 * Walks a parsed nlohmann::json tree in place, giving codecs the pull calls they would use on
 * text. One pointer marks the current value: it starts at the root, and next_key(), next_element()
 * and begin_variant() move it, while scalar reads look without consuming. Open containers sit on a
 * stack of frames, so each begin call that succeeds needs its matching end call, innermost first.
 * Type mismatches come back as errors that describe the value found.
 */
#include "platform/json/value_reader.h"

#include <nlohmann/json.hpp>

#include "platform/json/messages.h"

namespace zantel_lib::platform::json {

namespace {

std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "null";
    case nlohmann::json::value_t::boolean:
      return describe_bool(v.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return describe_number(Number::of_signed(v.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return describe_number(Number::of_unsigned(v.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return describe_number(Number::of_float(v.get<double>()));
    case nlohmann::json::value_t::string:
      return describe_string(v.get_ref<const std::string&>());
    case nlohmann::json::value_t::binary:
      return "byte array";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      break;
  }
  return "map";
}

}  // namespace

ValueReader::ValueReader(const nlohmann::json& value) : cur_(&value) {}

const nlohmann::json& ValueReader::take() {
  return *cur_;
}

// Binary data reports Array here, but begin_array() refuses it, so a codec that expects a sequence
// gets an error naming a byte array.
Result<Kind> ValueReader::peek() {
  switch (current().type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return Kind::Null;
    case nlohmann::json::value_t::boolean:
      return Kind::Bool;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return Kind::Number;
    case nlohmann::json::value_t::string:
      return Kind::String;
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::array:
      return Kind::Array;
    case nlohmann::json::value_t::object:
      break;
  }
  return Kind::Object;
}

Result<void> ValueReader::read_null() {
  if (!current().is_null()) return std::unexpected(mismatch("unit"));
  return {};
}

Result<bool> ValueReader::read_bool() {
  if (!current().is_boolean()) return std::unexpected(mismatch("a boolean"));
  return current().get<bool>();
}

Result<Number> ValueReader::read_number() {
  const auto& v = current();
  // Tested first because is_number_integer() is also true for unsigned values:
  // 18446744073709551615 read as int64_t would turn into -1.
  if (v.is_number_unsigned()) return Number::of_unsigned(v.get<uint64_t>());
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    // A non-negative value stored as signed becomes unsigned, as the text reader gives for plain
    // digits, so 5 has one form from either source.
    return i >= 0 ? Number::of_unsigned(static_cast<uint64_t>(i)) : Number::of_signed(i);
  }
  if (v.is_number_float()) return Number::of_float(v.get<double>());
  return std::unexpected(mismatch("a number"));
}

Result<std::string_view> ValueReader::read_string() {
  if (!current().is_string()) return std::unexpected(mismatch("a string"));
  return std::string_view(current().get_ref<const std::string&>());
}

Result<void> ValueReader::begin_object() {
  if (!current().is_object()) return std::unexpected(mismatch("a map"));
  const std::size_t begin = members_.size();
  // Pointers to the tree's own keys and values are appended behind those of the enclosing objects.
  // With an outer object of two members holding 0 to 2, an inner one of three takes 2 to 5, and
  // ending it cuts back to 2.
  for (const auto& [k, v] : current().items()) members_.emplace_back(&k, &v);
  frames_.push_back({cur_, begin, members_.size(), begin});
  return {};
}

Result<std::optional<std::string_view>> ValueReader::next_key(std::string_view) {
  Frame& f = frames_.back();
  if (f.next == f.members_end) return std::nullopt;
  const auto& [key, value] = members_[f.next++];
  cur_ = value;
  return std::optional<std::string_view>(*key);
}

Result<void> ValueReader::end_object() {
  members_.resize(frames_.back().members_begin);
  frames_.pop_back();
  return {};
}

Result<void> ValueReader::begin_array() {
  if (!current().is_array()) return std::unexpected(mismatch("a sequence"));
  frames_.push_back({cur_, 0, 0, 0});
  return {};
}

Result<bool> ValueReader::next_element() {
  Frame& f = frames_.back();
  if (f.next == f.container->size()) return false;
  cur_ = &(*f.container)[f.next++];
  return true;
}

Result<void> ValueReader::end_array() {
  // Copied because pop_back() destroys the frame, which is still needed for the check; the frame
  // is gone even when this fails.
  const Frame f = frames_.back();
  frames_.pop_back();
  if (f.next < f.container->size()) {
    // The length reported is the whole array's: 5 when three of five elements were read.
    return std::unexpected(error(invalid_length(f.container->size(), "fewer elements in array")));
  }
  return {};
}

Result<void> ValueReader::skip_value() {
  // Nothing to pass over: the next next_key() or next_element() replaces the current value whether
  // or not it was read.
  return {};
}

Result<VariantName<std::string_view>> ValueReader::begin_variant() {
  const auto& v = current();
  if (v.is_string()) return VariantName<std::string_view>{v.get_ref<const std::string&>(), false};
  if (!v.is_object()) return std::unexpected(mismatch("string or map"));
  if (v.size() != 1) return std::unexpected(error(invalid_value("map", "map with a single key")));
  const auto member = v.begin();
  // No frame is pushed for the one-member object. The current value becomes the member's value,
  // which end_variant() then requires to be null.
  cur_ = &*member;
  return VariantName<std::string_view>{member.key(), true};
}

Result<void> ValueReader::end_variant(bool in_object) {
  if (in_object && !current().is_null()) return std::unexpected(mismatch("unit"));
  return {};
}

Error ValueReader::mismatch(std::string_view expected) {
  return error(invalid_type(describe(current()), expected));
}

}  // namespace zantel_lib::platform::json
