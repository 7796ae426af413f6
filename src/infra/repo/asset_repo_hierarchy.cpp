// Institutions and asset categories: levels 1 and 2 of the account hierarchy.
#include "infra/repo/asset_repo.h"
#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"
#include "platform/log/log.h"

namespace zantel_lib::infra::repo::asset_repo {

namespace {

constexpr std::string_view kTarget = "zantel_lib::infra::repo::asset_repo";

// The numbers follow the column order, and create_institution must list its values the same way.
// With no conflict clause, a row that breaks a constraint of the table fails the insert instead of
// replacing what is stored.
constexpr std::string_view kInsertInstitution =
    "INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The id comes last here, as ?6, while the insert binds it as ?1, so the two value lists are not
// interchangeable.
constexpr std::string_view kUpdateInstitution =
    "UPDATE institutions SET name = ?1, institution_type = ?2, icon = ?3, sort_order = ?4, is_visible = ?5 "
    "WHERE id = ?6";
constexpr std::string_view kDeleteInstitution = "DELETE FROM institutions WHERE id = ?1";
constexpr std::string_view kDeleteAllInstitutions = "DELETE FROM institutions";
// map_institution_row reads these columns by position, 0 to 5, so a change to this list must be
// made there too. Rows with equal sort_order come in no fixed order.
constexpr std::string_view kSelectInstitutions =
    "SELECT id, name, institution_type, icon, sort_order, is_visible FROM institutions ORDER BY sort_order "
    "ASC";

constexpr std::string_view kInsertCategory =
    "INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)";
// Sets institution_id as well, so an update can move a category to another institution.
constexpr std::string_view kUpdateCategory =
    "UPDATE asset_categories SET institution_id = ?1, name = ?2, sort_order = ?3 WHERE id = ?4";
constexpr std::string_view kDeleteCategory = "DELETE FROM asset_categories WHERE id = ?1";
constexpr std::string_view kDeleteAllCategories = "DELETE FROM asset_categories";
// Sorted across institutions, not grouped by them: two institutions with categories at 0 and 1
// each come back as 0, 0, 1, 1.
constexpr std::string_view kSelectAllCategories =
    "SELECT id, institution_id, name, sort_order FROM asset_categories ORDER BY sort_order ASC";
constexpr std::string_view kSelectCategoriesByInstitution =
    "SELECT id, institution_id, name, sort_order FROM asset_categories WHERE institution_id = ?1 "
    "ORDER BY sort_order ASC";
// EXISTS yields one row holding 0 or 1 even when nothing matches, which is what lets
// category_name_exists use query_one.
constexpr std::string_view kCategoryNameExists =
    "SELECT EXISTS(SELECT 1 FROM asset_categories WHERE institution_id = ?1 AND name = ?2)";
constexpr std::string_view kCountCategories =
    "SELECT COUNT(*) FROM asset_categories WHERE institution_id = ?1";

Result<model::Institution> map_institution_row(const db::Row& row) {
  ColumnReader columns(row);
  model::Institution institution;
  // An id text that is no UUID gives the nil UUID and no error, so several such rows would share
  // one id. A column that cannot be read still fails the row in finish.
  institution.id = columns.uuid_or_nil(0);
  institution.name = columns.text(1);
  // The parsed type does not pass through take, so this step adds no error to the reader. After a
  // failed read it parses an empty text, and finish then discards the result.
  institution.institution_type = parse_institution_type(columns.text(2));
  institution.icon = columns.optional_text(3);
  institution.sort_order = columns.int32(4);
  institution.is_visible = columns.boolean(5);
  return columns.finish(std::move(institution));
}

Result<model::AssetCategory> map_category_row(const db::Row& row) {
  ColumnReader columns(row);
  model::AssetCategory category;
  category.id = columns.uuid_or_nil(0);
  category.institution_id = columns.uuid_or_nil(1);
  category.name = columns.text(2);
  category.sort_order = columns.int32(3);
  return columns.finish(std::move(category));
}

}  // namespace

Result<void> create_institution(Connection& connection, const model::Institution& institution) {
  const std::string id = institution.id.to_string();
  const std::string_view type = model::to_text(institution.institution_type);
  // Logged before the insert runs, so the line marks an attempt and appears even when the insert
  // fails.
  platform::log::info(kTarget, "Repo: create_institution inserting id: {}, type: {}", id, type);
  return platform::with_context(
      execute(connection, kInsertInstitution,
              {id, institution.name, type, institution.icon, institution.sort_order, institution.is_visible}),
      "Failed to create institution");
}

// The shared execute drops the change count, so an id that matches no row still returns success.
Result<void> update_institution(Connection& connection, const model::Institution& institution) {
  return platform::with_context(
      execute(connection, kUpdateInstitution,
              {institution.name, model::to_text(institution.institution_type), institution.icon,
               institution.sort_order, institution.is_visible, institution.id.to_string()}),
      "Failed to update institution");
}

Result<void> delete_institution(Connection& connection, const Uuid& id) {
  return platform::with_context(execute(connection, kDeleteInstitution, {id.to_string()}),
                                "Failed to delete institution");
}

// Passes the error on without added context, unlike the delete of a single institution.
Result<void> delete_all_institutions(Connection& connection) {
  return execute(connection, kDeleteAllInstitutions);
}

// Hidden institutions are included: is_visible is returned with each row but not filtered on.
Result<std::vector<model::Institution>> get_institutions(Connection& connection) {
  return connection.query_rows(kSelectInstitutions, {}, map_institution_row);
}

Result<void> create_category(Connection& connection, const model::AssetCategory& category) {
  return platform::with_context(execute(connection, kInsertCategory,
                                        {category.id.to_string(), category.institution_id.to_string(),
                                         category.name, category.sort_order}),
                                "Failed to create category");
}

Result<void> update_category(Connection& connection, const model::AssetCategory& category) {
  return platform::with_context(execute(connection, kUpdateCategory,
                                        {category.institution_id.to_string(), category.name,
                                         category.sort_order, category.id.to_string()}),
                                "Failed to update category");
}

Result<void> delete_category(Connection& connection, const Uuid& id) {
  return platform::with_context(execute(connection, kDeleteCategory, {id.to_string()}),
                                "Failed to delete category");
}

Result<void> delete_all_categories(Connection& connection) {
  return execute(connection, kDeleteAllCategories);
}

Result<std::vector<model::AssetCategory>> get_all_categories(Connection& connection) {
  return connection.query_rows(kSelectAllCategories, {}, map_category_row);
}

// Filters by the to_string() text of the id, so it relies on stored ids having that same form, as
// create_category writes them.
Result<std::vector<model::AssetCategory>> get_categories_by_institution(Connection& connection,
                                                                        const Uuid& institution_id) {
  return connection.query_rows(kSelectCategoriesByInstitution, {institution_id.to_string()},
                               map_category_row);
}

// A category's own row counts too: asking about the name it already has in its institution gives
// true, which a check before an update has to allow for.
Result<bool> category_name_exists(Connection& connection, const Uuid& institution_id, std::string_view name) {
  return connection.query_one(kCategoryNameExists, {institution_id.to_string(), name},
                              [](const db::Row& row) { return row.get_bool(0); });
}

// COUNT(*) gives a row even for an institution without categories, holding 0, so query_one has
// something to read.
Result<std::int64_t> count_categories_in_institution(Connection& connection, const Uuid& institution_id) {
  return connection.query_one(kCountCategories, {institution_id.to_string()},
                              [](const db::Row& row) { return row.get_int64(0); });
}

}  // namespace zantel_lib::infra::repo::asset_repo
