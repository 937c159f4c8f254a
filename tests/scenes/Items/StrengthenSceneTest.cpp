// The strengthening screen and its stone panels against a scripted peer:
// the equipment list, the next level's preview, rate and cost, the buttons
// by level, the step's checks, bytes and answers; the lucky and protection
// panels, placing and taking off stones, and buying a missing stone.
#include "Scenes/Items/StrengthenScene.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/IconBase.h"
#include "scenes/Items/ItemsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The key of the pet added in SetUp. An item at position 5 counts as worn by it, while positions
// from 100 on lie in the bag.
constexpr std::uint16_t kDragon = 1;
constexpr std::uint32_t kSword = 10010004;      // 青铜剑, Qual 1, str_Req_coin 100, tiers at 3 (SP), 6, 9, 12
constexpr std::uint32_t kMythSword = 10040004;  // 神话剑, Qual 4
constexpr std::uint32_t kLucky1 = 11110003;     // 初级幸运石, D_value 2000, 10 gold
constexpr std::uint32_t kLucky2 = 11110004;     // 中级幸运石, D_value 3000, the mall row's second
constexpr std::uint32_t kGuard1 = 11120001;     // 初级保护石, levels 4 to 7
constexpr std::uint32_t kGuard2 = 11120002;     // 中级保护石, levels 8 to 13
// Stands for no stone, both in the two stone fields of a step's request and in the scene's placed
// positions.
constexpr std::uint16_t kNone = 0xffff;

// A test fills the bag with own(), sets silver or gold where it matters, runs the scene and
// chooses an item by its bag position. Buttons go straight to the scene's handler, and the
// requests, labels, panels and dialogs are read back afterwards. Item changes are written to the
// shared data before the answer is sent, because the scene reads the outcome from there.
class StrengthenSceneTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        SNPCStateInfoToClient dragon{};
        dragon.key = kDragon;
        dragon.npcType = 3010001;
        dragon.level = 12;
        // The pet has to exist before a scene runs, as the wearer's icon is built from its key and
        // type.
        GlobalData::sharedData()->addNPCStateInfo(dragon);
        SaveData::sharedData()->setSoundEnabled(true);
    }
    void TearDown() override {
        // The sound setting lives in a shared object and one test switches it off, so it is put
        // back for whatever runs next.
        SaveData::sharedData()->setSoundEnabled(true);
        ItemsTest::TearDown();
    }
    // Changes the silver and leaves the rest of the avatar as it is, so a test can move the
    // balance while the scene is open.
    static void setSilver(std::uint32_t silver) {
        changeAvatar([silver](SAvatarInfoToClient& a) { a.silver = silver; });
    }

    StrengthenScene* runStrengthen() {
        runScreen("StrengthenScene");
        return screen<StrengthenScene>();
    }
    StrengthenScene* strengthen() const { return screen<StrengthenScene>(); }
    // Calls the handler without a tap, so neither a disabled button nor a disabled menu holds the
    // press back. Whether a button can be pressed is checked apart, through enabled().
    void press(const char* name) {
        engine::MenuItem* b = menuItem(name);
        ASSERT_NE(b, nullptr) << name;
        strengthen()->pressedButton(b);
    }
    // A button that is not found counts as disabled, just like one that is switched off.
    bool enabled(const char* name) const {
        engine::MenuItem* b = menuItem(name);
        return b && b->isEnabled();
    }
    // Takes the item's bag position, not its row in the list.
    void choose(std::uint16_t position) { strengthen()->selectItemListItem(position); }
    // The list's positions from the top down.
    std::vector<int> listedPositions() const {
        // Heights are negated so that an ascending sort puts the highest row first: rows at 200
        // and 100 become -200 and -100. The height comes from the parent, since the cell itself
        // sits inside its row.
        std::vector<std::pair<float, int>> cells;
        if (!strengthen()->getItemCells()) return {};
        for (engine::Ref* object : *strengthen()->getItemCells())
            if (auto* cell = dynamic_cast<engine::Node*>(object))
                cells.emplace_back(-cell->getParent()->getPositionY(), cell->getTag());
        std::sort(cells.begin(), cells.end());
        std::vector<int> out;
        for (const auto& c : cells) out.push_back(c.second);
        return out;
    }
    // The buttons of a stone list: tag and whether it buys (else it puts).
    static std::vector<std::pair<int, bool>> stoneButtons(engine::ScrollView* list) {
        // A buying button is tagged with the stone's item id, while a putting button carries the
        // stone's value or quality. The pair therefore needs the flag to tell what its number
        // means.
        std::vector<std::pair<int, bool>> out;
        if (!list) return out;
        std::vector<std::pair<float, std::pair<int, bool>>> rows;
        for (const engine::RefPtr<engine::Layer>& child : list->getTouchableChildren()) {
            auto* button = dynamic_cast<engine::MenuItemSprite*>(child->getChildAt(0));
            // Layers that do not start with a sprite button are passed over, so other content of
            // the list does not count as a row.
            if (!button) continue;
            auto* normal = dynamic_cast<engine::Sprite*>(button->getNormalImage());
            // The picture is the one thing that tells the two kinds of button apart, so the frame
            // name decides.
            const bool buys = normal && normal->getDisplayFrameName() == StrengthenScene::kBuyFrame;
            rows.push_back({child->getPositionY(), {button->getTag(), buys}});
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& r : rows) out.push_back(r.second);
        return out;
    }
    // The texts of the stone list's rows, from the top down.
    static std::vector<std::string> rowTexts(engine::ScrollView* list) {
        std::vector<std::pair<float, std::string>> rows;
        if (!list) return {};
        for (std::size_t i = 0; i < list->getContainer()->getChildrenCount(); ++i) {
            engine::Node* row = list->getContainer()->getChildAt(i);
            // The container may hold other children than rows; a row is recognised by being a
            // sprite.
            if (!dynamic_cast<engine::Sprite*>(row)) continue;
            std::string text;
            // Each text is closed with a bar in child order, so a row reads like "name and
            // label|count|label|rate|". Children without text add nothing.
            for (std::size_t j = 0; j < row->getChildrenCount(); ++j)
                if (const std::string* t = testkit::textOf(row->getChildAt(j))) text += *t + "|";
            rows.push_back({row->getPositionY(), text});
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.second);
        return out;
    }
    std::vector<Bytes> newStrengthenRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        // Keeps steps (21,6) and purchases (21,8) and drops other traffic, so an empty result
        // means that neither was sent. The length is checked before the two bytes are read.
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 6 || body[1] == 8)) out.push_back(body);
        return out;
    }
    void closeDialogs() {
        // The frames after the dismissal let the dialogs leave the screen, so the next check sees
        // new messages alone.
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
        stepFrames(2);
    }
};

