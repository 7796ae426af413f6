#pragma once
// The log target of opening and migrating the database.
#include <string_view>

namespace zantel_lib::infra::db {

inline constexpr std::string_view kLogTarget = "zantel_lib::infra::db";

}  // namespace zantel_lib::infra::db
