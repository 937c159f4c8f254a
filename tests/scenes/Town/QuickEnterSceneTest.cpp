// The secretary over the town, against a scripted peer: its two lists, its
// jumps, its refill and how it closes.
#include "Scenes/Town/QuickEnterScene.h"
#include "Widgets/WidgetScreens.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "scenes/StandIns.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Drives the real panel through taps and direct jumps, then checks the request bodies that reach
// the peer, the screen that runs and the nodes on the stage. A test normally goes through
// openPanel, acts, then waits for the panel to leave or for another screen and returns with
// backToTown. Request bodies are consumed as they are read, so each helper must take exactly the
// ones its step causes, or a later exact match fails. The account, the avatar, the saved area and
// the music switch are shared data that the panel reads, so tests set them before the action that
// depends on them.
class QuickEnterSceneTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        // The recorded areas and the saved area are static or shared, so they are reset here. With
        // no area saved, codes 1000 and 1090 lead to the world map, which the table of jumps
        // relies on.
        RecordingHub::areas.clear();
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        connectGame();
        runTown();
        newBodies(1);  // the entry's activity request
    }
    // Undoes what the hub test changes in the shared save data, a saved area and music switched
    // off, so that the next test does not start with it.
    void TearDown() override {
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        SaveData::sharedData()->setMusicEnabled(true);
        TownTest::TearDown();
    }
    MainScene* town() const { return MainScene::sharedTown(); }

    // The town's secretary button, then the slide-in.
    QuickEnterScene* openPanel() {
        tap(item("m_btnQuickEnter"));
        // Long enough for the slide to finish. Until then the panel's container is still on its
        // way in and the mask is not yet dimmed.
        stepSeconds(0.35);
        // Also takes the panel's own request off the record, so callers can match what their next
        // action sends. The check is not fatal and the result may be null, which is why callers
        // assert on the pointer.
        EXPECT_THAT(newBodies(1), ElementsAre(game(21, 106).bytes()));
        return panel();
    }
    QuickEnterScene* panel() const {
        const std::vector<QuickEnterScene*> panels = findAll<QuickEnterScene>();
        // Two panels count as a failure just as none does: either gives null, so a panel left over
        // from an earlier case is noticed.
        return panels.size() == 1 ? panels[0] : nullptr;
    }
    // The panel is off the town and the town has its touches.
    bool closed() const { return findAll<QuickEnterScene>().empty() && town()->isTouchGiven(); }

    // The cells of a list, top first.
    static std::vector<engine::MenuItem*> cells(engine::ScrollView* list) {
        std::vector<std::pair<float, engine::MenuItem*>> byHeight;
        for (const auto& child : list->getTouchableChildren())
            if (auto* cell = dynamic_cast<engine::MenuItem*>(child->getChildAt(0)))
                byHeight.emplace_back(-child->getPositionY(), cell);
        std::sort(byHeight.begin(), byHeight.end());
        std::vector<engine::MenuItem*> out;
        for (const auto& [height, cell] : byHeight) out.push_back(cell);
        return out;
    }
    // Takes the first stroked label among the cell's children, or an empty text if it has none.
    static std::string cellText(engine::MenuItem* cell) {
        for (unsigned int i = 0; i < cell->getChildrenCount(); ++i)
            if (auto* label = dynamic_cast<coreframework::CFLabelStroke*>(cell->getChildAt(i)))
                return label->getString();
        return "";
    }
    static std::vector<std::string> texts(engine::ScrollView* list) {
        std::vector<std::string> out;
        for (engine::MenuItem* cell : cells(list)) out.push_back(cellText(cell));
        return out;
    }
    // Finds the cell by its tag, which is the need's index from 0 to 6. The panel must be open,
    // since its pointer is used unchecked. A fatal failure here leaves this helper but not the
    // calling test.
    void chooseNeed(int need) {
        for (engine::MenuItem* cell : cells(panel()->getQuickEnterList()))
            if (cell->getTag() == need) {
                ASSERT_TRUE(tap(cell)) << need;
                return;
            }
        FAIL() << "no need " << need;
    }
    // Back on the town after a jump elsewhere.
    // Back in the town, past its entry's activity request and whatever the
    // screen left sent before it (the dragon land asks for its state).
    void backToTown() {
        runTown();
        const Bytes entry = game(30, 0).bytes();
        bool entered = false;
        EXPECT_TRUE(stepUntil([&] {
            // The flag is or-ed, so a different body after the entry request in the same batch
            // does not reset it. The other bodies read on the way are dropped, which leaves a
            // clean record for the next case.
            for (const Bytes& body : newBodies()) entered = entered || body == entry;
            return entered;
        }));
    }
    // Replaces the whole account info, so all fields but the stones fall back to their defaults.
    static void setStones(std::uint32_t stones) {
        SPlayerAccountInfoToClient account{};
        account.giftGold = stones;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // Sends the peer's answer to an item operation. The refill test shows 9 to be the operation
    // the panel waits for, with result 0 as success and 1 as a refusal.
    void itemResult(std::uint32_t result, std::uint32_t operation) {
        serverSends(*m_game, game(21, 17).u32(result).u32(operation));
    }
    // The toast's parent while it is on the stage.
    engine::Node* toastParent() const {
        // A toast can exist without being on the stage, so those without a parent are passed over.
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getParent();
        return nullptr;
    }
};

