/*
 * Tests how institutions and categories are stored, listed, updated and deleted, using the
 * repository functions on the connection the fixture supplies. Valid data goes in through those
 * functions, while raw SQL plants values they would not write, to show which ones are read with a
 * fallback and which fail the whole list. Other tests cover the order of lists, the context
 * wrapped around engine errors, and deletes that cascade from institution to category to asset.
 */
#include <gtest/gtest.h>

#include "infra/repo/asset_repo.h"
#include "infra/repo/repo_fixture.h"
#include "platform/log/log_capture.h"

namespace zantel_lib::infra::repo::asset_repo {
namespace {

using model::InstitutionType;
using test::outcome;
using test::rows;

class InstitutionRepo : public test::RepoTest {};

TEST_F(InstitutionRepo, StoresUpdatesListsAndDeletes) {
  // The broker is created first but has the higher sort order, so the list below must put the
  // wallet first.
  model::Institution broker{Uuid::new_v4(), "Broker", InstitutionType::Securities, "chart", 2, false};
  model::Institution wallet{Uuid::new_v4(), "Wallet", InstitutionType::PaymentPlatform,
                            std::nullopt,   1,        true};
  ASSERT_TRUE(create_institution(conn(), broker));
  ASSERT_TRUE(create_institution(conn(), wallet));
  EXPECT_EQ(*get_institutions(conn()), (std::vector<model::Institution>{wallet, broker}));
  // Reads the columns directly to pin down the stored form: the type as lower-case text with
  // underscores and the flag as 1 or 0. A round trip through the repository alone would not notice
  // a change in either.
  EXPECT_EQ(rows(conn(), "SELECT institution_type, is_visible FROM institutions ORDER BY sort_order"),
            (std::vector<std::string>{"payment_platform|1", "securities|0"}));

  // Every field except the id changes, including an icon that goes back to null. Sort order 0 also
  // moves the broker ahead of the wallet.
  broker.name = "Broker Two";
  broker.institution_type = InstitutionType::CryptoExchange;
  broker.icon.reset();
  broker.sort_order = 0;
  broker.is_visible = true;
  ASSERT_TRUE(update_institution(conn(), broker));
  EXPECT_EQ(*get_institutions(conn()), (std::vector<model::Institution>{broker, wallet}));

  // An id that matches nothing changes nothing and is no error.
  EXPECT_TRUE(
      update_institution(conn(), {Uuid::new_v4(), "x", InstitutionType::Other, std::nullopt, 0, true}));
  EXPECT_TRUE(delete_institution(conn(), Uuid::new_v4()));
  ASSERT_TRUE(delete_institution(conn(), broker.id));
  EXPECT_EQ(*get_institutions(conn()), std::vector<model::Institution>{wallet});
}

TEST_F(InstitutionRepo, UnusableStoredValuesFallBack) {
  struct Case {
    std::string id, type;
    std::optional<std::string> icon;
    int is_visible;
    model::Institution read;
  };
  const Uuid known = Uuid::new_v4();
  // An id that is no UUID reads as nil. Type names match by exact case, so "Bank" is as unknown as
  // "unheard_of" and becomes Other. Any non-zero is_visible counts as true, shown by the 2.
  const Case cases[] = {
      {"abc", "bank", std::nullopt, 1, {Uuid::nil(), "n", InstitutionType::Bank, std::nullopt, 0, true}},
      {known.to_string(), "Bank", "i", 2, {known, "n", InstitutionType::Other, "i", 0, true}},
      {known.to_string(),
       "unheard_of",
       std::nullopt,
       0,
       {known, "n", InstitutionType::Other, std::nullopt, 0, false}},
      {known.to_string(),
       "payment_platform",
       std::nullopt,
       1,
       {known, "n", InstitutionType::PaymentPlatform, std::nullopt, 0, true}},
      // Upper-case UUID text is still a UUID.
      {"6F9619FF-8B86-D011-B42D-00C04FC964FF",
       "wallet",
       std::nullopt,
       1,
       {*Uuid::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff"), "n", InstitutionType::Wallet, std::nullopt, 0,
        true}},
  };
  for (const auto& c : cases) {
    // Several cases reuse the same id, which is unique in the table, so the previous row has to go
    // first.
    raw("DELETE FROM institutions");
    raw("INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) "
        "VALUES (?1, 'n', ?2, ?3, 0, ?4)",
        {c.id, c.type, c.icon, c.is_visible});
    auto listed = get_institutions(conn());
    ASSERT_TRUE(listed) << listed.error().message();
    EXPECT_EQ(*listed, std::vector<model::Institution>{c.read}) << c.id << " " << c.type;
  }
}

TEST_F(InstitutionRepo, ValuesWithoutAFallbackFailTheList) {
  struct Case {
    std::string set;  // applied to the one stored row
    std::string error;
  };
  // TEXT columns turn numbers into text, so a blob is what stands for a stored value of another type.
  const Case cases[] = {
      {"id = x'07'", "Invalid column type Blob at index: 0, name: id"},
      {"name = x'00'", "Invalid column type Blob at index: 1, name: name"},
      {"icon = x'03'", "Invalid column type Blob at index: 3, name: icon"},
      {"sort_order = 'first'", "Invalid column type Text at index: 4, name: sort_order"},
      {"sort_order = 2147483648", "Integer 2147483648 out of range at index 4"},
      {"is_visible = NULL", "Invalid column type Null at index: 5, name: is_visible"},
  };
  for (const auto& c : cases) {
    raw("DELETE FROM institutions");
    add_institution();
    // The first row stays valid and only "Second" is damaged, so the case shows that one
    // unreadable row fails the list instead of being skipped.
    add_institution("Second", 1);
    raw("UPDATE institutions SET " + c.set + " WHERE name = 'Second'");
    EXPECT_EQ(outcome(get_institutions(conn())), c.error) << c.set;
  }
}

TEST_F(InstitutionRepo, WritesWrapTheEngineErrorInTheirContext) {
  const auto institution = add_institution();
  auto twice = create_institution(conn(), institution);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message(), "Failed to create institution");
  // The outer message names the operation, and the engine's own text is kept as its cause.
  EXPECT_EQ(twice.error().causes(), std::vector<std::string>{"UNIQUE constraint failed: institutions.id"});

