// The training against a scripted peer: the positions with their pets,
// empty and locked cells, the choice of an idle pet, the start with its
// checks and bytes, quick training, stop, a position bought, and the answers.
#include "Scenes/Pets/UpgradeScene.h"
#include "Shell/SaveData.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The training house at level 20: 1000 silver a 4-hour unit.
constexpr std::uint32_t kUnitSilver = 1000;

// Fixture for the training screen. The setters write pets, positions, VIP level, silver and gold
// into the shared store, and runTraining() then opens the screen on that state. Tests move between
// two views, the positions and the choice of an idle pet, and compare the request bodies with the
// ones built here. As the answers carry results and not the new state, a test that expects a
// changed list updates the store before it answers.
class UpgradeSceneTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        setBuildingLevel(20);
        setPositions(1);
        // 100000 silver pays for the longest training, 6 units or 6000, so only the test about
        // prices can run short.
        changeAvatar([](SAvatarInfoToClient& a) { a.silver = 100000; });
        setVip(5);  // 4, 8 and 24 hours open
    }
    static void setPositions(std::uint8_t open) {
        changeAvatar([open](SAvatarInfoToClient& a) { a.trainingPositions = open; });
    }
    static void setFreeQuick(std::uint32_t free) {
        changeAvatar([free](SAvatarInfoToClient& a) { a.freeQuickTrainings = free; });
    }
    static void setVip(std::uint8_t level) {
        // The whole account record is read, changed and written back, so its other fields keep
        // their values.
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.vipLevel = level;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // Puts a pet into training in the store alone. The mode is a set of bits: 4, 8 and 16 stand
    // for 4, 8 and 24 hours, and 2 is added for 120 %, so 8 | 2 is 8 hours at 120 %.
    static void train(std::uint16_t key, std::uint8_t mode, std::uint32_t msLeft) {
        GlobalData* data = GlobalData::sharedData();
        data->updateNPCInfo(key, UPDATE_NPC_TRAINING, 1);
        data->updateNPCInfo(key, UPDATE_NPC_STATE, mode);
        data->updateNPCInfo(key, UPDATE_NPC_TIME_LEFT, msLeft);
    }

    static std::uint32_t timeLeft(std::uint16_t key) {
        // The value is read afresh on each call because the store counts it down. An unknown key
        // gives 0, just like a training that has run out.
        for (const SNPCStateInfoToClient& p : GlobalData::sharedData()->getNPCList())
            if (p.key == key) return p.timedStateLeft;
        return 0;
    }
    UpgradeScene* runTraining() {
        runScreen("UpgradeScene");
        return screen<UpgradeScene>();
    }
    UpgradeScene* training() const { return screen<UpgradeScene>(); }
    std::vector<std::uint32_t> listedIds() const {
        std::vector<std::uint32_t> out;
        // A cell's tag is its pet's key, or kNoPet for an empty position, so one list describes
        // both kinds from top to bottom.
        for (SVPetCell* cell : cellsTopDown<UpgradeScene>()) out.push_back(static_cast<std::uint32_t>(cell->getTag()));
        return out;
    }
    std::string lockedText(std::size_t i) const {
        // at() throws for a cell that does not exist. A first child that is not a label gives "?",
        // which matches none of the expected texts.
        engine::Sprite* cell = training()->getLockedCells().at(i);
        auto* label = dynamic_cast<engine::LabelTTF*>(cell->getChildAt(0));
        return label ? label->getString() : "?";
    }
    // The choice view for the idle pets, as a tap on an empty position opens it.
    void openChoice() {
        // This calls the list's handler directly with the empty id. The ASSERT below ends only
        // this helper, so the calling test carries on after a failure.
        training()->onPetScrollViewSelected(UpgradeScene::kNoPet);
        ASSERT_TRUE(training()->isChoosing());
    }
    static Bytes trainRequest(std::uint8_t exp120, std::uint16_t pet, std::uint8_t units) {
        // Message 21/30 holds the 120 % flag, the pet and the length in units of 4 hours: 1, 2 or
        // 6 for 4, 8 or 24 hours. The units are sent, not the index of the button.
        return game(21, 30).u8(exp120).u16(pet).u8(units);
    }
    static Bytes quickRequest(std::uint16_t pet) { return game(21, 31).u16(pet); }
    static Bytes stopRequest(std::uint16_t pet) { return game(21, 32).u16(pet); }
    // Scrolls the positions to their end and taps the cell for sale.
    void tapBuyCell() {
        ASSERT_NE(training()->getBuyCell(), nullptr);
        // With four positions open the cell for sale is the fifth, its bottom at 271 - 5 * 51 + 16
        // = 32. With the list at its top, offset 203 - 271 = -68, that is 36 below the view's
        // edge, where a tap cannot reach it.
        drag(training()->getPetScrollView(), engine::Point(0, 400));
        stepSeconds(0.4);
        tap(training()->getBuyCell());
    }
    std::vector<Bytes> newTrainingRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && body[1] >= 30 && body[1] <= 33) out.push_back(body);
        return out;
    }
};

