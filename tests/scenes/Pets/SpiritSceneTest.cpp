// The spirit against a scripted peer: what the spirit value shows, the soul
// check, the cooldown and its price, and the answers.
#include "Scenes/Pets/SpiritScene.h"
#include "Shell/SaveData.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks how the spirit screen turns the spirit value, the soul and the cooldown into labels,
// colours and buttons, and which requests it sends. Tests write these values into GlobalData,
// start the screen with runSpirit() and press a button. A step or a break sends (36, 0) and is
// answered with id 1; a cooldown refresh sends (36, 2) and is answered with id 3. In the lines of
// a stage green is done, yellow is next and red is still to come; in the conditions white is met
// and red is not.
const engine::Color3B kGreen(0, 255, 0);
const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kWhite(255, 255, 255);

class SpiritSceneTest : public PetsTest {
protected:
    // 5000 soul covers the highest cost met in these tests, 600, so only the tests that lower it
    // are held back by it.
    void SetUp() override {
        PetsTest::SetUp();
        changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 5000; });
    }
    // The cooldown lives in shared data, so it is cleared before the base teardown and does not
    // reach the next test.
    void TearDown() override {
        setCooldown(0);
        PetsTest::TearDown();
    }
    // The last digit counts the steps within a stage and the digits before it name the stage:
    // 110013 is three steps into the first stage, 110021 one step into the second. At 6 the break
    // is still shown as next, but with its own button. 0 means that no step has been done.
    static void setSpirit(std::uint32_t value) {
        GlobalData::sharedData()->updateBuildingInfo(BUILDING_DATA_SPIRIT, value);
    }
    static void setCooldown(std::uint32_t seconds) {
        GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_SPIRIT, seconds);
    }
    // The further frame is for the cooldown text and the buttons that depend on it, which are
    // brought up to date frame by frame.
    SpiritScene* runSpirit() {
        runScreen("SpiritScene");
        stepFrames(1);
        return screen<SpiritScene>();
    }
    SpiritScene* spirit() const { return screen<SpiritScene>(); }
    std::string label(int i) const { return labelText("m_label[" + std::to_string(i) + "]"); }
    engine::Color3B colour(int i) const { return findByName("m_label[" + std::to_string(i) + "]")->getColor(); }
    std::vector<bool> pointsEnabled() const {
        std::vector<bool> out;
        for (int i = 0; i < 5; ++i) out.push_back(item("m_btnSpiritPoint[" + std::to_string(i) + "]")->isEnabled());
        return out;
    }
    // Labels 3 to 8 are the six lines of the stage shown: five steps and then the break.
    std::vector<engine::Color3B> lineColours() const {
        std::vector<engine::Color3B> out;
        for (int i = 3; i <= 8; ++i) out.push_back(colour(i));
        return out;
    }
    // The result is the last byte, so a cut of 1 removes exactly that and leaves an answer without
    // a result.
    void spiritAnswer(std::uint8_t id, std::uint8_t result, std::size_t cut = 0) {
        Bytes body = game(36, id).u8(result);
        body.resize(body.size() - cut);
        serverSends(*m_game, body);
    }
    std::vector<Bytes> newSpiritRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 1 && body[0] == 36) out.push_back(body);
        return out;
    }
};

