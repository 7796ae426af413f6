// Pull reader over an already parsed generic value (a command argument handed over by the
// dispatcher), with the same interface as TextReader so every codec is written once. Object keys come
// in ascending byte order, no key repeats, and errors carry no position. The value must outlive the
// reader; one thread at a time.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/json/field_naming.h"
#include "platform/json/kind.h"

namespace zantel_lib::platform::json {

class ValueReader : public FieldNaming {
 public:
  static constexpr bool from_text = false;

  explicit ValueReader(const nlohmann::json& value);

  Result<Kind> peek();
  Result<void> read_null();
  Result<bool> read_bool();
  Result<Number> read_number();
  Result<std::string_view> read_string();

  Result<void> begin_object();
  // `expected` is only a hint for the text reader: keys here are given as they are.
  Result<std::optional<std::string_view>> next_key(std::string_view expected = {});
  Result<void> end_object();
  Result<void> begin_array();
  Result<bool> next_element();
  // Fails with "invalid length N, expected fewer elements in array" when elements are left.
  Result<void> end_array();
  Result<void> skip_value();

  // A string, or an object of exactly one member ("invalid value: map, expected map with a single
  // key" otherwise); another type fails naming "string or map".
  Result<VariantName<std::string_view>> begin_variant();
  Result<void> end_variant(bool in_object);

  Result<void> finish() { return {}; }

  Error mismatch(std::string_view expected);
  Error error(std::string message) const { return Error(std::move(message)); }

  // The next value itself, for codecs that keep it whole.
  const nlohmann::json& take();

 private:
  struct Frame {
    const nlohmann::json* container;
    std::size_t next = 0;         // index of the next element, or of the next member in members_
    std::size_t members_end = 0;  // objects: end of this object's entries in members_
    std::size_t members_begin = 0;
  };
  const nlohmann::json& current() const { return *cur_; }

  const nlohmann::json* cur_;
  std::vector<Frame> frames_;
  // Members of the open objects, flattened; each frame owns the range it pushed.
  std::vector<std::pair<const std::string*, const nlohmann::json*>> members_;
};

}  // namespace zantel_lib::platform::json
