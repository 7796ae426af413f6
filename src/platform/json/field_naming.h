// How a reader's error names the member of a record whose value did not read: "field `created_at`: "
// in front of the error, which keeps its position. A reader stops at its first error, so the innermost
// record names the member and the records around it pass the error on as it is. Each reader holds one;
// one thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::json {

class FieldNaming {
 public:
  // `error`, met reading the value of member `key`, named once.
  Error in_field(std::string_view key, Error error) {
    if (named_) return error;
    named_ = true;
    return Error("field `" + std::string(key) + "`: " + error.message());
  }
  // An error that names its field itself ("missing field `k`"), which the records around it keep.
  Error named(Error error) {
    named_ = true;
    return error;
  }

 private:
  bool named_ = false;
};

}  // namespace zantel_lib::platform::json