  const auto category = add_category(institution.id);
  auto again = create_category(conn(), category);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Failed to create category");

  // The institution id is freshly made and matches no row, so this also shows that foreign keys
  // are enforced on the fixture's connection.
  auto orphan = create_category(conn(), {Uuid::new_v4(), Uuid::new_v4(), "x", 0});
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().full(),
            "Failed to create category\n\nCaused by:\n    FOREIGN KEY constraint failed");

  auto moved = update_category(conn(), {category.id, Uuid::new_v4(), "x", 0});
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "Failed to update category");

  // The delete-all operations return the engine's error itself.
  raw("CREATE TRIGGER keep BEFORE DELETE ON asset_categories BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(outcome(delete_all_categories(conn())), "kept");
  // Unlike delete-all, the single delete adds its context, which takes the place of "kept" as the
  // outer message.
  EXPECT_EQ(outcome(delete_category(conn(), category.id)), "Failed to delete category");
}

TEST_F(InstitutionRepo, LogsTheCreatedInstitution) {
  // Has to exist before the insert, since the line it looks for is logged while the institution is
  // being created.
  platform::log::Capture capture;
  const auto institution = add_institution();
  EXPECT_TRUE(capture.contains("Repo: create_institution inserting id: " + institution.id.to_string() +
                               ", type: bank"));
}

class CategoryRepo : public test::RepoTest {};

