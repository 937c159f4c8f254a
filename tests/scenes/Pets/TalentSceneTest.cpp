// The talents against a scripted peer: the rows the tech room and the main
// city allow, the raise with its soul check and bytes, and the answers.
#include "CoreFramework/CFLabelStroke.h"
#include "Scenes/Pets/TalentScene.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture for the talent screen. SetUp gives every test a level 10 building and 5000 heroSoul, and
// runTalents() opens the screen on whatever the shared store holds at that moment, so a test
// changes the store first and opens afterwards. Taps on the raise buttons produce request bodies,
// raiseAnswer() plays the server's reply, and rows() with rowTexts() read back what the list
// shows.
class TalentSceneTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        setBuildingLevel(10);
        // 5000 covers the 100 that a first level costs, so a tap goes straight to sending unless a
        // test lowers the amount.
        changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 5000; });
    }
    void TearDown() override {
        // The five levels live in the shared GlobalData object, which outlasts a test. Without
        // this reset, a level set in one test would change the rows of the next.
        for (int i = 0; i < 5; ++i) GlobalData::sharedData()->setTech(0, i);
        PetsTest::TearDown();
    }

    TalentScene* runTalents() {
        runScreen("TalentScene");
        return screen<TalentScene>();
    }
    TalentScene* talents() const { return screen<TalentScene>(); }
    // A raise is message 21/51 followed by the id of the level wanted, not of the level held:
    // 1001001 asks for level 1 of the first talent.
    static Bytes raiseRequest(std::uint32_t techId) { return game(21, 51).u32(techId); }
    void raiseAnswer(std::uint32_t result, std::size_t cut = 0) {
        // cut removes bytes from the end to make a short answer. It must not exceed the body's
        // size, because the unsigned subtraction would wrap round.
        Bytes body = game(21, 52).u32(result);
        body.resize(body.size() - cut);
        serverSends(*m_game, body);
    }
    // The two texts of a row: its title and its description.
    static std::vector<std::string> rowTexts(engine::Node* row) {
        std::vector<std::string> out;
        // A null row gives an empty list. Texts come in child order, so the title has to be added
        // to the row before the description.
        for (std::size_t i = 0; row && i < row->getChildrenCount(); ++i)
            if (auto* label = dynamic_cast<coreframework::CFLabelStroke*>(row->getChildAt(i)))
                out.push_back(label->getString());
        return out;
    }
    // The rows of the list, top row first.
    std::vector<engine::Node*> rows() const {
        std::vector<engine::Node*> out;
        engine::ScrollView* view = talents() ? talents()->getListView() : nullptr;
        if (!view) return out;
        // The container can hold other nodes besides rows, so a row is recognised by its sprite
        // frame.
        for (engine::Ref* object : *view->getContainer()->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(object))
                if (sprite->getDisplayFrameName() == TalentScene::kCellFrame) out.push_back(sprite);
        // Y grows upwards, so sorting by falling Y puts the top row first whatever order the rows
        // were added in.
        std::stable_sort(out.begin(), out.end(),
                         [](engine::Node* a, engine::Node* b) { return a->getPositionY() > b->getPositionY(); });
        return out;
    }
};

TEST_F(TalentSceneTest, BelowMainCityTenTheListIsEmptyFromTenItHoldsTheFiveTalents) {
    setBuildingLevel(9);
    ASSERT_NE(runTalents(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(talents()->getListView(), nullptr);
    EXPECT_EQ(labelText("m_lblHeroSoul"), "5000");

    setBuildingLevel(10);
    runTalents();
    engine::ScrollView* view = talents()->getListView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), findByName("m_lyrContainer"));
    EXPECT_EQ(view->getPosition(), engine::Point(32, 26));
    EXPECT_EQ(view->getViewSize(), engine::Size(435, 237));
    // Five rows of 75 with four gaps of 6 make 375 + 24 = 399. The offset 237 - 399 = -162 then
    // lines up the top of the content with the top of the view.
    EXPECT_EQ(view->getContentSize(), engine::Size(440, 399));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 237 - 399) << "the first row at the top";
    const std::vector<engine::Node*> list = rows();
    ASSERT_EQ(list.size(), 5u);
    // Each row starts 75 + 6 = 81 below the one above it, from 399 - 75 = 324 down to 0.
    const float bottoms[] = {324, 243, 162, 81, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Rows sit by their lower-left corner, six apart; each button beside its own row.
        EXPECT_EQ(list[i]->getAnchorPoint(), engine::Point(0, 0));
        EXPECT_FLOAT_EQ(list[i]->getPositionY(), bottoms[i]);
        engine::MenuItem* button = talents()->getRaiseButtons()[i];
        ASSERT_NE(button, nullptr);
        // The tag is the id a press will request. With no talent learnt, i = 0 gives 1001001 and i
        // = 4 gives 1005001, level 1 of each.
        EXPECT_EQ(button->getTag(), static_cast<int>(1000000 + (i + 1) * 1000 + 1));
        EXPECT_EQ(button->getParent()->getPosition(), engine::Point(375, bottoms[i] + 39));
        EXPECT_EQ(button->getParent()->getZOrder(), 99);
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_THAT(rowTexts(list[0]), ElementsAre("气血·1级 LV: 1", "提升全体宠物气血10点,需要武魂100,需要天赋等级1"));
}