TEST_F(UpgradeSceneTest, ThePositionsHoldTheTrainingPetsTheEmptyOnesAndTheLockedOnes) {
    // Pets and empty positions fill the larger of the open count and the number of training pets,
    // and locked cells make up the rest of five. Three pets with one position open give 3 cells
    // and 2 locked ones, while the first locked text still goes by the one open position. A
    // position is for sale with two open at any VIP level, with three from VIP 2 and with four
    // from VIP 4.
    struct Case {
        const char* what;
        std::uint8_t open;
        std::vector<std::uint16_t> training;
        std::uint8_t vip;
        std::size_t cells;  // pets and empty positions
        std::size_t locked;
        const char* firstLocked;
        bool buy;
    } cases[] = {
        {"one open", 1, {}, 0, 1, 4, "主城\nLV8开放 ", false},
        {"two open, one in use", 2, {kDragon}, 0, 2, 3, "点击购买 ", true},
        {"three open at VIP 1", 3, {kDragon}, 1, 3, 2, "VIP2开启 ", false},
        {"three open at VIP 2", 3, {kDragon}, 2, 3, 2, "点击购买 ", true},
        {"four open at VIP 3", 4, {}, 3, 4, 1, "VIP4开启 ", false},
        {"four open at VIP 4", 4, {}, 4, 4, 1, "点击购买 ", true},
        {"all five", 5, {kHero, kDragon, kRedDragon}, 9, 5, 0, nullptr, false},
        {"more pets than positions", 1, {kHero, kDragon, kRedDragon}, 0, 3, 2, "主城\nLV8开放 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from newly set pets, so a pet trained in the case before does not take
        // up a position in this one.
        setPets({pet(kHero, 2004001, 1), pet(kDragon, 3010001, 2), pet(kRedDragon, 3010002, 0)});
        for (std::uint16_t key : c.training) train(key, 4, 3600000);
        setPositions(c.open);
        setVip(c.vip);
        ASSERT_NE(runTraining(), nullptr);
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        engine::ScrollView* view = training()->getPetScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParent(), findByName("m_lyrIconMsg"));
        EXPECT_EQ(view->getPosition(), engine::Point(16.5f, 37));
        EXPECT_EQ(view->getViewSize(), engine::Size(150, 203));
        EXPECT_FLOAT_EQ(view->getContentSize().height, 271);
        // Training pets come first, in store order, and kNoPet then fills the positions that
        // remain.
        std::vector<std::uint32_t> expected(c.training.begin(), c.training.end());
        while (expected.size() < c.cells) expected.push_back(UpgradeScene::kNoPet);
        EXPECT_EQ(listedIds(), expected);
        ASSERT_EQ(training()->getLockedCells().size(), c.locked);
        for (std::size_t k = 0; k < c.locked; ++k) {
            engine::Sprite* cell = training()->getLockedCells()[k];
            // Locked cells continue the numbering of the cells above them. With one open, the
            // first has i = 1 and its bottom is at 271 - 2 * 51 + 4 = 173.
            const float i = static_cast<float>(c.cells + k);
            // By its lower-left corner, where its buy button stands.
            EXPECT_EQ(cell->getAnchorPoint(), engine::Point(0, 0));
            EXPECT_EQ(cell->getPosition(), engine::Point(0, 271 - (i + 1) * 51 + 4 * i));
            EXPECT_EQ(cell->getColor(), engine::Color3B(125, 125, 125));
            // Only the first locked cell tells how it is opened, since positions open one after
            // another; the others show the plain locked text.
            EXPECT_EQ(lockedText(k), k == 0 ? c.firstLocked : "未开放　");
        }
        engine::MenuItem* buy = training()->getBuyCell();
        ASSERT_EQ(buy != nullptr, c.buy);
        if (buy) {
            // The button's parent shares the position of the first locked cell, so the button
            // moves with whichever cell is next for sale.
            EXPECT_EQ(buy->getParent()->getPosition(), training()->getLockedCells()[0]->getPosition());
            EXPECT_EQ(buy->getParent()->getZOrder(), 100);
            EXPECT_EQ(buy->getParent()->getTag(), -1);
        }
        EXPECT_TRUE(findByName("m_lyrInTraining")->isVisible());
        EXPECT_FALSE(findByName("m_lyrPrepareTraining")->isVisible());
        EXPECT_TRUE(findByName("m_lblTips")->isVisible());
    }
}