TEST_F(CategoryRepo, ListsBySortOrderAndPerInstitution) {
  const auto bank = add_institution("Bank");
  const auto broker = add_institution("Broker");
  // Created in descending sort order, so a list in insertion order would not pass.
  const auto savings = add_category(bank.id, "Savings", 2);
  const auto cash = add_category(bank.id, "Cash", 1);
  const auto stocks = add_category(broker.id, "Stocks", 0);
  EXPECT_EQ(*get_all_categories(conn()), (std::vector<model::AssetCategory>{stocks, cash, savings}));
  EXPECT_EQ(*get_categories_by_institution(conn(), bank.id),
            (std::vector<model::AssetCategory>{cash, savings}));
  EXPECT_EQ(*count_categories_in_institution(conn(), bank.id), 2);
  // An unknown institution counts as 0 and lists as empty; neither is an error.
  EXPECT_EQ(*count_categories_in_institution(conn(), Uuid::new_v4()), 0);
  EXPECT_TRUE(get_categories_by_institution(conn(), Uuid::new_v4())->empty());

  // Equal sort orders are all listed.
  add_category(broker.id, "Bonds", 0);
  // Only the size is compared, because the test does not fix an order among equal sort orders.
  EXPECT_EQ(get_categories_by_institution(conn(), broker.id)->size(), 2u);

  // Moving a category to another institution.
  auto moved = cash;
  moved.institution_id = broker.id;
  ASSERT_TRUE(update_category(conn(), moved));
  // Stocks and Bonds were already there, and Cash makes three.
  EXPECT_EQ(*count_categories_in_institution(conn(), broker.id), 3);
  EXPECT_EQ(*get_categories_by_institution(conn(), bank.id), std::vector<model::AssetCategory>{savings});
}

TEST_F(CategoryRepo, NameCheckIsExactAndPerInstitution) {
  const auto bank = add_institution("Bank");
  const auto broker = add_institution("Broker");
  add_category(bank.id, "Cash");
  struct Case {
    Uuid institution;
    std::string name;
    bool exists;
  };
  // The name is neither trimmed nor folded to one case: "cash" and "Cash " are different names
  // from "Cash". The same name under another institution does not count.
  const Case cases[] = {
      {bank.id, "Cash", true},    {bank.id, "cash", false},   {bank.id, "Cash ", false},
      {broker.id, "Cash", false}, {bank.id, "Stocks", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(*category_name_exists(conn(), c.institution, c.name), c.exists) << c.name;
}

TEST_F(CategoryRepo, IdsThatAreNoUuidReadAsNil) {
  const auto bank = add_institution();
  raw("INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES ('xyz', ?1, 'Odd', 0)",
      {bank.id.to_string()});
  // The next row points to an institution 'nope' that does not exist, which the foreign key would
  // reject. The first row needed no such step because its institution is real.
  raw("PRAGMA foreign_keys = OFF");
  // Borrows the bank's id as a valid category id, so that only the institution id is unreadable
  // here.
  raw("INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, 'nope', 'Lost', 1)",
      {bank.id.to_string()});
  EXPECT_EQ(*get_all_categories(conn()),
            (std::vector<model::AssetCategory>{{Uuid::nil(), bank.id, "Odd", 0},
                                               {bank.id, Uuid::nil(), "Lost", 1}}));
}

TEST_F(CategoryRepo, DeletingAnInstitutionTakesItsCategoriesAndAssets) {
  const auto bank = add_institution("Bank");
  const auto broker = add_institution("Broker");
  const auto cash = add_category(bank.id, "Cash");
  const auto stocks = add_category(broker.id, "Stocks");
  add_asset(cash.id, "Checking");
  const auto fund = add_asset(stocks.id, "Fund");
  // The delete has to pass through two levels: the bank takes Cash with it, and Cash takes the
  // asset Checking.
  ASSERT_TRUE(delete_institution(conn(), bank.id));
  EXPECT_EQ(*get_all_categories(conn()), std::vector<model::AssetCategory>{stocks});
  EXPECT_EQ(rows(conn(), "SELECT name FROM assets"), std::vector<std::string>{"Fund"});

  ASSERT_TRUE(delete_all_categories(conn()));
  ASSERT_TRUE(delete_all_institutions(conn()));
  EXPECT_TRUE(get_all_categories(conn())->empty());
  EXPECT_TRUE(get_institutions(conn())->empty());
  // Nothing deleted Fund directly; it went with its category. Looking up a missing asset succeeds
  // with an empty optional, so the outer result can be dereferenced here.
  EXPECT_FALSE(get_asset(conn(), fund.id)->has_value());
}

}  // namespace
}  // namespace zantel_lib::infra::repo::asset_repo
