// Operations on a database as a whole: its image in memory and its copy onto another database.
#include <sqlite3.h>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::db {

void Image::Free::operator()(unsigned char* data) const {
  sqlite3_free(data);
}

Result<Image> Connection::serialize() {
  // One read transaction across the page reads: a commit elsewhere waits or comes wholly after.
  if (auto begun = execute("BEGIN"); !begun) return fwd(begun);
  // The first read takes the shared lock; it also tells a file that is no database.
  auto read =
      query_one("SELECT COUNT(*) FROM sqlite_schema", {}, [](const Row& row) { return row.get_int64(0); });
  if (!read) {
    (void)execute("ROLLBACK");
    return fwd(read);
  }
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db_, "main", &size, 0);
  (void)execute("COMMIT");
  if (data == nullptr && size > 0) return platform::fail("out of memory while copying the database");
  return Image(data, data == nullptr ? 0 : size);
}

Result<void> Connection::copy_into(Connection& target) {
  sqlite3_backup* backup = sqlite3_backup_init(target.db_, "main", db_, "main");
  if (backup == nullptr) return platform::fail(sqlite3_errmsg(target.db_));
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return platform::fail(sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) return platform::fail(sqlite3_errmsg(target.db_));
  return {};
}

}  // namespace zantel_lib::infra::db
