// The compact writer of a whole value, declared alone for a header whose templates write values but that
// should not carry the codecs: its definition comes with platform/json/record.h, which every file that
// writes a record includes through the record's JSON header.
#pragma once

#include <string>

namespace zantel_lib::platform::json {

template <class T>
std::string to_text(const T& v);

}  // namespace zantel_lib::platform::json