TEST_F(QuickEnterSceneTest, TheSecretarySlidesInOverTheTownAndListsTheSevenNeeds) {
    tap(item("m_btnQuickEnter"));
    QuickEnterScene* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(logged("loading.....successed!"));
    // The panel hangs in a container under the town, and it is this container that slides in from
    // x = -240 to 0.
    EXPECT_EQ(p->getParent()->getParent(), town());
    EXPECT_EQ(p->getParent()->getPosition(), engine::Point(-240, 0));
    EXPECT_FALSE(town()->isTouchGiven());
    auto* mask = findByName<engine::LayerColor>("m_lyrQuickEnter");
    EXPECT_EQ(mask->getOpacity(), 0);
    // The request goes out when the panel opens, before the slide has run.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 106).bytes()));
    stepSeconds(0.35);
    EXPECT_EQ(p->getParent()->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(mask->getOpacity(), QuickEnterScene::kMaskOpacity) << "dimmed once it arrived";
    EXPECT_FALSE(findByName("m_lyrSecretary")->isVisible());

    engine::ScrollView* needs = p->getQuickEnterList();
    ASSERT_NE(needs, nullptr);
    EXPECT_EQ(needs->getParent(), p);
    EXPECT_EQ(needs->getPosition(), engine::Point(10, 23));
    EXPECT_EQ(needs->getViewSize(), engine::Size(145, 271));
    EXPECT_EQ(needs->getContentSize(), engine::Size(145, 381)) << "7 x 51 + 6 x 4";
    // The view is 271 high and the content 381, so an offset of 271 - 381 = -110 shows the top of
    // the list first.
    EXPECT_EQ(needs->getContentOffset(), engine::Point(0, -110));
    EXPECT_THAT(texts(needs), ElementsAre("我需要银币", "我需要体力", "我需要装备", "我需要宠物", "我需要武魂",
                                          "我需要等级", "我需要技能"));
    const std::vector<engine::MenuItem*> list = cells(needs);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->getTag(), i);
        // Centre of row i, measured from the content's top with a pitch of 51 + 4 = 55: row 0 is
        // at 381 - 25.5 = 355.5, row 1 at 300.5.
        EXPECT_EQ(list[i]->getParent()->getPosition(), engine::Point(73, 381 - 51 * i - 25.5f - 4 * i));
        EXPECT_FLOAT_EQ(list[i]->getScaleX(), 0.9f);
        EXPECT_FLOAT_EQ(list[i]->getScaleY(), 1.f);
    }
}