TEST_F(SpiritSceneTest, WhatTheSpiritValueShows) {
    const std::vector<engine::Color3B> firstYellow = {kYellow, kRed, kRed, kRed, kRed, kRed};
    struct Case {
        std::uint32_t spirit;
        const char* next;  // m_label 1
        std::vector<bool> points;
        std::vector<engine::Color3B> lines;
        bool start, breakShown;
    } cases[] = {
        {0, "炼气初期·第1重", {true, true, true, true, true}, firstYellow, true, false},
        {110013,
         "炼气初期·第4重",
         {true, true, false, true, true},
         {kGreen, kGreen, kGreen, kYellow, kRed, kRed},
         true,
         false},
        {110015,
         "炼气初期·突破",
         {true, true, true, true, false},
         {kGreen, kGreen, kGreen, kGreen, kGreen, kYellow},
         true,
         false},
        {110016,
         "炼气初期·突破",
         {true, true, true, true, true},
         {kGreen, kGreen, kGreen, kGreen, kGreen, kYellow},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spirit);
        setSpirit(c.spirit);
        ASSERT_NE(runSpirit(), nullptr);
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        EXPECT_EQ(label(1), c.next);
        EXPECT_EQ(label(0), "炼气初期·突破");
        EXPECT_EQ(labelText("m_lblSpiritStatus"), "炼气初期·突破");
        // The point switched off is the step last done: 110013 turns off the third, 110015 the
        // fifth, while 0 and 110016 leave all five on.
        EXPECT_EQ(pointsEnabled(), c.points);
        EXPECT_EQ(lineColours(), c.lines);
        // Start and break take turns: start is on up to 110015, and at 110016 it goes off and the
        // break button appears.
        EXPECT_EQ(item("m_btnStart")->isEnabled(), c.start);
        EXPECT_EQ(item("m_btnBreak")->isVisible(), c.breakShown);
        EXPECT_EQ(labelText("m_lblSoul"), "武魂: 5000");
    }
    EXPECT_EQ(label(3), "[炼气初期·第1重] 效果:攻击力+5");
    EXPECT_EQ(label(4), "[炼气初期·第2重] 效果:SP上限+10");
    EXPECT_EQ(label(8), "[炼气初期·突破] 效果:HP上限+60");
    EXPECT_EQ(label(2), "主角HP上限提升60") << "the text after the first $";
    // The level-12 main character meets the break's level 12.
    EXPECT_EQ(label(9), "需要主角等级: 12");
    EXPECT_EQ(colour(9), kWhite);
    EXPECT_EQ(label(10), "需要炼气初期·第5重");
    EXPECT_EQ(label(11), "需要消耗武魂600");
    EXPECT_EQ(colour(11), kWhite);
    engine::Node* next = findByName("m_label[1]");
    // The label is placed 4 points behind the end of the step's name, so it has to move whenever
    // that text changes its width.
    EXPECT_FLOAT_EQ(findByName("m_lblCan")->getPositionX(), next->getPositionX() + next->getContentSize().width + 4);

    // Stage 2: its own six steps, the main character below its level, the soul short.
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 10; });
    setSpirit(110021);
    runSpirit();
    EXPECT_EQ(label(1), "炼气中期·第2重");
    EXPECT_EQ(label(3), "[炼气中期·第1重] 效果:攻击力+35");
    EXPECT_EQ(label(9), "需要主角等级: 13");
    EXPECT_EQ(colour(9), kRed);
    EXPECT_EQ(colour(11), kRed);
    EXPECT_EQ(labelText("m_lblSoul"), "武魂: 10");
}

TEST_F(SpiritSceneTest, PastTheLastStageTheTopIsShown) {
    // 110366 is the first value that counts as the top, and a value beyond it must be shown the
    // same way rather than looked up as a further step.
    for (std::uint32_t value : {110366u, 110999u}) {
        SCOPED_TRACE(value);
        // A running cooldown is set on purpose: at the top it is shown as zero and cannot be
        // refreshed.
        setCooldown(90);
        setSpirit(value);
        runSpirit();
        stepFrames(2);
        EXPECT_TRUE(spirit()->isAtTop());
        EXPECT_EQ(label(0), "您的元神已到达最高境界");
        for (int i : {1, 2, 9, 10, 11}) EXPECT_EQ(label(i), "") << i;
        EXPECT_EQ(lineColours(), std::vector<engine::Color3B>(6, kGreen));
        EXPECT_EQ(label(8), "[渡劫圆满·突破] 效果:HP上限+2160");
        EXPECT_FALSE(item("m_btnStart")->isEnabled());
        EXPECT_FALSE(item("m_btnRefresh")->isEnabled()) << "even with a cooldown";
        EXPECT_FALSE(item("m_btnBreak")->isVisible());
        EXPECT_EQ(labelText("m_lblCooldown"), "修炼冷却时间：00:00:00");
        EXPECT_EQ(labelText("m_lblCan"), "");
        EXPECT_EQ(labelText("m_lblUpgrade"), "");
    }
}