TEST_F(UpgradeSceneTest, AnEmptyPositionOpensTheChoiceOfTheIdlePetsWithTheFirstChosen) {
    // One pet trains and two positions are open, which leaves an empty position to tap and two
    // idle pets to choose from.
    train(kHero, 4, 3600000);
    setPositions(2);
    runTraining();
    openChoice();
    EXPECT_THAT(listedNames<UpgradeScene>(), ElementsAre(kDragonName, kRedDragonName));
    EXPECT_EQ(training()->getSelectedPetID(), kDragon) << "the first is chosen by itself";
    // Each cell takes 55 and the last one 4 less: 2 * 55 - 4 = 106. The same sum for the five
    // positions gives 271.
    EXPECT_FLOAT_EQ(training()->getPetScrollView()->getContentSize().height, 55 * 2 - 4);
    EXPECT_TRUE(training()->getLockedCells().empty());
    EXPECT_TRUE(findByName("m_lyrPrepareTraining")->isVisible());
    EXPECT_FALSE(findByName("m_lyrInTraining")->isVisible());
    EXPECT_EQ(labelText("m_lblName"), std::string(kDragonName) + "   LV 13");
    EXPECT_EQ(labelText("m_lblCoinCost"), "1000");
    tap(item("m_btnSelClose"));
    EXPECT_FALSE(training()->isChoosing());
}

TEST_F(UpgradeSceneTest, TheStartChecksSilverThenTheLevelThenTheGoldOf120Percent) {
    // Each refused case passes the checks before its own and fails by the smallest step: 5999
    // silver against 6 * 1000, a pet at the house's level 20 where 19 still passes, and 119 gold
    // against 6 * 20. The last case has no gold at all and is sent, because gold counts only with
    // the 120 % option.
    struct Case {
        const char* what;
        std::uint32_t silver;
        std::uint32_t dragonLevel;
        bool exp120;
        std::uint32_t gold;
        const char* dialog;  // nullptr: sent
    } cases[] = {
        {"silver one short", kUnitSilver * 6 - 1, 13, false, 0, "银两不够，该次训练需要6000银两！ "},
        {"the level of the house", kUnitSilver * 6, 20, false, 0, "宠物级别超过主城级别，不能训练 "},
        {"120 % one gold short", kUnitSilver * 6, 19, true, 119, "您的仙石不足，是否充值？ "},
        {"120 % paid", kUnitSilver * 6, 19, true, 120, nullptr},
        {"no gold asked without 120 %", kUnitSilver * 6, 13, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) { a.silver = c.silver; });
        GlobalData::sharedData()->updateNPCInfo(kDragon, UPDATE_NPC_LEVEL, c.dragonLevel);
        setGold(c.gold, 0);
        runTraining();
        openChoice();
        // The pet is chosen explicitly although the first idle one is already selected, so the
        // case does not depend on the order of the list.
        training()->selectPetListItem(kDragon);
        tap(item("m_btn24Hour"));
        // The price shown is the price checked: 20 gold for each 4 hours.
        EXPECT_EQ(labelText("m_lbl120Desc"), "花费120仙石获得120％经验 ");
        EXPECT_EQ(labelText("m_lblCoinCost"), "6000");
        // The option is off whenever the screen opens, so a single tap is enough to turn it on.
        if (c.exp120) tap(item("m_btn120Exp"));
        EXPECT_EQ(training()->isExp120(), c.exp120);
        tap(item("m_btnStartTraining"));
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            // 24 hours go out as 6 units, and the flag byte is 1 only for the case that pays gold.
            EXPECT_THAT(newTrainingRequests(1), ElementsAre(trainRequest(c.exp120 ? 1 : 0, kDragon, 6)));
            EXPECT_TRUE(loadingShown());
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        if (c.exp120) {
            // 701 marks the offer to recharge; quick training shows the same dialog under the same
            // tag.
            EXPECT_EQ(dialogs()[0]->getTag(), 701);
        }
        EXPECT_THAT(newTrainingRequests(), IsEmpty());
    }
}