TEST_F(QuickEnterSceneTest, ANeedListsTheEntriesWhoseFeatureIsOpen) {
    // The height follows from the number of entries n as 51n + 4(n - 1): one gives 51, two give
    // 106, three give 161. Level and progress are both set in each case, so nothing carries over
    // from the one before.
    struct Case {
        const char* what;
        int need;
        std::uint32_t mainCityLevel;
        std::uint32_t mapsPassed;
        std::vector<std::string> entries;
        float height;
    } cases[] = {
        {"vigour", 1, 1, 10003, {"购买体力", "领取在线奖励"}, 106},
        {"silver at level 1: the money tree and the arena are locked", 0, 1, 10003, {"主线关卡"}, 51},
        {"silver at level 15", 0, 15, 10003, {"摇钱树", "竞技场", "主线关卡"}, 161},
        {"equipment before the shop opens", 2, 1, 10002, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level and progress are in place before the panel opens and the need is chosen.
        setBuildingLevel(c.mainCityLevel);
        changeAvatar([&](SAvatarInfoToClient& a) { a.mainLineProgress = c.mapsPassed; });
        QuickEnterScene* p = openPanel();
        ASSERT_NE(p, nullptr);
        chooseNeed(c.need);
        chooseNeed(c.need);  // again: the list is replaced, not added to
        EXPECT_TRUE(findByName("m_lyrSecretary")->isVisible());
        EXPECT_EQ(findByName("m_btnSecretary")->getPosition(), engine::Point(338, 160));
        engine::ScrollView* entries = p->getSecretaryList();
        if (c.entries.empty()) {
            // With no open entry there is no list at all, rather than an empty one, even after
            // choosing the need twice.
            EXPECT_EQ(entries, nullptr);
            EXPECT_TRUE(findAll<engine::ScrollView>(findByName("m_lyrSecretary")).empty());
        } else {
            ASSERT_NE(entries, nullptr);
            EXPECT_EQ(findAll<engine::ScrollView>(findByName("m_lyrSecretary")).size(), 1u);
            EXPECT_EQ(entries->getPosition(), engine::Point(10, 23));
            EXPECT_EQ(entries->getContentSize(), engine::Size(145, c.height));
            // A list shorter than the view is raised so that it starts at the top: for 106 the
            // offset is 165, and 165 + 106 = 271.
            EXPECT_EQ(entries->getContentOffset(), engine::Point(0, 271 - c.height));
            EXPECT_THAT(texts(entries), ElementsAreArray(c.entries));
            EXPECT_EQ(cells(entries)[0]->getParent()->getPosition(), engine::Point(73, c.height - 25.5f));
        }
        // The panel has to be gone before the next case, because openPanel expects to find a
        // single one.
        tap(findByName("m_btnSecretary"));
        stepSeconds(0.35);
        ASSERT_TRUE(closed());
    }
}

TEST_F(QuickEnterSceneTest, AnEntryGoesWhereItsCodeSaysAndClosesThePanel) {
    // Several codes may share a screen, such as 2101 and 2102. Code 9999 stands for one without a
    // destination: the panel still closes, but the town stays.
    struct Case {
        std::uint32_t code;
        const char* screen;  // "" for none
    } cases[] = {
        {1050, "DragonLandScene"}, {1101, "PetScene"},
        {1102, "EquipScene"},      {1103, "SkillScene"},
        {1104, "EmbattleScene"},   {1201, "BuildingScene"},
        {1202, "CureScene"},       {1203, "GlodenScene"},
        {1301, "UpgradeScene"},    {1302, "ArtificeScene"},
        {1401, "TalentScene"},     {1501, "StrengthenScene"},
        {1502, "InheritScene"},    {1601, "CommodityScene"},
        {1701, "AthleticsScene"},  {1902, "CustodianScene"},
        {2001, "LuckyEggScene"},   {2002, "ShopScene"},
        {2101, "OnlineScene"},     {2102, "OnlineScene"},
        {2201, "BossBattleScene"}, {2401, "TradeEggScene"},
        {2501, "LuckyEggScene"},   {1000, "WorldMapScene"},
        {1090, "WorldMapScene"},   {9999, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QuickEnterScene* p = openPanel();
        ASSERT_NE(p, nullptr);
        p->jumpToScene(c.code);
        EXPECT_TRUE(closed()) << "at once";
        // These jumps leave no delegate behind, unlike those that go to the hub.
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
        if (*c.screen) {
            EXPECT_TRUE(awaitScreen(c.screen));
            backToTown();
        } else {
            // Gives a screen change time to show itself before the test concludes that none came.
            stepSeconds(0.2);
            EXPECT_EQ(runningScreen(), "MainScene");
        }
    }
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(QuickEnterSceneTest, TheHubJumpsHandTheSavedAreaOverAndCloseThePanelOnceItIsBuilt) {
    SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_AREA_INFO first = data->getAreaInfo(1001);
    ASSERT_EQ(first.AreaID, 1001u);
    // Code 1801 passes on the saved area unchecked, even an empty one, which arrives as 0. Codes
    // 1000 and 1090 first test whether it may be entered: 1001 goes to the hub, while 1002 is
    // cleared and the world map opens instead.
    struct Case {
        const char* what;
        std::uint32_t code;
        std::uint32_t saved;
        bool music;
        const char* screen;
        std::uint32_t savedAfter;
        std::vector<std::uint32_t> handed;
    } cases[] = {
        {"the main line hands over whatever is saved", 1801, 0, true, "SelBattleScene", 0, {0}},
        {"a saved area that may no longer be entered is cleared", 1000, 1002, true, "WorldMapScene", 0, {}},
        {"an open saved area, with its music", 1000, 1001, true, "SelBattleScene", 1001, {1001}},
        {"the same without music", 1090, 1001, false, "SelBattleScene", 1001, {1001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHub::areas.clear();
        SaveData::sharedData()->setLastEnterAreaInfo(c.saved ? data->getAreaInfo(c.saved) : GLOBAL_AREA_INFO());
        SaveData::sharedData()->setMusicEnabled(c.music);
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        QuickEnterScene* p = openPanel();
        ASSERT_NE(p, nullptr);
        p->jumpToScene(c.code);
        const bool hub = std::string(c.screen) == "SelBattleScene";
        // For a hub jump the panel makes itself the delegate and stays until the hub is built.
        // Both must be undone once the hub runs, as checked after the wait.
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), hub ? p : nullptr);
        EXPECT_EQ(closed(), !hub) << "the hub's jumps wait for the hub";
        EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, c.savedAfter);
        ASSERT_TRUE(awaitScreen(c.screen));
        EXPECT_EQ(RecordingHub::areas, c.handed);
        EXPECT_TRUE(closed());
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
        // The order matters: the old music stops before the area's own is loaded and started in a
        // loop.
        const std::vector<std::string> music = {"StopMusic", "PreloadMusic " + std::string(first.AreaSound),
                                                "PlayMusic " + std::string(first.AreaSound) + " loop"};
        std::vector<std::string> played;
        // Only music calls are compared, so other sounds, such as those of a tap, cannot upset the
        // match.
        for (const std::string& call : audioCallTexts())
            if (call.find("Music") != std::string::npos) played.push_back(call);
        // Music is expected from the 1000 and 1090 jumps to the hub when it is switched on. The
        // main line's jump and the world map leave it alone.
        if (c.code != 1801 && hub && c.music) {
            EXPECT_EQ(played, music);
        } else {
            EXPECT_THAT(played, IsEmpty());
        }
        backToTown();
    }
}

TEST_F(QuickEnterSceneTest, TheRefiningJumpLooksUpTheOwnRefiningForTheTown) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "a refining runs" : "none runs");
        QuickEnterScene* p = openPanel();
        ASSERT_NE(p, nullptr);
        p->jumpToScene(QuickEnterScene::JUMP_TO_OGRE);
        EXPECT_TRUE(closed());
        EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text(kName, 37).bytes()));
        EXPECT_TRUE(loadingShown());
        // The panel has already closed, so the loading dialog belongs to the town, and it is the
        // town that turns the answer into a screen: 21, 50 leads to the running refining, 21, 44
        // to the formulas.
        EXPECT_EQ(LoadingDialog::sharedDialog()->getParent(), town()) << "the town waits for the answer";
        if (running) {
            serverSends(*m_game, game(21, 50).u32(7).zeros(8).zeros(296));
            EXPECT_FALSE(loadingShown());
            EXPECT_TRUE(awaitScreen("OgreDetailScene"));
        } else {
            serverSends(*m_game, game(21, 44).u32(6).u32(12));
            EXPECT_FALSE(loadingShown());
            EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
        }
        backToTown();
        stepSeconds(0.2);  // the loading dialog has faded out
    }
}

