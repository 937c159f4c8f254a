// The world-boss hall against a scripted peer: the four bosses with their
// figures and opening times, the open one the only one to tap, and the boss
// record handed to the detail screen it opens.
#include "Scenes/Battles/BossBattleScene.h"
#include "Scenes/Battles/BossDetailScene.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Runs the boss hall against a scripted peer and checks what it draws and how it reacts. A test
// brings the hall up, takes the (31,0) request it sends by itself, then plays the server's (31,1)
// answer naming the open boss; that answer alone enables a button. The order matters, since the
// hall takes an answer only while its request is out. This array follows the boss types, so index
// k is type 1001 + k, and the enabled states and drawn figures are read in the same order.
const char* const kBossButtons[] = {"m_btnDragon", "m_btnTiger", "m_btnRosefinch", "m_btnTortoise"};

class BossBattleSceneTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        connectGame();
    }
    BossBattleScene* runHall() {
        runScreen("BossBattleScene");
        return screen<BossBattleScene>();
    }
    // With the 10 bytes of head that game() puts in front, a whole answer is 14 bytes.
    void openBoss(std::uint32_t bossType) { serverSends(*m_game, game(31, 1).u32(bossType)); }
    // The answer, and the overlay's way out, which holds the touches while it plays.
    void openBossAndSettle(std::uint32_t bossType) {
        openBoss(bossType);
        stepSeconds(0.5);
    }
    // Position k speaks for boss type 1001 + k, so {false, false, true, false} means that only
    // 1003 can be tapped.
    std::vector<bool> enabled() const {
        std::vector<bool> out;
        for (const char* name : kBossButtons) out.push_back(item(name)->isEnabled());
        return out;
    }
};

// The opening times come from the config and stand before the server answers, while the buttons
// wait for that answer. Nothing is sent back here, so the request stays out to the end.
TEST_F(BossBattleSceneTest, TheHallAsksWhichBossIsOpenAndShowsWhenEachOpens) {
    BossBattleScene* hall = runHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_THAT(newBodies(1), ElementsAre(Bytes(Body(31, 0).zeros(8))));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(hall->isRequestOutstanding());
    // Config/worldboss.txt: the days and hour of each, with the opening word and its blank.
    EXPECT_EQ(labelText("m_lblOpen[0]"), "每周一, 三, 五 20:00开启 ");
    EXPECT_EQ(labelText("m_lblOpen[1]"), "每周二, 四 12:00开启 ");
    EXPECT_EQ(labelText("m_lblOpen[2]"), "每周六 21:00开启 ");
    EXPECT_EQ(labelText("m_lblOpen[3]"), "每周日 19:00开启 ");
    for (int k = 0; k < 4; ++k) {
        auto* label = findByName<coreframework::CFLabelStroke>("m_lblOpen[" + std::to_string(k) + "]");
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getLineWidth(), 1.f);
    }
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false)) << "until the server says";
}