TEST_F(SpiritSceneTest, TheSoulIsCheckedAgainstTheCostShown) {
    // In the first stage each step costs 100 more than the one before: 100 for the first, 400 for
    // the fourth after 110013, and 600 for the break. Each case tries one soul too few, then the
    // exact cost.
    struct Case {
        std::uint32_t spirit;
        std::uint32_t cost;  // the next step's, as m_label 11 shows it
    } cases[] = {{0, 100}, {110013, 400}, {110016, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spirit);
        setSpirit(c.spirit);
        changeAvatar([&](SAvatarInfoToClient& a) { a.heroSoul = c.cost - 1; });
        runSpirit();
        EXPECT_EQ(label(11), "需要消耗武魂" + std::to_string(c.cost));
        // A value ending in 6 is pressed through the break button, the others through start. Both
        // send the same request.
        engine::MenuItem* press = item(c.spirit % 10 == 6 ? "m_btnBreak" : "m_btnStart");
        spirit()->pressedButton(press);
        EXPECT_THAT(dialogMessages(), ElementsAre("武魂不足"));
        EXPECT_THAT(newSpiritRequests(), IsEmpty());
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.5);
        changeAvatar([&](SAvatarInfoToClient& a) { a.heroSoul = c.cost; });
        spirit()->pressedButton(press);
        EXPECT_THAT(newSpiritRequests(1), ElementsAre(game(36, 0).bytes()));
        EXPECT_TRUE(loadingShown());
        // Any answer settles the request and takes the loading dialog down; result 1 is reported
        // as an error.
        spiritAnswer(1, 1);
        EXPECT_THAT(dialogMessages(), ElementsAre("系统异常"));
    }
}

TEST_F(SpiritSceneTest, ACooldownStopsTheStartButNotTheBreakAndCostsTwoGoldAMinute) {
    struct Case {
        std::uint32_t seconds;
        std::uint32_t price;
        const char* shown;
    } cases[] = {{0, 0, "修炼冷却时间：00:00:00"},
                 {1, 2, "修炼冷却时间：00:00:01"},
                 {60, 2, "修炼冷却时间：00:01:00"},
                 {61, 4, "修炼冷却时间：00:01:01"},
                 {3725, 126, "修炼冷却时间：01:02:05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each minute begun costs 2 gold: 61 seconds count as two minutes and cost 4, and 3725
        // seconds are 62 minutes and 5 seconds, so 63 minutes and 126 gold. No cooldown costs
        // nothing.
        EXPECT_EQ(SpiritScene::refreshPrice(c.seconds), c.price);
        EXPECT_EQ(SpiritScene::cooldownText(c.seconds), c.shown);
    }
    setSpirit(110013);
    setCooldown(61);
    runSpirit();
    EXPECT_FALSE(item("m_btnStart")->isEnabled()) << "the soul suffices, the cooldown runs";
    EXPECT_TRUE(item("m_btnRefresh")->isEnabled());
    EXPECT_EQ(labelText("m_lblCooldown"), "修炼冷却时间：00:01:01");
    // The cooldown ends while the screen is open. One frame is enough to switch start on and
    // refresh off, without an answer or a redraw of the whole screen.
    setCooldown(0);
    stepFrames(1);
    EXPECT_TRUE(item("m_btnStart")->isEnabled());
    EXPECT_FALSE(item("m_btnRefresh")->isEnabled());
    EXPECT_EQ(labelText("m_lblCooldown"), "修炼冷却时间：00:00:00");

    setSpirit(110016);
    setCooldown(30);
    runSpirit();
    EXPECT_TRUE(item("m_btnBreak")->isVisible());
    spirit()->pressedButton(item("m_btnBreak"));
    EXPECT_THAT(newSpiritRequests(1), ElementsAre(game(36, 0).bytes())) << "the break is not held by the cooldown";
}

TEST_F(SpiritSceneTest, TheRefreshAsksForGoldItCannotPayOrConfirmsTheSpend) {
    setSpirit(110013);
    setCooldown(61);  // 4 gold
    // 61 seconds cost 4 gold, so 3 is one short. Further down 2 gift and 2 bought gold together
    // pay it.
    setGold(3, 0);
    runSpirit();
    tap(item("m_btnRefresh"));
    ASSERT_THAT(dialogMessages(), ElementsAre("需要4仙石，您的仙石不够\n是否充值？"));
    coreframework::CFDialog* prompt = dialogs()[0];
    EXPECT_EQ(prompt->getTag(), 7001);
    EXPECT_EQ(prompt->buttonTitle(0), "取消");
    EXPECT_EQ(prompt->buttonTitle(1), "确定");
    EXPECT_THAT(newSpiritRequests(), IsEmpty());
    tap(prompt->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));

    setCooldown(61);  // as it was before the store's clock counted on
    setGold(2, 2);
    runSpirit();
    tap(item("m_btnRefresh"));
    ASSERT_THAT(dialogMessages(), ElementsAre("是否消耗4仙石刷新CD?"));
    EXPECT_EQ(dialogs()[0]->getTag(), 7002);
    tap(dialogs()[0]->getButton(1));
    EXPECT_THAT(newSpiritRequests(1), ElementsAre(game(36, 2).bytes()));
    // The confirmed question switched the gold tips off, and the loop below relies on that to send
    // without asking.
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled());

    // With the tips off it goes at once; the answers.
    struct Case {
        std::uint8_t result;
        const char* dialog;
    } cases[] = {{1, "CD已经完毕"}, {2, "金币不够"}, {5, "系统异常"}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        runSpirit();
        tap(item("m_btnRefresh"));
        ASSERT_THAT(newSpiritRequests(1), ElementsAre(game(36, 2).bytes()));
        if (!c.dialog) setCooldown(0);  // the push comes first
        spiritAnswer(3, c.result);
        EXPECT_FALSE(loadingShown());
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            stepFrames(1);
            EXPECT_FALSE(item("m_btnRefresh")->isEnabled());
        }
    }
}

