// The battle's reward layer: the banner, the pets' experience, the reward
// lines, the way out (the catch or the return router) and the help buttons.
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the battle's reward layer end to end: a stored result goes in through setResult,
// runReward puts the layer on the stage, and the checks read the named nodes it shows. The area,
// the pet levels, the building level and the level snapshot live in the shared GlobalData, so they
// have to be in place before runReward. Tests that loop over cases keep that shared state from one
// round to the next, which is why each round sets again whatever it depends on. The later tests
// press the buttons or call the handlers directly and watch which screen is running.
class RewardSceneTest : public FightTest {};

TEST_F(RewardSceneTest, TheBannerFollowsTheResultAndTheWorldBossCountsEveryFightAsWon) {
    struct Case {
        std::int32_t enterArea;
        std::uint8_t result;
        bool won;
    };
    // Area -2 with result 0 is the world boss: lost by its result, yet shown as won. Result 2 in
    // an ordinary area shows that only 1 counts as a win there, not every value other than 0.
    for (const Case& c : {Case{-2, 0, true}, Case{0, 1, true}, Case{0, 0, false}, Case{1001, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.enterArea) + " result " + std::to_string(c.result));
        // The area is kept unsigned, so -2 is stored as 4294967294; the layer has to recognise it
        // in that form.
        GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(c.enterArea));
        setResult(c.result, 800);
        runReward();
        EXPECT_EQ(shownNamed("m_lyrSuccess"), c.won);
        EXPECT_EQ(shownNamed("m_lyrFail"), !c.won);
        EXPECT_EQ(shownNamed("m_btnClose"), c.won);
        // A loss fills nothing: the panels and lines keep the layout's hidden state.
        EXPECT_EQ(shownNamed("m_lyrPet[0]"), c.won);
        EXPECT_EQ(shownNamed("m_lblReward[0]"), c.won);
        EXPECT_EQ(shownNamed("m_btnTrain"), !c.won);
    }
}

TEST_F(RewardSceneTest, RewardLinesTakeTheirPlacesAndTheItemIsAlwaysTheThird) {
    struct Case {
        std::uint32_t silver, souls, item;
        std::vector<std::string> lines;  // the three labels, "" when hidden
        bool icon;
    };
    // Silver and souls close up: with 0 silver the souls line moves from the second label to the
    // first. The item does not move up, so with neither currency the first two labels stay hidden
    // and the third is filled.
    const std::vector<Case> cases = {
        {800, 40, 0, {"获得银两:800", "获得武魂:40", ""}, false},
        {0, 40, 0, {"获得武魂:40", "", ""}, false},
        {0, 0, 11400101, {"", "", "获得物品:灵草"}, true},
        {0, 0, 0, {"", "", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.silver) + "/" + std::to_string(c.souls) + "/" + std::to_string(c.item));
        setResult(1, c.silver, c.souls, c.item);
        runReward();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "m_lblReward[" + std::to_string(i) + "]";
            // A hidden label counts as "", so whatever text the layout left in it cannot fail the
            // case.
            EXPECT_EQ(shownNamed(name) ? labelText(name) : std::string(), c.lines[i]) << name;
        }
        EXPECT_EQ(shownNamed("m_spItemIconBG"), c.icon);
        EXPECT_EQ(findAll<ItemIcon>(findByName("m_ndItemIcon")).size(), c.icon ? 1u : 0u);
    }
}

