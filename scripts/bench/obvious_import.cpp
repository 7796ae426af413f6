/*
 * Fills the database from a JSON backup: the delete statements run first, then each list's insert
 * runs once per record, with the parameters in the order of the list's members. Positions are
 * recomputed last, once the rows of every list are in.
 */
#include "obvious_import.h"

#include <nlohmann/json.hpp>
#include <string>

#include "plain_import.h"
#include "plain_portfolio.h"

namespace plain {

void obvious_import(Db& db, const std::string& text) {
  // Parsing comes before BEGIN, so malformed text throws with the database untouched.
  const nlohmann::json document = nlohmann::json::parse(text);
  db.exec("BEGIN IMMEDIATE");
  for (const char* sql : import_deletes()) db.exec(sql);
  if (document["base_currency"].is_string()) {
    Stmt base(db, kImportBaseCurrency);
    base.text(1, document["base_currency"].get_ref<const std::string&>()).run();
  }
  for (const ImportedList& list : imported_lists()) {
    Stmt s(db, list.insert);
    for (const auto& record : document[std::string(list.key)]) {
      for (std::size_t i = 0; i < list.members.size(); ++i) {
        const int at = static_cast<int>(i + 1);
        const std::string member(list.members[i]);
        // A member the record lacks is treated as null and stored as NULL.
        const auto& v = record.contains(member) ? record[member] : nlohmann::json();
        if (v.is_null()) {
          sqlite3_bind_null(s.get(), at);
        } else if (v.is_boolean()) {
          sqlite3_bind_int64(s.get(), at, v.get<bool>());
        } else if (v.is_number_integer() && member == "sort_order") {
          // Only sort_order stays an integer; any other number is bound as a double.
          sqlite3_bind_int64(s.get(), at, v.get<std::int64_t>());
        } else if (v.is_number()) {
          sqlite3_bind_double(s.get(), at, v.get<double>());
        } else {
          std::string copy = v.is_string() ? v.get<std::string>() : v.dump();
          if (member == "liquidity") copy = import_liquidity(copy);
          // SQLITE_TRANSIENT makes SQLite take its own copy, as this string is gone before the
          // statement runs.
          sqlite3_bind_text(s.get(), at, copy.c_str(), -1, SQLITE_TRANSIENT);
        }
      }
      s.run();
    }
  }
  PositionWriter positions(db);
  for (const auto& asset : document["assets"]) positions.recompute(asset["id"].get<std::string>());
  db.exec("COMMIT");
}

}  // namespace plain
