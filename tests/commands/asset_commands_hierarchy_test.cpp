/*
 * Runs the category and institution commands against a fresh database and checks the answer, the
 * rows left behind and the recorded change events. Starting rows go straight in through the
 * repository, which raises no event, so an event count reflects the commands alone. Deletion works
 * from the bottom up: assets hold their category in place and categories hold their institution.
 * The last test runs a delete on a second thread while another connection holds an open write.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commands/asset_commands.h"
#include "commands/command_fixture.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "model/institution_json.h"

namespace zantel_lib::commands::asset_commands {
namespace {

namespace asset_repo = infra::repo::asset_repo;
using model::AssetCategory;
using model::Institution;
using nlohmann::json;
using platform::uuid::Uuid;

// Both refusal texts are compared whole, so a change of wording in the command has to be repeated
// here.
constexpr const char* kCategoryHasAssets = "请先移除或归档该类别下的所有资产后，再删除该类别";
constexpr const char* kInstitutionHasCategories = "请先移除或归档该机构下的所有类别后，再删除该机构";

// A category as the page sends it: the nil id unless one is given.
AssetCategory sent_category(const Uuid& institution_id, std::string name, const Uuid& id = Uuid::nil()) {
  AssetCategory category;
  category.id = id;
  category.institution_id = institution_id;
  category.name = std::move(name);
  return category;
}

Institution sent_institution(std::string name) {
  Institution institution;
  institution.name = std::move(name);
  return institution;
}

class HierarchyCommandsTest : public zantel_test::CommandTest {
 protected:
  Institution institution(std::string name) { return add_institution(std::move(name)); }
  AssetCategory category(const Institution& owner, std::string name) {
    return add_category(owner, std::move(name));
  }
  // This overload hides the fixture's add_asset, which is why the call inside names CommandTest
  // explicitly.
  void add_asset(const AssetCategory& owner, model::AssetStatus status) {
    CommandTest::add_asset(owner, "账户", status);
  }
  json categories_of(const Institution& owner) { return value(get_categories(app(), owner.id.to_string())); }
  // A failed count becomes -1, so a query error can't pass for an empty category or for the
  // expected 1.
  std::int64_t assets_in(const AssetCategory& owner) {
    auto db = connection();
    return asset_repo::count_assets_in_category(db, owner.id).value_or(-1);
  }
};

TEST_F(HierarchyCommandsTest, ACategoryWithAnyAssetIsNotDeleted) {
  const Institution bank = institution("招商银行");
  // Archived and hidden assets block the delete just as active ones do. Each status gets a
  // category of its own, so the count of 1 below belongs to that status alone.
  for (const auto status :
       {model::AssetStatus::Active, model::AssetStatus::Archived, model::AssetStatus::Hidden}) {
    const AssetCategory held = category(bank, "cat-" + std::to_string(static_cast<int>(status)));
    add_asset(held, status);
    EXPECT_EQ(error(delete_category(app(), held.id.to_string())), kCategoryHasAssets);
    EXPECT_EQ(assets_in(held), 1);
  }
  EXPECT_EQ(categories_of(bank).size(), 3u);
  EXPECT_TRUE(events().empty());
}

TEST_F(HierarchyCommandsTest, AnInstitutionGoesOnlyAfterItsLastCategory) {
  const Institution bank = institution("bank");
  const AssetCategory empty = category(bank, "empty");

  // The same call is refused here and succeeds two lines later; the only change between them is
  // the removal of the last category.
  EXPECT_EQ(error(delete_institution(app(), bank.id.to_string())), kInstitutionHasCategories);
  EXPECT_EQ(value(delete_category(app(), empty.id.to_string())), json());
  EXPECT_EQ(value(delete_institution(app(), bank.id.to_string())), json());

  EXPECT_EQ(value(get_institutions(app())), json::array());
  // Two deletes succeeded, so two events; the refused first call adds none.
  EXPECT_EQ(events(), std::vector<std::string>(2, kUiChange));
}

// A delete that matches no row still answers null and still announces a change.
TEST_F(HierarchyCommandsTest, DeletingAnUnknownIdSucceedsAndTellsThePage) {
  EXPECT_EQ(value(delete_category(app(), Uuid::new_v4().to_string())), json());
  EXPECT_EQ(value(delete_institution(app(), Uuid::new_v4().to_string())), json());
  EXPECT_EQ(events(), std::vector<std::string>(2, kUiChange));
}

TEST_F(HierarchyCommandsTest, MalformedIdsAreDescribedByTheParserAlone) {
  // The third id has four groups where five are needed, and the fourth has seven digits in its
  // first group instead of eight.
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"nope",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `n` at "
       "1"},
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"67e55044-10b1-426f-9247", "invalid group count: expected 5, found 4"},
      {"67e5504-10b1-426f-9247-bb680e5fe0c8", "invalid group length in group 0: expected 8, found 7"},
  };
  // The three commands must return the parser's text whole, with no context of their own put in
  // front.
  for (const auto& c : cases) {
    EXPECT_EQ(error(delete_category(app(), c.id)), c.text) << c.id;
    EXPECT_EQ(error(delete_institution(app(), c.id)), c.text) << c.id;
    EXPECT_EQ(error(get_categories(app(), c.id)), c.text) << c.id;
  }
  EXPECT_TRUE(events().empty());
}

TEST_F(HierarchyCommandsTest, EveryIdFormFindsTheSameCategories) {
  const Institution bank = institution("bank");
  const AssetCategory held = category(bank, "cash");
  const std::string hyphenated = bank.id.to_string();
  std::string upper = hyphenated;
  // The cast to unsigned char matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string simple = hyphenated;
  std::erase(simple, '-');

  // The expected row goes through the model's serializer and back, so the comparison is between
  // JSON values and key order in the text doesn't count.
  const json expected = json::array({json::parse(platform::json::to_text(held))});
  for (const std::string& form : {upper, simple, "{" + hyphenated + "}", "urn:uuid:" + hyphenated}) {
    EXPECT_EQ(value(get_categories(app(), form)), expected) << form;
  }
  EXPECT_EQ(categories_of(institution("no categories")), json::array());
}

TEST_F(HierarchyCommandsTest, CreateCategoryRefusesASiblingsExactNameOnly) {
  const Institution bank = institution("bank");
  const Institution broker = institution("broker");
  category(bank, "现金");

  const auto refused = create_category(app(), sent_category(bank.id, "现金"));
  EXPECT_EQ(error(refused), "同一机构下已存在名为 \"现金\" 的类别");
  EXPECT_TRUE(events().empty());

  // Spelling out the first pair gives the braced ones their type. Accepted are the same name under
  // another institution, a trailing space, and two names that differ only in case.
  for (const auto& [owner, name] :
       {std::pair{broker, "现金"}, {bank, "现金 "}, {bank, "Cash"}, {bank, "cash"}}) {
    EXPECT_TRUE(create_category(app(), sent_category(owner.id, name))) << name;
  }
  // The stored category plus three accepted ones make four; the fourth accepted one went to the
  // broker.
  EXPECT_EQ(categories_of(bank).size(), 4u);
}

TEST_F(HierarchyCommandsTest, CreateCategoryKeepsASentIdAndReplacesTheNilOne) {
  const Institution bank = institution("bank");
  const Uuid sent = Uuid::new_v4();

  EXPECT_EQ(value(create_category(app(), sent_category(bank.id, "a", sent))), sent.to_string());
  const auto made =
      Uuid::parse(value(create_category(app(), sent_category(bank.id, "b"))).get<std::string>());
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->is_nil());
  // The high half of byte 6 holds the UUID version, so a byte such as 0x4a shifts down to 4, a
  // random id.
  EXPECT_EQ(made->bytes()[6] >> 4, 4);

  // No institution has this id, so the insert fails, and the page sees only the outer message.
  EXPECT_EQ(error(create_category(app(), sent_category(Uuid::new_v4(), "orphan"))),
            "Failed to create category");
  EXPECT_EQ(events(), std::vector<std::string>(2, kUiChange));
}

TEST_F(HierarchyCommandsTest, CreateInstitutionAllowsRepeatedNamesButNotRepeatedIds) {
  const Institution bank = institution("bank");

  const json made = value(create_institution(app(), sent_institution("bank")));
  EXPECT_TRUE(log_.contains("Command: create_institution success, id: " + made.get<std::string>()));

  // Sending the stored institution again repeats its id, which is refused although the repeated
  // name above was accepted.
  EXPECT_EQ(error(create_institution(app(), bank)), "Failed to create institution");
  const auto records = log_.records();
  // The page gets the short text while the log keeps the chain of causes. The doubled backslashes
  // match a literal backslash and n, so line breaks are escaped within the record.
  const bool logged_chain = std::ranges::any_of(records, [](const platform::log::Record& r) {
    return r.level == platform::log::Level::Error && r.target == "zantel_lib::commands::asset_commands" &&
           r.message.starts_with(
               "Command: create_institution failed: Failed to create institution\\n\\nCaused by:");
  });
  EXPECT_TRUE(logged_chain);
  EXPECT_EQ(value(get_institutions(app())).size(), 2u);
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
}

TEST_F(HierarchyCommandsTest, UpdatesWriteEveryColumnWithoutNameRules) {
  const Institution bank = institution("bank");
  const Institution other = institution("other");
  category(other, "twin");
  AssetCategory moved = category(bank, "moved");

  // The target institution already has a "twin". Creating a second one would be refused, but an
  // update doesn't check sibling names.
  moved.institution_id = other.id;
  moved.name = "twin";
  moved.sort_order = 7;
  EXPECT_EQ(value(update_category(app(), moved)), json());
  EXPECT_EQ(categories_of(other).size(), 2u);
  EXPECT_EQ(categories_of(bank), json::array());

  Institution hidden = bank;
  hidden.is_visible = false;
  hidden.icon = "bank.svg";
  EXPECT_EQ(value(update_institution(app(), hidden)), json());
  // Index 0 relies on the edited bank still being listed before the other institution.
  EXPECT_EQ(value(get_institutions(app()))[0], json::parse(platform::json::to_text(hidden)));

  moved.institution_id = Uuid::new_v4();
  EXPECT_EQ(error(update_category(app(), moved)), "Failed to update category");
  // An update whose id matches no row succeeds, even with an empty name, and counts as the third
  // event below.
  EXPECT_EQ(value(update_category(app(), sent_category(bank.id, "", Uuid::new_v4()))), json());
  EXPECT_EQ(events(), std::vector<std::string>(3, kUiChange));
}

// An asset added by another connection while the delete runs must not be cascaded away with its category.
TEST_F(HierarchyCommandsTest, AnAssetAddedDuringTheDeleteStopsIt) {
  const Institution bank = institution("bank");
  const AssetCategory target = category(bank, "target");

  // The insert stays uncommitted, so this connection holds the write lock while the delete starts.
  auto writer = connection();
  auto writing = infra::db::Transaction::begin(writer);
  ASSERT_TRUE(writing);
  ASSERT_TRUE(asset_repo::create_asset(writer, asset_in(target, "账户")));

  // The thread writes this and the test reads it only after join, so it needs no lock.
  Outcome deleted;
  std::thread body([&] { deleted = delete_category(app(), target.id.to_string()); });
  // Give the body time to reach its wait on the write lock; if it comes later, it refuses all the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Committing releases the lock and makes the asset visible. A delete that had counted assets
  // before its wait would have seen none and gone ahead.
  ASSERT_TRUE(writing->commit());
  body.join();

  EXPECT_EQ(error(deleted), kCategoryHasAssets);
  EXPECT_EQ(assets_in(target), 1);
}

}  // namespace
}  // namespace zantel_lib::commands::asset_commands