TEST_F(RewardSceneTest, EachFormationPetTakesThePanelOfItsPlaceWithItsGainAndBar) {
    GlobalData::sharedData()->setIsMainLineBattle(true);
    // The last argument is the experience gain, 60 for each pet; silver, souls and item are 0
    // here.
    setResult(1, 0, 0, 0, 60);
    RewardScene* reward = runReward();
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(shownNamed("m_lyrPet[0]"));
    EXPECT_TRUE(shownNamed("m_lyrPet[1]"));
    EXPECT_FALSE(shownNamed("m_lyrPet[2]")) << "two pets in the formation";
    EXPECT_EQ(labelText("m_lblExp[0]"), "+60");
    EXPECT_FALSE(shownNamed("m_lblTips"));
    // Level 5 of quality 1 needs 3500 (lvupexp.txt); the pet holds 100.
    const std::uint32_t needed =
        GlobalData::sharedData()->getNPCLevelupExp(GlobalData::sharedData()->getNPCDetailInfo(1));
    ASSERT_GT(needed, 0u);
    engine::Sprite* bar = reward->getExperienceBar(0);
    ASSERT_NE(bar, nullptr);
    // The scale is 0.7 at a full level, so 100 of 3500 gives 0.7 * 100 / 3500 = 0.02. The 100 is
    // what the pet holds; the gain of 60 is not added to it, neither here nor in the text below.
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0.7f * 100.f / static_cast<float>(needed));
    EXPECT_EQ(bar->getPosition(), engine::Point(96, 229));
    EXPECT_EQ(bar->getAnchorPoint(), engine::Point(0, 0.5f));
    EXPECT_EQ(reward->getExperienceText(0)->getString(), "100 / " + std::to_string(needed));
    // The bar is anchored at its left edge, x 96, and is 0.7 of its width when full, so 0.35 of
    // the width is the middle of a full bar. The text stays there however little the bar is
    // filled.
    EXPECT_EQ(reward->getExperienceText(0)->getPositionX(), 96 + 0.35f * bar->getContentSize().width);
    EXPECT_EQ(findByName("m_spPetIcon[0]")->getChildrenCount(), 1u);
}

TEST_F(RewardSceneTest, OutsideTheMainLineTheGainIsNotShownAndTheTipsNever) {
    GlobalData::sharedData()->setIsMainLineBattle(false);
    setResult(1, 0, 0, 0, 0);
    runReward();
    // The label is empty rather than "+0", which is kept for a pet held back at the cap.
    EXPECT_EQ(labelText("m_lblExp[0]"), "");
    EXPECT_FALSE(shownNamed("m_lblTips"));
}

TEST_F(RewardSceneTest, ThePetAtTheTrainingHouseLevelGainsNothingButShowsItsRealExperience) {
    GlobalData::sharedData()->setIsMainLineBattle(true);
    setBuildingLevel(5);  // pet 1 stands at level 5
    setResult(1, 0, 0, 0, 60);
    RewardScene* reward = runReward();
    EXPECT_EQ(labelText("m_lblExp[0]"), "+0");
    EXPECT_EQ(labelText("m_lblExp[1]"), "+60") << "pet 2 is below the cap";
    EXPECT_TRUE(shownNamed("m_lblTips"));
    EXPECT_FLOAT_EQ(reward->getExperienceBar(0)->getScaleX(), 0.f);
    // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
    // needed experience open.
    EXPECT_EQ(reward->getExperienceText(0)->getString().rfind("100 / ", 0), 0u);
}