TEST_F(StrengthenSceneTest, NothingIsChosenOnEntry) {
    own({owned(kSword, 5), owned(kLucky1, 100), owned(kMythSword, 101, 3)});
    setSilver(4321);
    ASSERT_NE(runStrengthen(), nullptr);
    // Worn and bag equipment, no stone.
    EXPECT_THAT(listedPositions(), ElementsAre(5, 101));
    // No item is preselected, so the labels hold dashes. The strengthen button is enabled all the
    // same and answers with a message instead of a request.
    EXPECT_EQ(strengthen()->getSelectedItemID(), POSITION_NONE);
    EXPECT_EQ(labelText("m_lblRate"), "---");
    EXPECT_EQ(labelText("m_lblCost"), "---");
    EXPECT_EQ(labelText("m_lblAtvPrp"), "---");
    EXPECT_EQ(labelText("m_lblAfName"), "");
    EXPECT_EQ(labelText("m_lblMoney"), "4321");
    ASSERT_TRUE(enabled("m_btnStrengthen"));
    press("m_btnStrengthen");
    EXPECT_THAT(dialogMessages(), ElementsAre("没有可强化的装备"));
    closeDialogs();
    press("m_btnLucky");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择需要强化的装备！ "));
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());
}

TEST_F(StrengthenSceneTest, WithoutEquipmentThereIsNoListAndNoStep) {
    own({owned(kLucky1, 100)});
    ASSERT_NE(runStrengthen(), nullptr);
    // A lucky stone is no equipment, so no list is built at all. Code that reads the list has to
    // expect nullptr here.
    EXPECT_EQ(strengthen()->getItemScrollView(), nullptr);
    EXPECT_FALSE(enabled("m_btnStrengthen"));
}