TEST_F(TalentSceneTest, AButtonIsEnabledWhileTheRoomReachesItsLevelAndTheTalentHasOneMore) {
    // Tech room 4: the next levels of the five talents.
    SBuildingInfoToClient b = GlobalData::sharedData()->getBuildingInfo();
    b.techRoom = 5001004;
    GlobalData::sharedData()->setBuildingInfo(b);
    GlobalData* data = GlobalData::sharedData();
    data->setTech(1001003, 0);  // next 4: room = req
    data->setTech(1002004, 1);  // next 5: room < req
    data->setTech(1003010, 2);  // the table's last: the level held comes back
    data->setTech(1004050, 3);  // no such row: an empty record, TechID 0
    runTalents();
    const std::vector<engine::Node*> list = rows();
    ASSERT_EQ(list.size(), 5u);
    const std::vector<engine::MenuItem*>& buttons = talents()->getRaiseButtons();
    // The texts follow the next level n: the bonus is 10 * n and the cost 100 * n * n, so level 4
    // gives 40 for 1600 and level 5 gives 50 for 2500. The empty record stays disabled although
    // its required level 0 is below the room's 4. The fifth talent, left at 0, offers level 1.
    struct Case {
        bool enabled;
        std::vector<std::string> texts;
    } cases[] = {
        {true, {"气血·4级 LV: 4", "提升全体宠物气血40点,需要武魂1600,需要天赋等级4"}},
        {false, {"灵力·5级 LV: 5", "提升全体宠物灵力50点,需要武魂2500,需要天赋等级5"}},
        {false, {"攻击·10级", "本天赋已经升到最高等级！"}},
        {false, {" LV: 0", ",需要武魂0,需要天赋等级0"}},
        {true, {"身法·1级 LV: 1", "提升全体宠物身法10点,需要武魂100,需要天赋等级1"}},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->isEnabled(), cases[i].enabled);
        EXPECT_EQ(rowTexts(list[i]), cases[i].texts);
    }
    // A row asking for a room of 100 or more is the top.
    GLOBAL_TECH_INFO top = data->getTechInfo(1001001);
    // The row is built directly from a changed copy of a real record, so the shared table stays as
    // it was. At 100 the title loses its LV part and the description becomes the top-level text.
    top.Req_Tech_room_Lv = 100;
    engine::Node* row = talents()->createSkillCell(top, engine::Point(0, 0));
    EXPECT_THAT(rowTexts(row), ElementsAre("气血·1级", "本天赋已经升到最高等级！"));
}

TEST_F(TalentSceneTest, SoulEqualToTheCostRaisesOneShortIsRefused) {
    // 99 is one short of the cost of 100: the tap ends in a dialog, with no body sent and no
    // request left out.
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 99; });
    runTalents();
    tap(talents()->getRaiseButtons()[0]);
    EXPECT_THAT(dialogMessages(), ElementsAre("武魂不够"));
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_FALSE(talents()->getRequest().isOut());
    // The first dialog has to be gone before the second tap, or dialogMessages() would still
    // report it below.
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);

    // The screen is not reopened here. The second tap passes because the check uses the soul held
    // at the time of the press.
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 100; });
    tap(talents()->getRaiseButtons()[0]);
    EXPECT_THAT(newBodies(1), ElementsAre(raiseRequest(1001001)));
    EXPECT_TRUE(loadingShown());
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