TEST_F(UpgradeSceneTest, TheDurationsTheirPricesAndTheVipLimits) {
    runTraining();
    // Before any press: 4 hours at its price; the option off whatever the layout showed.
    EXPECT_EQ(training()->getDuration(), 0);
    EXPECT_EQ(labelText("m_lblCoinCost"), "1000");
    EXPECT_FALSE(findByName("m_sp120Tick")->isVisible());
    EXPECT_FALSE(training()->isExp120());
    openChoice();
    // 8 hours comes first because 4 hours is already chosen on opening; pressed second, 4 hours is
    // a real change. Prices follow the units: 8 hours are 2 units, so 2 * 20 = 40 gold and 2 *
    // 1000 = 2000 silver.
    struct Case {
        const char* button;
        int duration;
        const char* gold;
        const char* silver;
    } cases[] = {{"m_btn8Hour", 1, "花费40仙石获得120％经验 ", "2000"},
                 {"m_btn4Hour", 0, "花费20仙石获得120％经验 ", "1000"},
                 {"m_btn24Hour", 2, "花费120仙石获得120％经验 ", "6000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        tap(item(c.button));
        EXPECT_EQ(training()->getDuration(), c.duration);
        EXPECT_FALSE(item(c.button)->isEnabled()) << "the chosen one";
        // A single tick mark serves all three buttons and is moved onto the chosen one.
        EXPECT_EQ(findByName("m_spTimeTick")->getPosition(), item(c.button)->getPosition());
        EXPECT_EQ(labelText("m_lbl120Desc"), c.gold);
        EXPECT_EQ(labelText("m_lblCoinCost"), c.silver);
    }
    tap(item("m_btn120Exp"));
    EXPECT_TRUE(findByName("m_sp120Tick")->isVisible());
    EXPECT_TRUE(training()->isExp120());

    // VIP 0 opens 4 hours, VIP 2 up to 8; every check re-enables what the VIP level opens.
    struct Vip {
        std::uint8_t level;
        bool h4, h8, h24;
    } vips[] = {{0, true, false, false}, {2, true, true, false}, {5, true, true, true}};
    for (const Vip& v : vips) {
        SCOPED_TRACE(static_cast<int>(v.level));
        setVip(v.level);
        // Called directly after each change of VIP level. 24 hours is still the chosen duration
        // from the loop above, yet at VIP 5 its button is expected to be enabled, so this check
        // goes by the VIP level and not by the choice.
        training()->checkTrainTimeOpen();
        EXPECT_EQ(item("m_btn4Hour")->isEnabled(), v.h4);
        EXPECT_EQ(item("m_btn8Hour")->isEnabled(), v.h8);
        EXPECT_EQ(item("m_btn24Hour")->isEnabled(), v.h24);
    }
}

TEST_F(UpgradeSceneTest, NothingIsSentForAPositionWithoutARealPet) {
    // With the gold question off, a quick training that got through would show up as a request and
    // not wait behind a dialog.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runTraining();
    // The empty position opens the choice, which chooses an idle pet; back in
    // the positions that pet is remembered, and it trains not.
    training()->selectPetListItem(UpgradeScene::kNoPet);
    ASSERT_TRUE(training()->isChoosing());
    tap(item("m_btnSelClose"));
    // The handler is called without a touch, so the state of the buttons plays no part. It must
    // itself notice that the remembered pet is not training.
    for (const char* button : {"m_btnFast", "m_btnStop"}) training()->pressedButton(item(button));
    // Every pet trains: the choice view lists none and its start has nobody.
    for (std::uint16_t key : {kHero, kDragon, kRedDragon}) train(key, 4, 3600000);
    // Three pets train, so a fourth position is needed for there to be an empty one that opens the
    // choice.
    setPositions(4);
    runTraining();
    openChoice();
    // With no idle pet there is no list view at all, so code using getPetScrollView() must expect
    // null here.
    EXPECT_EQ(training()->getPetScrollView(), nullptr);
    training()->pressedButton(item("m_btnStartTraining"));
    EXPECT_THAT(newTrainingRequests(), IsEmpty());
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

TEST_F(UpgradeSceneTest, ATrainingPetShowsItsTimeExperienceAndBar) {
    // Milliseconds are cut off: 3725999 is 3725 whole seconds, or 1 h 2 min 5 s. Hours do not wrap
    // at a day, so 86400000 reads 24:00:00. The total is 2000 for each 4-hour unit, times the
    // multiple: 8 hours at 120 % give 2 * 2000 * 1.2 = 4800.
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint32_t msLeft;
        const char* time;
        const char* multiple;
        const char* total;
    } cases[] = {
        {"4 hours", 4, 3725999, "01:02:05", "100％　", "2000"},
        {"8 hours at 120 %", 8 | 2, 0, "00:00:00", "120％　", "4800"},
        {"24 hours", 16, 86400000, "24:00:00", "100％　", "12000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        train(kDragon, c.mode, c.msLeft);
        runTraining();
        training()->selectPetListItem(kDragon);
        EXPECT_TRUE(findByName("m_lyrTrainingMsg")->isVisible());
        EXPECT_FALSE(findByName("m_lblTips")->isVisible());
        // The store's clock may have counted a second since: the label shows what it holds.
        EXPECT_EQ(labelText("m_lblRemainTime"), UpgradeScene::remainText(timeLeft(kDragon)));
        EXPECT_EQ(UpgradeScene::remainText(c.msLeft), c.time);
        EXPECT_EQ(labelText("m_lblMultipleType"), c.multiple);
        EXPECT_EQ(labelText("m_lblTotalExp"), c.total);
        engine::Node* total = findByName("m_lblTotalExp");
        // The unit label is placed 5 to the right of the number's current width, so it has to be
        // moved after the number's text is set.
        EXPECT_FLOAT_EQ(findByName("m_lblTotalExpUnit")->getPositionX(),
                        total->getPositionX() + total->getContentSize().width + 5);
    }
    EXPECT_EQ(UpgradeScene::remainText(3725999), "01:02:05");

    // Half-way to the next level: half a bar. Past the level table: a full one.
    auto* bar = findByName<engine::Sprite>("m_spExpBar");
    // The texture's width is the length of a full bar; progress is shown by narrowing the part of
    // the texture that is drawn.
    const float width = bar->getTexture()->getContentSize().width;
    const GLOBAL_NPC_DETAIL_INFO dragon = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
    // Read while the pet is still at its old level, since the requirement depends on the level and
    // the level is changed further down.
    const std::uint32_t needed = GlobalData::sharedData()->getNPCLevelupExp(dragon);
    GlobalData::sharedData()->updateNPCInfo(kDragon, UPDATE_NPC_EXP, needed / 2);
    training()->selectPetListItem(kDragon);
    // needed / 2 is an integer division, so the expected width uses the same rounded value and not
    // exactly half the bar.
    EXPECT_NEAR(bar->getTextureRect().size.width, width * (needed / 2) / needed, 0.01);
    EXPECT_EQ(labelText("m_lblExpProcess"), std::to_string(needed / 2) + " / " + std::to_string(needed));
    // Level 101 has no entry in the level table, so the requirement is 0. The bar must then be
    // drawn full, without dividing by that 0.
    GlobalData::sharedData()->updateNPCInfo(kDragon, UPDATE_NPC_LEVEL, 101);
    training()->selectPetListItem(kDragon);
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, width);
    EXPECT_EQ(labelText("m_lblExpProcess"), std::to_string(needed / 2) + " / 0");
}

TEST_F(UpgradeSceneTest, QuickTrainingChecksTheLevelThenUsesAFreeOneOrGold) {
    // The first case has both free trainings and gold and is still refused, so the level is
    // checked before either. A free one is used before gold is looked at, which is why 0 gold is
    // enough in the second case. Without a free one the price is 20: 19 is refused, and 20 asks
    // first or, with the tips off, is sent at once.
    struct Case {
        const char* what;
        std::uint32_t level;
        std::uint32_t free;
        std::uint32_t gold;
        bool tips;
        const char* dialog;  // nullptr: sent
        int tag;
    } cases[] = {
        {"the house's level", 20, 3, 100, true, "宠物级别必须小于主城级别才能使用！ ", 0},
        {"a free one at 0 gold", 13, 1, 0, true, nullptr, 0},
        {"19 gold", 13, 0, 19, true, "您的仙石不足，是否充值？ ", 701},
        {"asked", 13, 0, 20, true, "需要消耗20仙石，确认操作？", 901},
        {"tips off", 13, 0, 20, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        train(kDragon, 4, 3600000);
        GlobalData::sharedData()->updateNPCInfo(kDragon, UPDATE_NPC_LEVEL, c.level);
        setFreeQuick(c.free);
        setGold(c.gold, 0);
        SaveData::sharedData()->setGoldTipsEnabled(c.tips);
        runTraining();
        training()->selectPetListItem(kDragon);
        // The label shows the free trainings left, or the price in gold once there are none.
        EXPECT_EQ(labelText("m_lblFastRemain"), c.free ? std::to_string(c.free) + "个　" : "消耗20仙石突飞");
        tap(item("m_btnFast"));
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newTrainingRequests(1), ElementsAre(quickRequest(kDragon)));
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        if (c.tag) {
            EXPECT_EQ(dialogs()[0]->getTag(), c.tag);
        }
        EXPECT_THAT(newTrainingRequests(), IsEmpty());
        if (c.tag == 901) {
            // Button 1 confirms. The request leaves only now, and it is the same body that is sent
            // when no question is asked.
            tap(dialogs()[0]->getButton(1));
            EXPECT_THAT(newTrainingRequests(1), ElementsAre(quickRequest(kDragon)));
        }
    }
}

TEST_F(UpgradeSceneTest, TheAnswersOfStartQuickTrainingStopAndPurchase) {
    // With the gold question off, quick training and the purchase of a position send at the first
    // tap, so this test deals only with the answers.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setPositions(2);
    runTraining();
    openChoice();
    training()->selectPetListItem(kDragon);
    tap(item("m_btnStartTraining"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(trainRequest(0, kDragon, 1)));
    // A result other than success ends the request but changes nothing else. The choice stays open
    // with its pet, and the next tap can send the same training again.
    answer(NPC_HANDLE_TRAIN, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("训练失败，系统错误！"));
    EXPECT_TRUE(training()->isChoosing()) << "a refusal keeps the view";
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);
    tap(item("m_btnStartTraining"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(trainRequest(0, kDragon, 1)));
    train(kDragon, 4, 4 * 3600000);  // the pushes come first
    // Success leaves the choice and rebuilds the positions from the store. If the pet were not yet
    // marked as training there, it would be missing from the list and could not be selected again.
    answer(NPC_HANDLE_TRAIN, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "训练开始!");
    EXPECT_FALSE(training()->isChoosing());
    EXPECT_THAT(listedIds(), ElementsAre(kDragon, UpgradeScene::kNoPet));
    EXPECT_EQ(training()->getSelectedPetID(), kDragon) << "the pet is chosen again";
    EXPECT_EQ(labelText("m_lblRemainTime"), UpgradeScene::remainText(timeLeft(kDragon)));
    // The store's clock keeps running during the test, so up to 5 seconds may have gone from the 4
    // hours.
    EXPECT_GT(timeLeft(kDragon), 4u * 3600000u - 5000u);
    stepSeconds(2.5);  // the toast goes

    // Quick training: its experience is the client's fifth (or, critical, three tenths) of a unit's.
    setFreeQuick(2);
    // One unit is worth 2000 experience here: a fifth is 400, and three tenths on a critical
    // result are 600. The amount is worked out by the client, since the answer brings only the
    // result code.
    struct Quick {
        std::uint32_t result;
        const char* shown;
    } quicks[] = {{NPC_HANDLE_SUCCESS, "获得400经验"}, {NPC_HANDLE_TRAIN_CRIT, "突飞爆击，获得600经验"}};
    for (const Quick& q : quicks) {
        SCOPED_TRACE(q.result);
        tap(item("m_btnFast"));
        ASSERT_THAT(newTrainingRequests(1), ElementsAre(quickRequest(kDragon)));
        // The count is lowered before the answer, as the label takes the remaining free trainings
        // from the store and not from the answer.
        setFreeQuick(1);
        answer(NPC_HANDLE_TRAIN_QUICK, q.result);
        EXPECT_EQ(labelText("m_lblFastExp"), q.shown);
        EXPECT_TRUE(findByName("m_lblFastExp")->isVisible());
        EXPECT_EQ(findByName("m_lblFastExp")->getPosition(), engine::Point(190, 30));
        // The label rises by 20, from y 30 to y 50, in about a second. The next answer must start
        // it again at 30, which the second round of the loop checks.
        stepSeconds(1.1);
        EXPECT_EQ(findByName("m_lblFastExp")->getPosition(), engine::Point(190, 50));
        EXPECT_EQ(labelText("m_lblFastRemain"), "1个　");
    }
    tap(item("m_btnFast"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(quickRequest(kDragon)));
    // A result that is neither success nor critical opens the error dialog, which has to be
    // dismissed before the stop button is tapped.
    answer(NPC_HANDLE_TRAIN_QUICK, 3);
    EXPECT_THAT(dialogMessages(), ElementsAre("突飞失败，系统错误！"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);

    tap(item("m_btnStop"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(stopRequest(kDragon)));
    answer(NPC_HANDLE_TRAIN_CALC_EXP, 2);
    EXPECT_THAT(dialogMessages(), ElementsAre("停止失败，系统错误！"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);
    tap(item("m_btnStop"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(stopRequest(kDragon)));
    // The training flag is cleared before the successful answer, so the rebuilt list shows two
    // empty positions. After the refused stop above, the pet was still training and could be
    // stopped again.
    GlobalData::sharedData()->updateNPCInfo(kDragon, UPDATE_NPC_TRAINING, 0);
    answer(NPC_HANDLE_TRAIN_CALC_EXP, NPC_HANDLE_SUCCESS);
    EXPECT_THAT(listedIds(), ElementsAre(UpgradeScene::kNoPet, UpgradeScene::kNoPet));

    // The position for sale: 50 gold with two open.
    setGold(50, 0);
    tapBuyCell();
    // The purchase is a bare 21/33 with no position number and no price in it.
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(game(21, 33).bytes()));
    answer(NPC_HANDLE_OPEN_TRAIN_BAG, 1);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    // Waits until the failure tip has gone, so that the next toast() reads the tip of the
    // successful purchase.
    stepSeconds(2.5);
    tapBuyCell();
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(game(21, 33).bytes()));
    // The open count is raised first; the success then rebuilds the list with three empty
    // positions.
    setPositions(3);
    answer(NPC_HANDLE_OPEN_TRAIN_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "购买成功!");
    EXPECT_EQ(listedIds().size(), 3u);
}

TEST_F(UpgradeSceneTest, APositionCostsByHowManyAreOpenAndAsksWithItsOwnTag) {
    // The price depends on how many positions are open: 50 gold for the third, 200 for the fourth
    // and 500 for the fifth. Each case uses the lowest VIP level at which that position is for
    // sale, as otherwise there would be no cell to tap.
    struct Case {
        std::uint8_t open;
        std::uint8_t vip;
        const char* question;
    } cases[] = {{2, 0, "是否花费50仙石购买？"}, {3, 2, "是否花费200仙石购买？"}, {4, 4, "是否花费500仙石购买？"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.open));
        setPositions(c.open);
        setVip(c.vip);
        setGold(1000, 0);
        runTraining();
        tapBuyCell();
        ASSERT_THAT(dialogMessages(), ElementsAre(c.question));
        coreframework::CFDialog* question = dialogs()[0];
        EXPECT_EQ(question->getTag(), 801);
        EXPECT_EQ(question->buttonTitle(0), "否");
        EXPECT_EQ(question->buttonTitle(1), "是");
    }
    // Four positions and VIP 4 remain from the last case, so the price is 500 and 499 is one
    // short. The offer to recharge then takes the place of the question.
    setGold(499, 0);
    runTraining();
    tapBuyCell();
    EXPECT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    tap(dialogs()[0]->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(UpgradeSceneTest, ShortAndUnaskedAnswersOnlyTakeTheLoadingDialogDown) {
    train(kDragon, 4, 3600000);
    runTraining();
    training()->selectPetListItem(kDragon);
    // No stop has been sent, so the success is not acted on and the pet stays selected with its
    // details on show.
    answer(NPC_HANDLE_TRAIN_CALC_EXP, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(labelText("m_lblRemainTime"), UpgradeScene::remainText(timeLeft(kDragon))) << "no stop was out";
    EXPECT_TRUE(findByName("m_lyrTrainingMsg")->isVisible());
    tap(item("m_btnStop"));
    ASSERT_THAT(newTrainingRequests(1), ElementsAre(stopRequest(kDragon)));
    // An answer one byte short is dropped before its content is used, so both the loading dialog
    // and the pending stop remain.
    answer(NPC_HANDLE_TRAIN_CALC_EXP, NPC_HANDLE_SUCCESS, 1);
    EXPECT_TRUE(loggedContaining("UpgradeScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    // A complete result for a different action removes the loading dialog but shows no tip, and
    // the stop still waits for its own answer.
    answer(NPC_HANDLE_TRAIN, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown()) << "every pet result takes it down";
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(training()->getRequest().isOut(NPC_HANDLE_TRAIN_CALC_EXP));
    // A lost connection clears whatever request is out, since its answer can no longer be
    // expected.
    training()->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
    EXPECT_FALSE(training()->getRequest().isOut());
}

TEST_F(UpgradeSceneTest, TheWayBackAndToRefining) {
    runTraining();
    // Aptitude refining opens with its feature (a main-line mission away here).
    EXPECT_FALSE(item("m_btnArtifice")->isEnabled());
    // The button is disabled, so the handler is called directly to reach the way to the refining
    // screen.
    training()->pressedButton(item("m_btnArtifice"));
    EXPECT_TRUE(awaitScreen("ArtificeInfoScene"));
    runTraining();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    // With these two values in the store, the back key leads to the battle selection and not to
    // the town, and the area must be handed on: RecordingHub notes the 1002 it receives.
    GlobalData::sharedData()->setFunctionEnterID(3);
    GlobalData::sharedData()->setBattleEnterAreaID(1002);
    SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
    runTraining();
    pressBack();
    EXPECT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u));
}

TEST_F(UpgradeSceneTest, AtTheGuidesSavePointEveryTrainingPetIsSelectedTheLastOneStays) {
    const std::string rows =
        "14005\t训练中\t2\tUpgradeScene\t0\t查看训练\t0\t0\t0\r\n"
        "14006\t加速\t2\tUpgradeScene\t1311\t点击突飞\t0\t0\t0\r\n";
    train(kDragon, 4, 3600000);
    // Two pets train at the same time so that the order can be seen: both are selected in turn on
    // entry, and the second is the one whose name and details remain.
    train(kRedDragon, 8, 7200000);
    setPositions(3);
    guideThrough({14005, 14006}, rows);
    runTraining();
    EXPECT_EQ(guideStep(), 14006u) << "the save point is passed on entry";
    EXPECT_EQ(training()->getSelectedPetID(), kRedDragon);
    EXPECT_EQ(labelText("m_lblName"), std::string(kRedDragonName) + "   LV 14");
    EXPECT_TRUE(findByName("m_lyrTrainingMsg")->isVisible());

    // Past it, the screen opens with nothing selected.
    guideThrough({14006}, rows);
    // The guide now begins one step later, with the same two pets still training, so the selection
    // above comes from the guide step and not from the pets.
    runTraining();
    EXPECT_EQ(guideStep(), 14006u);
    EXPECT_EQ(training()->getSelectedPetID(), UpgradeScene::kNoPet);
    EXPECT_FALSE(findByName("m_lyrTrainingMsg")->isVisible());
}

TEST_F(UpgradeSceneTest, ThreeGuideStepsMoveOnWithAnyPetChosen) {
    train(kDragon, 4, 3600000);
    // 14004 is the counter-example: choosing a pet shows its details as usual, but the guide stays
    // where it is. The other three move on to 40000.
    for (std::uint32_t step : {14003u, 27001u, 31001u, 14004u}) {
        SCOPED_TRACE(step);
        const std::string id = std::to_string(step);
        guideThrough({step, 40000}, id + "\t选宠\t2\tUpgradeScene\t0\t选择宠物\t0\t0\t0\r\n" +
                                        "40000\t开始\t2\tUpgradeScene\t1317\t开始训练\t0\t0\t0\r\n");
        runTraining();
        // The hint belongs to the following step, so it becomes visible only if the choice of the
        // pet really moved the guide on.
        engine::Node* next = addHint(training(), 40000);
        selectPet<UpgradeScene>(kDragon);
        const bool moves = step != 14004;
        EXPECT_EQ(guideStep(), moves ? 40000u : step);
        EXPECT_EQ(next->isVisible(), moves) << "the next hint is shown";
        EXPECT_EQ(labelText("m_lblName"), std::string(kDragonName) + "   LV 13") << "and the pet is shown";
    }
}

TEST_F(UpgradeSceneTest, WhileTheGuideIsOnItsTrainingStepsStopAndTheChoicesCloseAreOff) {
    train(kDragon, 4, 3600000);
    setPositions(2);
    // The steps sit on both edges of the range: 14000 and 14999 switch the two buttons off, 13999
    // and 15000 do not.
    const struct {
        std::uint32_t step;
        bool off;
    } cases[] = {{13999, false}, {14000, true}, {14999, true}, {15000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The step has to stay current while the choice is opened, because the close button is
        // checked after openChoice().
        guideThrough({c.step, 40000}, std::to_string(c.step) + "\t训练\t2\tMainScene\t0\t训练\t0\t0\t0\r\n");
        runTraining();
        EXPECT_EQ(item("m_btnStop")->isEnabled(), !c.off);
        openChoice();
        EXPECT_EQ(item("m_btnSelClose")->isEnabled(), !c.off);
    }

    // The guide ends on its last step here: both come back with the list built after it.
    guideThrough({14003}, "14003\t选位\t2\tUpgradeScene\t0\t选择空位\t0\t0\t0\r\n");
    runTraining();
    EXPECT_FALSE(item("m_btnStop")->isEnabled());
    // Choosing the empty position is the action of the guide's only step, so the guide is over by
    // the time the choice view is up and its close button works.
    openChoice();
    EXPECT_TRUE(ManualManager::sharedManager()->isManualCompleted());
    EXPECT_TRUE(item("m_btnSelClose")->isEnabled());
    tap(item("m_btnSelClose"));
    EXPECT_FALSE(training()->isChoosing());
    // Stop was switched off on entry, while the step was still current. Going back builds the
    // positions anew, and the button is set again for a guide that has ended.
    EXPECT_TRUE(item("m_btnStop")->isEnabled());
}

}  // namespace