TEST_F(StrengthenSceneTest, ThePreviewTheRateAndTheButtonsFollowTheLevel) {
    struct Case {
        std::uint8_t level;
        const char* name;
        const char* rate;
        const char* cost;
        // Whether there is a next level; the strengthen and lucky buttons both follow it.
        bool step;
        // Protection starts at level 4, the first level that a protection stone covers.
        bool protect;
    };
    // 青铜剑 (quality 1): the level's first value a hundredth; cost the
    // level's coefficient times 100.
    const Case cases[] = {
        {0, "青铜剑+1", "99％", "100", true, false},
        {3, "青铜剑+4", "88％", "400", true, false},
        {4, "青铜剑+5", "84％", "500", true, true},
        {19, "青铜剑+20", "24％", "2000", true, true},
        {20, "", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.level});
        // The bag is refilled and the scene run anew for each level, so nothing shown for the last
        // level can pass for this one.
        own({owned(kSword, 100, c.level)});
        ASSERT_NE(runStrengthen(), nullptr);
        choose(100);
        EXPECT_EQ(labelText("m_lblAfName"), c.name);
        EXPECT_EQ(labelText("m_lblRate"), c.rate);
        EXPECT_EQ(labelText("m_lblCost"), c.cost);
        EXPECT_EQ(enabled("m_btnStrengthen"), c.step);
        EXPECT_EQ(enabled("m_btnLucky"), c.step);
        EXPECT_EQ(enabled("m_btnProtect"), c.protect);
        // The preview icon is there just while a next level exists. At level 20 there is none, so
        // the name, rate, cost and properties go blank too.
        EXPECT_EQ(findByName("m_spAfter")->getChildrenCount(), c.step ? 1u : 0u);
        if (c.level == 20) {
            EXPECT_EQ(labelText("m_lblAfProp"), "");
            EXPECT_EQ(labelText("m_lblAtvPrp"), "");
        }
    }
}

TEST_F(StrengthenSceneTest, TheTierTheNextLevelUnlocks) {
    own({owned(kSword, 100, 2), owned(kSword, 101, 0)});
    ASSERT_NE(runStrengthen(), nullptr);
    // The chosen sword is at level 2, and the preview describes the level it would reach.
    choose(100);
    // Level 3 unlocks SP of 35 x 0.10, rounded up.
    EXPECT_EQ(labelText("m_lblAtvPrp"), GlobalData::getItemPropertyString(NATURE_TYPE_SP, 4));
    EXPECT_EQ(labelText("m_lblAfProp"), GlobalData::getItemPropertyString(NATURE_TYPE_ATTACK, 46));
    choose(101);
    // From level 0 the next level is 1, which unlocks nothing, as the first tier comes at level 3.
    EXPECT_EQ(labelText("m_lblAtvPrp"), "无");
}