TEST_F(RewardSceneTest, TheLevelUpMarkNeedsTheSnapshotAHigherLevelAWinAndAGain) {
    struct Case {
        const char* what;
        bool snapshot;
        std::uint32_t levelAfter;
        std::uint8_t result;
        std::uint32_t gain;
        bool mark;
    };
    // The first case meets every condition and each later one takes away just one of them, so a
    // failing case names the condition that was not honoured.
    const std::vector<Case> cases = {
        {"all four", true, 6, 1, 60, true},       {"no snapshot", false, 6, 1, 60, false},
        {"same level", true, 5, 1, 60, false},    {"world boss loss", true, 6, 0, 60, false},
        {"nothing gained", true, 6, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: level 5 first, then the snapshot of it, then the level after the
        // battle. A snapshot taken after the rise would find no difference.
        setPetLevel(1, 5, 100);
        GlobalData* data = GlobalData::sharedData();
        if (c.snapshot) {
            data->saveNPCBattleCache();
        } else {
            // The case before may have saved a snapshot, which would otherwise still be there.
            data->clearNPCBattleCache();
        }
        setPetLevel(1, c.levelAfter, 10);
        // With the world boss's area even result 0 shows the winning panels, so the loss case
        // proves that the mark goes by the result itself and not by the banner.
        data->setBattleEnterAreaID(static_cast<std::uint32_t>(BattleReturn::kEnterWorldBoss));
        setResult(c.result, 0, 0, 0, c.gain);
        // Drops the sounds of the earlier cases, so that the count below is this case's own.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        runReward();
        EXPECT_EQ(shownNamed("m_spUg[0]"), c.mark);
        EXPECT_EQ(effectPlays(RewardScene::kLevelUpSound), c.mark ? 1 : 0);
    }
}

TEST_F(RewardSceneTest, AQualityTheLevelTableLacksGivesAnEmptyBarNotADivisionByZero) {
    EXPECT_FLOAT_EQ(RewardScene::experienceFill(100, 0), 0.f);
    EXPECT_FLOAT_EQ(RewardScene::experienceFill(0, 0), 0.f);
    // 0.7 * 700 / 1000 = 0.49, the same 0.7 that a full level gives.
    EXPECT_FLOAT_EQ(RewardScene::experienceFill(700, 1000), 0.49f);
    EXPECT_FLOAT_EQ(RewardScene::experienceFill(5000, 1000), 1.f) << "at most full";
    GlobalData::sharedData()->deleteNPCInfo(2);
    addPet(2, 9999999, 3, 40, 2);  // no npc row: quality 0, an empty detail
    setResult(1, 0, 0, 0, 60);
    RewardScene* reward = runReward();
    ASSERT_NE(reward->getExperienceBar(1), nullptr);
    EXPECT_FLOAT_EQ(reward->getExperienceBar(1)->getScaleX(), 0.f);
    EXPECT_EQ(reward->getExperienceText(1)->getString(), "0 / 0");
}

TEST_F(RewardSceneTest, LeavingOpensTheCatchWhenTheBattleLeftAPetEvenAfterALoss) {
    // The last argument of setResult is the pet left to catch; both results must lead to the
    // catch.
    for (std::uint8_t result : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(result));
        setResult(result, 0, 0, 0, 0, 12110001);
        runReward();
        tap(findByName("m_btnBack"));
        EXPECT_TRUE(awaitScreen("CatchPetScene"));
    }
}

TEST_F(RewardSceneTest, TheHelpButtonsOpenTheirScreensOnTouchUpInsideOnly) {
    const std::vector<std::pair<const char*, const char*>> buttons = {{"m_btnTrain", "UpgradeScene"},
                                                                      {"m_btnStrengthen", "StrengthenScene"},
                                                                      {"m_btnTalent", "TalentScene"},
                                                                      {"m_btnArtifice", "ArtificeInfoScene"}};
    for (const auto& [member, target] : buttons) {
        SCOPED_TRACE(member);
        // A loss, because the help buttons are shown only then.
        setResult(0);
        RewardScene* reward = runReward();
        followMission(kFirstMainLineMission, 1101);
        // The same handler gets the touch-down event first and must ignore it; the tap below is
        // what opens the screen.
        reward->pressedControlButton(findByName(member), engine::kControlEventTouchDown);
        stepSeconds(0.3);
        EXPECT_EQ(runningScreen(), "RewardScene");
        tap(findByName(member));
        EXPECT_TRUE(awaitScreen(target));
        EXPECT_EQ(GlobalData::sharedData()->getLastMission().CompleteTo, 1101u) << "the mission is left for later";
    }
}

TEST_F(RewardSceneTest, TheBackKeyDoesNothingAndDialog99WithButton0Leaves) {
    setResult(1);
    RewardScene* reward = runReward();
    pressBack();
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "RewardScene");
    // Held: the frames drain the autoreleased dialogs.
    engine::RefPtr<coreframework::CFDialog> other(coreframework::CFDialog::createPrompt("?", "OK", nullptr));
    other->setTag(98);
    // Tag 98 with button 0, then the right tag with button 1: each has one half of the condition
    // and must not leave. Only both together do, at the end.
    reward->dialogClickedButtonAtIndex(other.get(), 0);
    engine::RefPtr<coreframework::CFDialog> back(coreframework::CFDialog::createPrompt("?", "OK", nullptr));
    back->setTag(RewardScene::kBackDialogTag);
    reward->dialogClickedButtonAtIndex(back.get(), 1);
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "RewardScene");
    reward->dialogClickedButtonAtIndex(back.get(), 0);
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