TEST_F(TalentSceneTest, ARaisedTalentRebuildsTheListWhereItWasScrolled) {
    runTalents();
    // -100 lies between the top position, -162, and the bottom, 0, so a rebuild that went back to
    // the top would be noticed.
    talents()->getListView()->setContentOffset(engine::Point(0, -100), false);
    tap(talents()->getRaiseButtons()[2]);
    ASSERT_THAT(newBodies(1), ElementsAre(raiseRequest(1003001)));
    // The pushes come first.
    GlobalData::sharedData()->updateTechInfo(1003001);
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 4900; });
    // The answer carries only a result code. The new level and the remaining soul must already be
    // in the store, since the rebuilt list and the soul label are read from there.
    raiseAnswer(0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,升级成功!");
    EXPECT_EQ(labelText("m_lblHeroSoul"), "4900");
    EXPECT_FLOAT_EQ(talents()->getListView()->getContentOffset().y, -100) << "the scroll position stays";
    // Level 1 of the third talent is now held, so its button offers 1003002.
    EXPECT_EQ(talents()->getRaiseButtons()[2]->getTag(), 1003002);
}

TEST_F(TalentSceneTest, RefusalsShowTheirTextsAndKeepTheList) {
    struct Case {
        std::uint32_t result;
        const char* tip;
        const char* dialog;
    } cases[] = {{1, "很遗憾,升级失败!", nullptr}, {7, "", "系统错误！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The tip of the previous case would otherwise still be found by toast(), and the second
        // case expects an empty one.
        TipsDialog::releaseTipsDialog();
        runTalents();
        engine::ScrollView* before = talents()->getListView();
        tap(talents()->getRaiseButtons()[0]);
        ASSERT_THAT(newBodies(1), ElementsAre(raiseRequest(1001001)));
        raiseAnswer(c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), c.tip);
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
        }
        // The same view object is still in place, so a refusal does not rebuild the list.
        EXPECT_EQ(talents()->getListView(), before);
    }
}

TEST_F(TalentSceneTest, AShortOrUnaskedAnswerIsDropped) {
    runTalents();
    raiseAnswer(0);
    EXPECT_EQ(toast(), "") << "no raise was out";

    tap(talents()->getRaiseButtons()[0]);
    ASSERT_THAT(newBodies(1), ElementsAre(raiseRequest(1001001)));
    // One byte short: the answer is logged and ignored, and the raise stays out. That is why the
    // complete answer sent afterwards still counts.
    raiseAnswer(0, 1);
    EXPECT_TRUE(loggedContaining("TalentScene: talent answer of 13 bytes dropped"));
    EXPECT_TRUE(loadingShown()) << "the loading dialog stays up";
    EXPECT_TRUE(talents()->getRequest().isOut());
    raiseAnswer(0);
    EXPECT_EQ(toast(), "恭喜,升级成功!");
    EXPECT_FALSE(talents()->getRequest().isOut());
}

TEST_F(TalentSceneTest, ALostConnectionEndsTheRaise) {
    runTalents();
    tap(talents()->getRaiseButtons()[0]);
    ASSERT_THAT(newBodies(1), ElementsAre(raiseRequest(1001001)));
    // The disconnect handler is called directly. It clears the pending raise, so the late success
    // below matches nothing and shows no tip.
    talents()->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
    EXPECT_FALSE(talents()->getRequest().isOut());
    raiseAnswer(0);
    EXPECT_EQ(toast(), "");
}

TEST_F(TalentSceneTest, CloseAndBackGoToTheTown) {
    runTalents();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    runTalents();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(TalentSceneTest, TheGuideMovesOnWithARaiseSentAndThenWithClose) {
    guideThrough({20003, 20004},
                 "20003\t天赋\t2\tTalentScene\t0\t点击升级\t0\t0\t0\r\n"
                 "20004\t离开\t2\tTalentScene\t1410\t点击关闭\t0\t0\t0\r\n");
    // One soul short, so the first tap is refused. The guide step must depend on a request being
    // sent, not on the button being pressed.
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 99; });
    runTalents();
    // The hint of the second step is in place before the raise, so the test can see it appear when
    // the guide moves on.
    engine::Node* closeHint = addHint(talents(), 20004);
    tap(talents()->getRaiseButtons()[0]);
    EXPECT_THAT(dialogMessages(), ElementsAre("武魂不够"));
    EXPECT_EQ(guideStep(), 20003u) << "nothing was sent";
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);

    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 100; });
    tap(talents()->getRaiseButtons()[0]);
    EXPECT_THAT(newBodies(1), ElementsAre(raiseRequest(1001001)));
    EXPECT_EQ(guideStep(), 20004u);
    EXPECT_TRUE(closeHint->isVisible());
    EXPECT_EQ(hintText(closeHint), "点击关闭");

    raiseAnswer(0);
    stepSeconds(0.5);
    tap(item("m_btnClose"));
    // Closing the screen is the action of the last step, so it both completes the guide and leads
    // to the town.
    EXPECT_TRUE(ManualManager::sharedManager()->isManualCompleted());
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