TEST_F(QuickEnterSceneTest, TheRefillIsCheckedAndOfferedOnThePanel) {
    // Level 1, VIP 0: vigour up to 102, two refills a day, the first for 10 stones.
    struct Case {
        const char* what;
        std::uint32_t vigour;
        std::uint8_t bought;
        std::uint32_t stones;
        const char* dialog;
        int tag;
    } cases[] = {
        {"vigour at the cap", 102, 0, 100, "已经超过最大活力上限！", -1},
        {"refills used up", 50, 2, 100, "已经超过最大购买活力次数！", -1},
        {"a stone short", 50, 0, 9, "您的仙石不足,是否充值？ ", QuickEnterScene::kRechargeDialogTag},
        {"the cap less the vigour", 100, 0, 10, "是否消耗10仙石购买2点活力? ", QuickEnterScene::kBuyVigourDialogTag},
        {"the second refill", 40, 1, 20, "是否消耗20仙石购买62点活力? ", QuickEnterScene::kBuyVigourDialogTag},
    };
    // One panel serves all the cases while the avatar and the stones change beneath it, so the
    // jump must read the current values each time instead of keeping those from when it opened.
    QuickEnterScene* p = openPanel();
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.vigour = c.vigour;
            a.vigourPurchases = c.bought;
        });
        setStones(c.stones);
        p->jumpToScene(QuickEnterScene::JUMP_TO_BUY_VIGOUR);
        EXPECT_TRUE(logged("buy vigour time: " + std::to_string(c.bought) + ", max buy count: 2"));
        ASSERT_EQ(dialogs().size(), 1u);
        coreframework::CFDialog* dialog = dialogs()[0];
        EXPECT_EQ(dialog->getMessageLabel()->getString(), c.dialog);
        EXPECT_EQ(dialog->getTag(), c.tag);
        EXPECT_EQ(dialog->getParent(), p);
        if (c.tag == QuickEnterScene::kBuyVigourDialogTag) expectVigourPurchaseQuestion(dialog);
        EXPECT_THAT(newBodies(), IsEmpty()) << "nothing goes out before the player confirms";
        // Button 0 dismisses the dialog. The step lets it leave, as the next case expects exactly
        // one dialog on the stage.
        tap(dialog->getButton(0));
        stepSeconds(0.3);
        EXPECT_NE(panel(), nullptr) << "the panel stays under its dialogs";
    }

    // Too few stones: the recharge screen over the town.
    setStones(0);
    // The avatar is still that of the last case, with 40 vigour and one refill bought, so the
    // price is 20 and having no stones brings up the recharge question. Button 1 accepts it.
    p->jumpToScene(QuickEnterScene::JUMP_TO_BUY_VIGOUR);
    tap(dialogs()[0]->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(QuickEnterSceneTest, AConfirmedRefillIsSentAndOnlyThePanelShowsItsAnswer) {
    changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 100; });
    QuickEnterScene* p = openPanel();
    ASSERT_NE(p, nullptr);
    // Operation 9 is the right one, but no refill is outstanding yet, so the panel must stay
    // silent.
    itemResult(0, 9);
    EXPECT_EQ(toast(), "") << "an answer nobody asked for";

    p->jumpToScene(QuickEnterScene::JUMP_TO_BUY_VIGOUR);
    auto* question = dynamic_cast<GoldTipsDialog*>(dialogs().at(0));
    ASSERT_NE(question, nullptr);
    // Confirming sends the refill and also stores the tick, which is why the second jump further
    // down brings up no question.
    tap(question->getButton(1));  // with the tick shown: stop asking
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 12).bytes()));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(LoadingDialog::sharedDialog()->getParent(), p);
    EXPECT_TRUE(p->isRefillOutstanding());
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick is stored";

    // The operation is cut to two bytes, so the body holds seven bytes after its code instead of
    // eight. It is logged and dropped without ending the wait.
    serverSends(*m_game, game(21, 17).u32(0).u16(9).u8(0));
    EXPECT_TRUE(loggedContaining("QuickEnterScene: item result of 17 bytes dropped"));
    // A well-formed result for operation 5 must not end the wait either. The loading dialog goes
    // away with the result for 9 that follows.
    itemResult(0, 5);
    EXPECT_TRUE(loadingShown()) << "another operation's result";
    itemResult(0, 9);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(toastParent(), p) << "one toast, the panel's";
    EXPECT_NE(panel(), nullptr);

    // Not asking again: sent at once; a refusal.
    stepSeconds(0.3);
    // Clears the success toast, so the text checked next can only come from the refusal.
    TipsDialog::sharedTipsDialog("")->hide();
    p->jumpToScene(QuickEnterScene::JUMP_TO_BUY_VIGOUR);
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 12).bytes()));
    EXPECT_TRUE(loadingShown());
    itemResult(1, 9);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    EXPECT_FALSE(p->isRefillOutstanding());
}

