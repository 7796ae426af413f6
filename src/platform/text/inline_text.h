// A short text held inside the value itself, so that identifiers, dates and decimals can be written out
// in hot loops (bound to a statement, appended to a buffer) without a heap allocation. A value type;
// any thread.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace zantel_lib::platform::text {

template <std::size_t Capacity>
class InlineText {
 public:
  static constexpr std::size_t capacity = Capacity;

  // The writer fills data() with at most `capacity` characters and then sets their count.
  char* data() { return chars_.data(); }
  void set_size(std::size_t size) {
    assert(size <= Capacity);
    size_ = size;
  }

  std::string_view view() const { return {chars_.data(), size_}; }
  std::string str() const { return std::string(view()); }

 private:
  std::array<char, Capacity> chars_;
  std::size_t size_ = 0;
};

}  // namespace zantel_lib::platform::text