TEST_F(SpiritSceneTest, AStepRedrawsAndPutsItsBonusIntoTheMainCharacter) {
    setSpirit(0);
    runSpirit();
    // Taken before the step, so the bonus can be measured as a difference whatever the character's
    // own attack is.
    const std::uint16_t attackBefore = GlobalData::sharedData()->getNPCDetailInfo(kHero).attack;
    tap(item("m_btnStart"));
    ASSERT_THAT(newSpiritRequests(1), ElementsAre(game(36, 0).bytes()));
    // The pushes: the step, the soul, the cooldown; the cache is not rebuilt by them.
    GlobalData::sharedData()->setBuildingInfo([] {
        SBuildingInfoToClient b = GlobalData::sharedData()->getBuildingInfo();
        b.spirit = 110011;
        return b;
    }());
    changeAvatar([](SAvatarInfoToClient& a) { a.heroSoul = 4900; });
    setCooldown(300);
    spiritAnswer(1, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(label(1), "炼气初期·第2重");
    EXPECT_EQ(labelText("m_lblSoul"), "武魂: 4900");
    EXPECT_EQ(GlobalData::sharedData()->getNPCDetailInfo(kHero).attack, attackBefore + 5) << "step 110011: attack +5";
    stepFrames(1);
    EXPECT_FALSE(item("m_btnStart")->isEnabled());
    // 300 seconds are five minutes, and while they run start stays off although the soul suffices.
    EXPECT_EQ(labelText("m_lblCooldown"), "修炼冷却时间：00:05:00");
}

TEST_F(SpiritSceneTest, ShortAndUnaskedAnswersAreDropped) {
    runSpirit();
    // Neither answer has a request to belong to, so both must pass without a dialog.
    spiritAnswer(1, 0);
    spiritAnswer(3, 1);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "nothing was out";
    tap(item("m_btnStart"));
    ASSERT_THAT(newSpiritRequests(1), ElementsAre(game(36, 0).bytes()));
    // Id 3 answers a refresh, but a step is out, so the answer is ignored and the step goes on
    // waiting.
    spiritAnswer(3, 2);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "the other request's answer";
    // The same answer without its result byte is logged and dropped, and the request stays out for
    // a complete one.
    spiritAnswer(1, 1, 1);
    EXPECT_TRUE(loggedContaining("SpiritScene: spirit answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(spirit()->getRequest().isOut());
    // A lost connection forgets the request that was out, so even a complete answer with the right
    // id is ignored afterwards.
    spirit()->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
    spiritAnswer(1, 1);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "the connection that asked is gone";
}

TEST_F(SpiritSceneTest, CloseAndBackGoToTheTown) {
    runSpirit();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    // The skill screen goes back to the battle selection with this ID and an area set; here it
    // must make no difference.
    GlobalData::sharedData()->setFunctionEnterID(3);
    runSpirit();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene")) << "never to the area hub";
}

}  // namespace