TEST_F(QuickEnterSceneTest, ATouchOutsideThePanelOrTheSecretaryClosesIt) {
    for (const bool bySecretary : {false, true}) {
        SCOPED_TRACE(bySecretary ? "the secretary" : "a touch outside");
        QuickEnterScene* p = openPanel();
        ASSERT_NE(p, nullptr);
        // x = 200 lies within the 240 the panel covers, so this touch must not close it. The touch
        // at x = 420 further down lies outside.
        tapAt(engine::Point(200, 300));  // inside the panel's area, on nothing
        stepSeconds(0.35);
        ASSERT_NE(panel(), nullptr);
        if (bySecretary) {
            tap(findByName("m_btnSecretary"));
            EXPECT_TRUE(logged("Button tag: 101"));
        } else {
            tapAt(engine::Point(420, 160));
        }
        // The dimming goes as soon as the close begins, but the town gets its touches back only
        // when the slide has ended.
        EXPECT_EQ(findByName<engine::LayerColor>("m_lyrQuickEnter")->getOpacity(), 0);
        EXPECT_FALSE(town()->isTouchGiven()) << "not before the slide ends";
        stepSeconds(0.15);
        ASSERT_NE(panel(), nullptr);
        // Halfway out, the panel's own x lies between 0 and -240. Closing moves the panel itself,
        // whereas opening moved its container.
        EXPECT_GT(p->getPositionX(), -240.f);
        EXPECT_LT(p->getPositionX(), 0.f);
        tapAt(engine::Point(420, 160));  // a second close changes nothing
        // Together with the 0.15 seconds before, this makes 0.35 since the close began. Had the
        // second touch restarted the slide, the panel would still be there.
        stepSeconds(0.2);
        EXPECT_TRUE(closed());
    }
    tap(item("m_btnReplenish"));
    EXPECT_EQ(dialogs().size(), 1u) << "the town's buttons work again";
}

}  // namespace