TEST_F(StrengthenSceneTest, AWornItemShowsItsWearer) {
    own({owned(kSword, 5), owned(kSword, 100)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(5);
    engine::Node* wearer = findByName("m_ndEquipNPC");
    ASSERT_EQ(wearer->getChildrenCount(), 1u);
    auto* icon = dynamic_cast<NPCIcon*>(wearer->getChildAt(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getNPCPos(), kDragon);
    EXPECT_EQ(icon->getNPCID(), 3010001u);
    choose(100);
    // Choosing an item from the bag must take the icon away, or it would still show the last
    // item's wearer.
    EXPECT_EQ(wearer->getChildrenCount(), 0u);
}

TEST_F(StrengthenSceneTest, SilverEqualToTheCostIsEnough) {
    own({owned(kSword, 100, 1), owned(kLucky1, 101)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    // Level 1 costs 2 * 100 = 200. The silver changes after the item was chosen, so the press has
    // to compare the current balance: 199 is refused and 200 goes through.
    setSilver(199);
    press("m_btnStrengthen");
    EXPECT_THAT(dialogMessages(), ElementsAre("升级需要银两200，您的银两不够！"));
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());
    closeDialogs();
    setSilver(200);
    press("m_btnStrengthen");
    // The bag holds a lucky stone, yet both stone fields say none, because a stone counts once it
    // is placed and not by being owned.
    EXPECT_THAT(newStrengthenRequests(1), ElementsAre(game(21, 6).u16(100).u16(kNone).u16(kNone).bytes()));
    EXPECT_TRUE(loadingShown());
}

TEST_F(StrengthenSceneTest, AStepSendsThePlacedStones) {
    own({owned(kSword, 100, 5), owned(kLucky1, 101), owned(kGuard1, 102)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    ASSERT_EQ(labelText("m_lblRate"), "80％");
    press("m_btnLucky");
    // The argument is the stone's value in hundredths of a percent: 2000 adds 20 to the 80 shown.
    // The sum of 100 is shown as 99, the highest rate the scene gives.
    strengthen()->putLuckySymbol(2000);
    EXPECT_EQ(labelText("m_lblRate"), "99％");
    press("m_btnProtect");
    strengthen()->putProtectSymbol();
    // A protection stone leaves the rate alone.
    EXPECT_EQ(labelText("m_lblRate"), "99％");
    press("m_btnStrengthen");
    // The fields are the item's position, then the lucky stone's, then the protection stone's.
    EXPECT_THAT(newStrengthenRequests(1), ElementsAre(game(21, 6).u16(100).u16(101).u16(102).bytes()));
}

TEST_F(StrengthenSceneTest, TheStepsOutcomes) {
    struct Case {
        const char* what;
        // Result 5 covers two outcomes, a lost level and an unchanged one. The level in the item
        // data is what separates their tips.
        std::uint32_t result;
        std::uint8_t levelAfter;  // from 5
        bool sound;
        const char* tip;
        const char* dialog;
        // The sound expected to play, or nullptr for none, as with an error or with the sound
        // switched off.
        const char* effect;
    };
    const Case cases[] = {
        {"success", 0, 6, true, "恭喜,升级成功!", nullptr, StrengthenScene::kSuccessSound},
        {"a level lost", 5, 4, true, "很遗憾,升级失败,您的装备降低了一级!", nullptr, StrengthenScene::kFailureSound},
        {"kept", 5, 5, true, "很遗憾,升级失败!", nullptr, StrengthenScene::kFailureSound},
        {"silent", 0, 6, false, "恭喜,升级成功!", nullptr, nullptr},
        {"an error", 1, 5, true, nullptr, "升级失败，系统错误！", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData::sharedData()->setSoundEnabled(c.sound);
        own({owned(kSword, 100, 5), owned(kLucky1, 101), owned(kGuard1, 102)});
        ASSERT_NE(runStrengthen(), nullptr);
        choose(100);
        press("m_btnLucky");
        strengthen()->putLuckySymbol(2000);
        press("m_btnProtect");
        strengthen()->putProtectSymbol();
        press("m_btnStrengthen");
        ASSERT_EQ(newStrengthenRequests(1).size(), 1u);
        // The play counts run on from case to case, so they are noted before the answer and the
        // difference is checked.
        const int successes = effectPlays(StrengthenScene::kSuccessSound);
        const int failures = effectPlays(StrengthenScene::kFailureSound);
        // The level must change before the answer arrives, because the scene compares it with the
        // level at the request: 5 to 4 is reported as a loss, 5 to 5 as kept.
        GlobalData::sharedData()->updateItemInfo(100, UPDATE_ITEM_STRENGTHEN, c.levelAfter);
        answer(itemmsg::ITEM_HANDLE_LEVELUP, c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), c.tip ? c.tip : "");
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
        }
        EXPECT_EQ(effectPlays(StrengthenScene::kSuccessSound) - successes,
                  c.effect == StrengthenScene::kSuccessSound ? 1 : 0);
        EXPECT_EQ(effectPlays(StrengthenScene::kFailureSound) - failures,
                  c.effect == StrengthenScene::kFailureSound ? 1 : 0);
        // The stones are off whatever came, and the list shows the level now.
        EXPECT_EQ(strengthen()->getLuckyPosition(), kNone);
        EXPECT_EQ(strengthen()->getProtectPosition(), kNone);
        EXPECT_FALSE(strengthen()->isLuckyOn());
        EXPECT_EQ(findByName("m_spLucky")->getChildrenCount(), 0u);
        EXPECT_EQ(strengthen()->getSelectedItemID(), 100u);
        // The preview names the level after the current one, so a sword that rose to 6 shows +7
        // and one that fell to 4 shows +5.
        EXPECT_EQ(labelText("m_lblAfName"), "青铜剑+" + std::to_string(c.levelAfter + 1));
        closeDialogs();
    }
}

TEST_F(StrengthenSceneTest, AnotherItemTakesThePlacedStonesOff) {
    own({owned(kSword, 100, 5), owned(kSword, 103, 1), owned(kLucky1, 101), owned(kGuard1, 102)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    press("m_btnLucky");
    strengthen()->putLuckySymbol(2000);
    press("m_btnProtect");
    strengthen()->putProtectSymbol();
    ASSERT_EQ(strengthen()->getProtectPosition(), 102);
    // Placed stones belong to the item they were placed for. If they stayed, the next step would
    // send them along with the other sword.
    choose(103);
    EXPECT_EQ(strengthen()->getLuckyPosition(), kNone);
    EXPECT_EQ(strengthen()->getProtectPosition(), kNone);
    // 96 is the plain rate of level 1; with the lucky stone still counted it would read 99.
    EXPECT_EQ(labelText("m_lblRate"), "96％");
    // "ITEMINFO" changes nothing here: a stone bought would not take the placed one off.
    choose(100);
    press("m_btnLucky");
    strengthen()->putLuckySymbol(2000);
    engine::NotificationCenter::getInstance()->postNotification("ITEMINFO", nullptr);
    EXPECT_EQ(strengthen()->getLuckyPosition(), 101);
}

TEST_F(StrengthenSceneTest, AnswersNobodyAskedForAndShortOnes) {
    own({owned(kSword, 100, 5)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    // The loading sign is put up by hand, as no request is out. The unasked answer takes it down
    // but brings no tip.
    LoadingDialog::sharedDialog()->show(strengthen(), engine::Point(0, 0), true);
    answer(itemmsg::ITEM_HANDLE_LEVELUP, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "");
    press("m_btnStrengthen");
    ASSERT_EQ(newStrengthenRequests(1).size(), 1u);
    // A whole result has 18 bytes, so cutting one leaves 17. The scene drops it and goes on
    // waiting, which lets the complete answer further down still count.
    answer(itemmsg::ITEM_HANDLE_LEVELUP, 0, 1);
    EXPECT_TRUE(strengthen()->getRequest().isOut());
    EXPECT_TRUE(loggedContaining("StrengthenScene: item result of 17 bytes dropped"));
    // Another request's answer leaves this one out.
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_TRUE(strengthen()->getRequest().isOut());
    answer(itemmsg::ITEM_HANDLE_LEVELUP, 0);
    EXPECT_FALSE(strengthen()->getRequest().isOut());
    // The sword is still at level 5 in the item data, yet the tip reports success: with result 0
    // the code decides and not the level.
    EXPECT_EQ(toast(), "恭喜,升级成功!");
}

// ---------------------------------------------------------------- the panels

TEST_F(StrengthenSceneTest, TheLuckyPanelCountsTheStonesByValue) {
    own({owned(kSword, 100, 1)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    press("m_btnLucky");
    EXPECT_TRUE(findByName("m_lyrSelect")->isVisible());
    // While the panel is open, the menu and the item list under it must not react, or the item
    // could change beneath the panel. Closing it has to switch both on again.
    EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isEnabled());
    EXPECT_FALSE(strengthen()->getItemScrollView()->isTouchEnabled());
    EXPECT_TRUE(strengthen()->isLuckyOn());
    // With no stone owned each row offers to buy, and the tags are item ids.
    EXPECT_THAT(
        stoneButtons(strengthen()->getLuckyList()),
        ElementsAre(std::make_pair(11110003, true), std::make_pair(11110004, true), std::make_pair(11110006, true)));
    // The rate in a row is the stone's value divided by 100, so 2000 reads 20％ and 3000 reads 30％.
    EXPECT_THAT(rowTexts(strengthen()->getLuckyList()),
                ElementsAre("1级幸运石  数量: |0|强化成功率: |20％　|", "2级幸运石  数量: |0|强化成功率: |30％　|",
                            "3级幸运石  数量: |0|强化成功率: |50％　|"));
    press("m_btnCloseSelect");
    EXPECT_FALSE(findByName("m_lyrSelect")->isVisible());
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isEnabled());
    EXPECT_TRUE(strengthen()->getItemScrollView()->isTouchEnabled());
    EXPECT_FALSE(strengthen()->getLuckyList()->isVisible());
    // Closing the panel without placing a stone leaves the lucky choice off.
    EXPECT_FALSE(strengthen()->isLuckyOn());

    // Two of the first kind: the row shows 2 and puts the first in list order.
    own({owned(kSword, 100, 1), owned(kLucky1, 120), owned(kLucky1, 110)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    press("m_btnLucky");
    // The owned kind now offers to put and carries its value 2000 as the tag; the two kinds not
    // owned still carry their item ids.
    EXPECT_THAT(
        stoneButtons(strengthen()->getLuckyList()),
        ElementsAre(std::make_pair(2000, false), std::make_pair(11110004, true), std::make_pair(11110006, true)));
    EXPECT_EQ(rowTexts(strengthen()->getLuckyList()).front(), "1级幸运石  数量: |2|强化成功率: |20％　|");
    strengthen()->putLuckySymbol(2000);
    // Position 120 was added before 110, so the first match in the list is used and not the lowest
    // position.
    EXPECT_EQ(strengthen()->getLuckyPosition(), 120);
    EXPECT_FALSE(findByName("m_lyrSelect")->isVisible());
    EXPECT_EQ(findByName("m_spLucky")->getChildrenCount(), 1u);
    // 96 + 20 would be 116, and the label stops at 99.
    EXPECT_EQ(labelText("m_lblRate"), "99％");
    // The lucky button now takes it off.
    press("m_btnLucky");
    EXPECT_EQ(strengthen()->getLuckyPosition(), kNone);
    EXPECT_EQ(labelText("m_lblRate"), "96％");
    EXPECT_FALSE(findByName("m_lyrSelect")->isVisible());
}

TEST_F(StrengthenSceneTest, TheProtectionPanelShowsTheLevelsStone) {
    struct Case {
        std::uint8_t level;
        std::uint32_t stone;
        const char* name;
    };
    // The item's level picks the stone: level 4 falls in the first stone's range of 4 to 7, level
    // 8 in the second's range of 8 to 13.
    const Case cases[] = {{4, kGuard1, "初级保护石  数量: |0|"}, {8, kGuard2, "中级保护石  数量: |0|"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.level});
        own({owned(kSword, 100, c.level)});
        ASSERT_NE(runStrengthen(), nullptr);
        choose(100);
        press("m_btnProtect");
        EXPECT_TRUE(findByName("m_lyrSelectProtect")->isVisible());
        EXPECT_THAT(stoneButtons(strengthen()->getProtectList()), ElementsAre(std::make_pair(int(c.stone), true)));
        // Finding the text at index 0 means that the row begins with it; what follows the count is
        // left unchecked.
        EXPECT_EQ(rowTexts(strengthen()->getProtectList()).front().rfind(c.name, 0), 0u);
        EXPECT_EQ(strengthen()->getProtectList()->getContentOffset().y, 116.f);
        // No such stone: the panel stays.
        strengthen()->putProtectSymbol();
        EXPECT_THAT(dialogMessages(), ElementsAre("背包里没有保护石！"));
        EXPECT_TRUE(findByName("m_lyrSelectProtect")->isVisible());
        EXPECT_EQ(strengthen()->getProtectPosition(), kNone);
        closeDialogs();
    }
    // One owned: a put button tagged with its quality.
    own({owned(kSword, 100, 4), owned(kGuard1, 130)});
    ASSERT_NE(runStrengthen(), nullptr);
    choose(100);
    press("m_btnProtect");
    EXPECT_THAT(stoneButtons(strengthen()->getProtectList()), ElementsAre(std::make_pair(2, false)));
    strengthen()->putProtectSymbol();
    EXPECT_EQ(strengthen()->getProtectPosition(), 130);
    EXPECT_FALSE(findByName("m_lyrSelectProtect")->isVisible());
    EXPECT_TRUE(strengthen()->isProtectOn());
}

// Covers buying a missing lucky stone, from the confirmation and the checks to the request and its
// result. Its tests all open the panel through openPanel(), which also sets the gold reminder, so
// none depends on the setting another left behind.
class StonePurchaseTest : public StrengthenSceneTest {
protected:
    // 青铜剑+1 chosen and the lucky panel open, no stone owned.
    void openPanel(bool tips) {
        SaveData::sharedData()->setGoldTipsEnabled(tips);
        own({owned(kSword, 100, 1)});
        ASSERT_NE(runStrengthen(), nullptr);
        choose(100);
        press("m_btnLucky");
    }
    void buy(std::uint32_t stone) {
        // The handler reads the item id from its sender's tag, so a bare node can take the
        // button's place. This also allows ids that the panel does not list. The reference keeps
        // the node alive during the call.
        engine::RefPtr<engine::Node> sender(engine::Node::create());
        sender->setTag(static_cast<int>(stone));
        strengthen()->selectBuyLuckyCell(sender.get());
    }
};

TEST_F(StonePurchaseTest, TheConfirmationNoForgetsAndYesBuys) {
    openPanel(true);
    buy(kLucky2);
    ASSERT_THAT(dialogMessages(), ElementsAre("是否消耗20仙石购买幸运石? "));
    EXPECT_EQ(dialogs().front()->getTag(), StrengthenScene::kBuyLuckyTag);
    // The chosen stone is remembered while the question is open; a no clears it, so a later yes
    // cannot buy it by mistake.
    EXPECT_EQ(strengthen()->getPendingLucky(), kLucky2);
    tap(findByText("否"));
    stepFrames(10);
    EXPECT_EQ(strengthen()->getPendingLucky(), 0u);
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());

    buy(kLucky2);
    tap(findByText("是"));
    // 20001 is the mall row and the next field the stone's place in it, counted from 0: the second
    // stone sends 1, the first sends 0.
    EXPECT_THAT(newStrengthenRequests(1), ElementsAre(game(21, 8).u8(1).u16(20001).u16(1).u16(1).bytes()));
    EXPECT_EQ(newStrengthenRequests().size(), 0u);
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick, stored as the request went";
}

TEST_F(StonePurchaseTest, TheTickIsKeptOnlyWhenThePurchaseWentOut) {
    openPanel(true);
    std::vector<SItemInfoToClient> full = {owned(kSword, 100, 1)};
    // The sword at 100 and those at 101 to 129 make 30 items, which fills the player's 30 bag
    // lattices. The bag is filled after the panel opened, so the check has to look at it when
    // buying.
    for (std::uint16_t p = 101; p < 130; ++p) full.push_back(owned(kSword, p));
    own(full);
    buy(kLucky1);
    tap(findByText("是"));
    stepFrames(10);
    EXPECT_THAT(dialogMessages(), ElementsAre("背包格子不够，请清理背包！"));
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());
    // The yes alone does not store the tick. The purchase stopped at the full bag, so the question
    // will be asked again next time.
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());
}

TEST_F(StonePurchaseTest, GoldEqualToThePriceIsEnoughAndLessAsksToRecharge) {
    openPanel(false);
    // Gift and bought gold count together against the price of 10: 5 + 4 = 9 falls short, and 5 +
    // 5 is just enough. With the reminder off, no question comes before this check.
    setGold(5, 4);
    buy(kLucky1);
    EXPECT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    EXPECT_EQ(dialogs().front()->getTag(), 701);
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());
    closeDialogs();
    setGold(5, 5);
    buy(kLucky1);
    EXPECT_THAT(newStrengthenRequests(1), ElementsAre(game(21, 8).u8(1).u16(20001).u16(0).u16(1).bytes()));
}

TEST_F(StonePurchaseTest, AStoneTheMallRowLacksIsNotBought) {
    openPanel(false);
    // The panel has no row for this id. The lookup in the mall row fails before anything is sent,
    // and the pending stone is cleared so that the next purchase starts fresh.
    buy(11110005);
    EXPECT_THAT(newStrengthenRequests(), IsEmpty());
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    EXPECT_EQ(strengthen()->getPendingLucky(), 0u);
    EXPECT_TRUE(loggedContaining("stone 11110005 is not in mall row 20001"));
}

TEST_F(StonePurchaseTest, TheResultRebuildsOnlyAnOpenPanelOfItsKind) {
    openPanel(false);
    buy(kLucky1);
    ASSERT_EQ(newStrengthenRequests(1).size(), 1u);
    // The stone is in the bag before the result arrives, so the rebuilt panel can offer to put it:
    // the first row changes from its item id to the value 2000.
    GlobalData::sharedData()->addItemInfo(owned(kLucky1, 101));
    answer(itemmsg::ITEM_HANDLE_BUY, 0);
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(stoneButtons(strengthen()->getLuckyList()).front(), std::make_pair(2000, false));
    EXPECT_EQ(strengthen()->getPendingLucky(), 0u);

    // Closed before the answer: nothing rebuilt, the tip all the same.
    buy(kLucky2);
    ASSERT_EQ(newStrengthenRequests(1).size(), 1u);
    // Closing the panel does not withdraw the purchase, so its result still brings a tip.
    press("m_btnCloseSelect");
    engine::ScrollView* before = strengthen()->getLuckyList();
    answer(itemmsg::ITEM_HANDLE_BUY, 1);
    // A rebuild would put a new list in place, so the same pointer shows that the closed panel was
    // left alone.
    EXPECT_EQ(strengthen()->getLuckyList(), before);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
}

}  // namespace