// The expected figure is built here from the same tables: the boss type gives its NPC, the NPC its
// model and position, and those the first frame of "stand".
TEST_F(BossBattleSceneTest, EachButtonShowsItsBossStandingInEveryStateAtSevenTenths) {
    runHall();
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(kBossButtons[k]);
        auto* button = findByName<engine::MenuItemSprite>(kBossButtons[k]);
        ASSERT_NE(button, nullptr);
        const GLOBAL_NPC_INFO npc =
            GlobalData::sharedData()->getNPCInfo(GlobalData::sharedData()->getWorldBossInfo(1001 + k).NPCType);
        engine::Sprite* figure = GlobalData::getAnimationFirstFrame(npc.Model_for, npc.ActPosition, "stand");
        ASSERT_NE(figure, nullptr);
        auto* normal = dynamic_cast<engine::Sprite*>(button->getNormalImage());
        auto* selected = dynamic_cast<engine::Sprite*>(button->getSelectedImage());
        auto* disabled = dynamic_cast<engine::Sprite*>(button->getDisabledImage());
        ASSERT_TRUE(normal && selected && disabled);
        // Three separate objects, even though the loop below finds the same picture in each of
        // them.
        EXPECT_TRUE(normal != selected && selected != disabled && normal != disabled) << "three sprites";
        for (engine::Sprite* image : {normal, selected, disabled}) {
            EXPECT_EQ(image->getTexture(), figure->getTexture());
            EXPECT_EQ(image->getTextureRect(), figure->getTextureRect());
        }
        EXPECT_EQ(button->getAnchorPoint(), figure->getAnchorPoint()) << "the figure's own anchor";
        // Were the figure's anchor the plain centre, the check above would pass for a button that
        // never took it over.
        EXPECT_NE(button->getAnchorPoint(), engine::Point(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(button->getScale(), 0.7f);
    }
}

// 0 stands for no boss open, and 1005 is one past the last type; both must leave the whole row
// disabled.
TEST_F(BossBattleSceneTest, OnlyTheOpenBossCanBeTapped) {
    const struct {
        std::uint32_t open;
        std::vector<bool> enabled;
    } cases[] = {
        {1003, {false, false, true, false}},
        {1001, {true, false, false, false}},
        {0, {false, false, false, false}},
        {1005, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        // Each case needs a fresh hall, because the first answer ends the request and a second one
        // to the same hall would be ignored.
        BossBattleScene* hall = runHall();
        newBodies(1);
        openBoss(c.open);
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(hall->isRequestOutstanding());
        EXPECT_EQ(enabled(), c.enabled);
        for (const char* name : kBossButtons) {
            auto* button = findByName<engine::MenuItemSprite>(name);
            // The picture must follow the state too: a closed boss shows its disabled sprite.
            EXPECT_EQ(button->getShownImage(),
                      button->isEnabled() ? button->getNormalImage() : button->getDisabledImage())
                << name;
        }
    }
}

TEST_F(BossBattleSceneTest, AShortOrUnaskedAnswerIsNotTaken) {
    BossBattleScene* hall = runHall();
    newBodies(1);
    // 10 bytes of head, 2 and 1 make 13, one short of the 14 a whole answer has.
    serverSends(*m_game, game(31, 1).u16(1003).u8(0));  // 13 bytes
    EXPECT_TRUE(loggedContaining("BossBattleScene: open boss answer of 13 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(hall->isRequestOutstanding());
    // The short answer left the request out, so this whole one is still taken and ends the wait.
    openBoss(1003);
    openBoss(1001);  // nobody asked any more
    EXPECT_THAT(enabled(), ElementsAre(false, false, true, false));
}

// The handler is called directly. Once it has ended the wait, the answer that follows counts as
// unasked and enables nothing.
TEST_F(BossBattleSceneTest, ALostConnectionEndsTheWait) {
    BossBattleScene* hall = runHall();
    newBodies(1);
    hall->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
    EXPECT_FALSE(hall->isRequestOutstanding());
    openBoss(1003);
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false));
}

TEST_F(BossBattleSceneTest, TheOpenBossOpensItsDetailWhichIsHandedTheRecordAfterItsLayout) {
    BossBattleScene* hall = runHall();
    newBodies(1);
    // Type 1003 is the third button; the tap below would not get through while the overlay is
    // still on its way out.
    openBossAndSettle(1003);
    ASSERT_TRUE(tap(item("m_btnRosefinch")));
    // The hall keeps the record of the tapped boss, which is what the detail must later return
    // from getBossInfo().
    EXPECT_EQ(hall->getChosenBoss().BossType, 1003u);
    ASSERT_TRUE(awaitScreen("BossDetailScene"));
    auto* detail = screen<BossDetailScene>();
    ASSERT_NE(detail, nullptr);
    // By the time the detail is up, the hand-over is done and the manager holds no delegate any
    // more.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    const GLOBAL_WORLDBOSS_INFO handed = detail->getBossInfo();
    EXPECT_TRUE(handed.Found);
    EXPECT_EQ(handed.BossType, 1003u);
    EXPECT_EQ(handed.NPCType, 9600003u);
    EXPECT_STREQ(handed.MapResource, "MapBackground/boss_3");
    // The detail had loaded (its damage list asked for) when the record came, and drew it then.
    EXPECT_THAT(newBodies(1), ElementsAre(Bytes(Body(31, 2).zeros(8))));
    engine::Node* title = findByName("m_spBossText");
    ASSERT_EQ(title->getChildrenCount(), 1u);
    EXPECT_EQ(static_cast<engine::Sprite*>(title->getChildAt(0))->getDisplayFrameName(), "Boss_imgRosefinch.png");
    EXPECT_EQ(findByName("m_spBossImg")->getChildrenCount(), 1u);
}

TEST_F(BossBattleSceneTest, AClosedBossDoesNothing) {
    runHall();
    newBodies(1);
    // Another boss is open and the overlay is gone, so the tap can fail only because this button
    // is disabled.
    openBossAndSettle(1003);
    tap(item("m_btnDragon"));
    // Time for a wrongly started change of screen to show itself.
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "BossBattleScene");
}

TEST_F(BossBattleSceneTest, CloseAndBackGoToTheTown) {
    runHall();
    newBodies(1);
    openBossAndSettle(1001);
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    // This second hall gets no answer, so back has to work while the request is still out.
    runHall();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
