// The battle screen: what it builds from the record, how the tick plays the
// commands, team changes, double speed, the ends, the replay and touches.
#include "CoreFramework/CFLabelStroke.h"
#include "engine/ui/SpriteFrame.h"
#include "scenes/Battles/BattleFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace battletables;

namespace {

using BattleSceneTest = BattleTest;

// A null node or one that is no sprite gives an empty name, so a wrong node fails the comparison
// instead of crashing the test.
std::string frameOf(engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite ? sprite->getDisplayFrameName() : std::string();
}

// ------------------------------------------------------------------ creation

TEST_F(BattleSceneTest, CreationLaysOutTheTipBannerButtonAndBothSides) {
    // The scene builds its units from the stored setup when it is created, so the change has to
    // come before runBattle().
    changeSetup([](SPlayerBattleInfoToClient& s) {
        s.side0.units[2] = unit(2004001, 12, 300, 60, 90, 30);  // the player's hero
        s.side1.units[1] = unit(kMonster, 4, 0, 0, 80, 40);     // a maximum of 0
    });
    BattleScene* b = runBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getChildAt(0), b->getBackgroundHolder()) << "the background holder comes first";
    EXPECT_EQ(b->getRoundLabel()->getString(), "1");
    EXPECT_EQ(b->getRoundLabel()->getParent()->getPosition(), engine::Point(440, 304));
    EXPECT_FALSE(b->getSkillNameBanner()->isVisible());
    EXPECT_EQ(b->getSkillNameBanner()->getPositionX(), 240);
    EXPECT_EQ(b->getSpeedButton()->getTag(), 3004);
    EXPECT_EQ(b->getSpeedButton()->getParent()->getPosition(), engine::Point(450, 40));
    EXPECT_TRUE(b->getSpeedButton()->isEnabled());

    // Slots (370, 140), (435, 72), (330, 10) on the right, lifted by half the
    // unit's core; the left ones mirrored; z orders 100, 200, 500.
    ASSERT_EQ(b->getLeftUnits().size(), 3u);
    // Only two slots are filled on the right, yet the list has three entries: the index in it is
    // the slot.
    ASSERT_EQ(b->getRightUnits().size(), 3u);
    Character* pet = left(0);
    EXPECT_EQ(pet->getPosition(), engine::Point(150, 140 + pet->getCoreArea().size.height / 2));
    EXPECT_EQ(pet->getOriginPos(), pet->getPosition());
    EXPECT_TRUE(pet->getSpriteFlipX());
    EXPECT_EQ(pet->getZOrder(), 100);
    EXPECT_EQ(pet->getHP(), 500);
    EXPECT_EQ(pet->getSP(), 100);
    EXPECT_FALSE(pet->isAnimated()) << "a .png model stands still";
    Character* hero = left(2);
    EXPECT_EQ(hero->getPosition(), engine::Point(110, 10 + hero->getCoreArea().size.height / 2));
    EXPECT_EQ(hero->getZOrder(), 500);
    // The name comes from the side's ownerName and the 12 from the unit's own level.
    EXPECT_NE(findByText("云中客 LV:12", b), nullptr) << "the hero shows the side's player name";
    Character* monster = right(0);
    EXPECT_EQ(monster->getPosition(), engine::Point(370, 140 + monster->getCoreArea().size.height / 2));
    EXPECT_FALSE(monster->getSpriteFlipX());
    EXPECT_TRUE(monster->isAnimated());
    // A plain 0 / 0 in floating point gives NaN, which equals nothing, so the exact comparison
    // with 0 also shows that the zero maximum is handled apart.
    EXPECT_EQ(right(1)->getHPRatio(), 0.f) << "no bar beyond a maximum of 0";
    // An empty slot's unit is kept, hidden, off the layer.
    EXPECT_FALSE(left(1)->isVisible());
    EXPECT_EQ(left(1)->getParent(), nullptr);
    EXPECT_EQ(right(2)->getParent(), nullptr);
    // A unit of an empty slot has no body either, so code that walks the list has to expect null
    // here.
    EXPECT_EQ(left(1)->getBody(), nullptr);
    // The battle music.
    EXPECT_THAT(audioCallTexts(), ::testing::Contains("PlayMusic Music/zhandou_PEZN.mp3 loop"));
}

TEST_F(BattleSceneTest, AWorldBossStandsAtItsOwnPlaceToItsOwnMusic) {
    GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(-2));
    // The boss takes slot 1. Its place is a fixed point, without the lift by half the core that
    // the units of the other battles get.
    changeSetup([](SPlayerBattleInfoToClient& s) { s.side1.units[1] = unit(9600002, 60, 9000, 100, 300, 100); });
    runBattle();
    EXPECT_EQ(right(1)->getPosition(), engine::Point(350, 120));
    EXPECT_EQ(right(1)->getOriginPos(), engine::Point(350, 120));
    EXPECT_THAT(audioCallTexts(), ::testing::Contains("PlayMusic Music/boss_PEZN.mp3 loop"));
}

TEST_F(BattleSceneTest, EveryEffectOfEverySkillCommandIsCachedAtCreation) {
    // Five commands in batches of 3 and 2. The list index is part of the cache key: kFull at 0 and
    // at 2 stores its three files twice, which makes the 6 below, though the files are the same.
    sendRecord({skill(kFull, kLeft, kRight), round(), skill(kFull, kRight, kLeft), skill(kUnbuildable, kLeft, kRight),
                command(BATTLE_COMMAND_FURTHER_TEAM, kFull)});
    BattleScene* b = runBattle();
    // Casting and hit of 0 and 2, flight too (an ".xml" here); nothing of
    // the missing files, the particle flight or the team change.
    EXPECT_EQ(b->effectCacheSize(), 6u);
    AnimateEffect* cast = b->cachedEffect("Effect/thunder/thunder.xml", 0);
    ASSERT_NE(cast, nullptr);
    // The scale is already set on the cached effect, before any command plays it.
    EXPECT_FLOAT_EQ(cast->getScale(), 1.7f);
    EXPECT_NE(b->cachedEffect("Effect/wind/wind.xml", 2), nullptr);
    // Command 4 carries the id of kFull but is a team change: the type decides whether the id is
    // read as a skill.
    EXPECT_EQ(b->cachedEffect("Effect/thunder/thunder.xml", 4), nullptr);
    EXPECT_EQ(BattleScene::getEffectDictKey("Effect/ice/ice.xml", 7), "Effect/ice/ice.xml_7");
    EXPECT_TRUE(BattleScene::isParticleEffect("Effect/ice_fly/ice_fly.plist"));
    EXPECT_FALSE(BattleScene::isParticleEffect("Effect/ice/ice.xml"));
}

TEST_F(BattleSceneTest, TheBackgroundIsTheImageElseTheSheetFrameElseNothing) {
    BattleScene* b = runBattle();
    // The name comes without an extension and ".jpg" is added to it.
    b->setBackground("MapBackground/mainline_1");
    ASSERT_EQ(b->getBackgroundHolder()->getChildrenCount(), 1u);
    engine::Node* image = b->getBackgroundHolder()->getChildAt(0);
    EXPECT_EQ(frameOf(image), "MapBackground/mainline_1.jpg");
    EXPECT_EQ(image->getPosition(), engine::Point(240, 160));

    // No "Backs/Night/far.jpg": the frame "far.png" of "Backs/Night/far.plist".
    addSpriteFrame("far.png", engine::Size(480, 320));
    // Only what the next call looks for should be in the log.
    clearLog();
    // The extension is cut off first: "Backs/Night/far" gives the sheet's path, and its last part
    // gives the frame name "far.png". The count of 1 afterwards shows that the earlier image was
    // replaced and not covered.
    b->setBackground("Backs/Night/far.view");
    ASSERT_EQ(b->getBackgroundHolder()->getChildrenCount(), 1u);
    EXPECT_EQ(frameOf(b->getBackgroundHolder()->getChildAt(0)), "far.png");
    EXPECT_TRUE(loggedContaining("Backs/Night/far.plist")) << "the sheet of the base is looked for";

    // Neither an image nor a frame exists for this name. The old background goes all the same, and
    // the missing-file notice must be restored on this path too.
    b->setBackground("Nowhere/at_all");
    EXPECT_EQ(b->getBackgroundHolder()->getChildrenCount(), 0u);
    EXPECT_TRUE(engine::FileUtils::getInstance()->isPopupNotify()) << "the missing-file notice is on again";
}

// ------------------------------------------------------------------ the tick

TEST_F(BattleSceneTest, EachTickStartsOneCommandAndRoundsChainWithinIt) {
    // What must hold after one tick: the index of the next command to play, the round shown, and
    // whether the battle is over.
    struct Tick {
        std::size_t cursor;
        std::int32_t round;
        bool ended;
    };
    // Each row traces a command list tick by tick. In "5-5-5-skill" three round commands raise the
    // round from 1 to 4 and the cursor to 3, then the skill takes the tick and leaves the cursor
    // at 4; the next tick finds nothing to play and ends the battle. A list ending in 5 still uses
    // a whole tick for that last round, so its end comes one tick later.
    const struct Case {
        const char* name;
        std::vector<SCOMMAND> commands;
        std::vector<Tick> ticks;
    } cases[] = {
        {"empty: the first tick ends", {}, {{0, 1, true}}},
        {"5-5-5-skill in one tick",
         {round(), round(), round(), skill(kPlain, kLeft, kRight)},
         {{4, 4, false}, {4, 4, true}}},
        {"a list ending in 5", {skill(kHitOnly, kLeft, kRight), round()}, {{1, 1, false}, {2, 2, false}, {2, 2, true}}},
        {"type 4 outside the tick ranges is passed over",
         {command(BATTLE_COMMAND_BUFF_EFFECT, kHeld1005, kLeft), skill(kHitOnly, kLeft, kRight)},
         {{2, 1, false}, {2, 1, true}}},
        {"type 4 of no buff is passed over",
         {command(BATTLE_COMMAND_BUFF_EFFECT, 999, kLeft), skill(kHitOnly, kLeft, kRight)},
         {{2, 1, false}}},
        {"type 4 in the tick ranges takes its tick",
         {command(BATTLE_COMMAND_BUFF_EFFECT, kHPLoss, kLeft), skill(kHitOnly, kLeft, kRight)},
         {{1, 1, false}, {2, 1, false}, {2, 1, true}}},
        {"5 then 6: the team change waits for its tick",
         {round(), command(BATTLE_COMMAND_FURTHER_TEAM, 0), skill(kHitOnly, kLeft, kRight)},
         {{1, 2, false}, {2, 2, false}, {3, 2, false}, {3, 2, true}}},
        {"a passed-over type 4, then 6",
         {command(BATTLE_COMMAND_BUFF_EFFECT, 999, kLeft), command(BATTLE_COMMAND_FURTHER_TEAM, 0),
          skill(kHitOnly, kLeft, kRight)},
         {{1, 1, false}, {2, 1, false}, {3, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A team change needs a team to bring in, so every row gets one, a copy of side 1. This
        // comes before sendRecord(), which reads the setup back and sends it as part of the
        // record.
        changeSetup([](SPlayerBattleInfoToClient& s) {
            s.furtherTeamCount = 1;
            s.furtherTeams[0] = s.side0;
        });
        sendRecord(c.commands);
        BattleScene* b = runBattle();
        // Lists longer than three arrive in more than one batch; the scene must hold them joined.
        ASSERT_EQ(b->getCommandList().size(), c.commands.size());
        for (std::size_t t = 0; t < c.ticks.size(); ++t) {
            SCOPED_TRACE("tick " + std::to_string(t + 1));
            nextTick();
            // A team change's sprite runs 0.8 s.
            stepSeconds(1.0);
            // A team change is complete only when its sprite is gone, hence the wait before these
            // checks. The wait is shorter than the 2.2 s between ticks, so no further tick slips
            // in.
            EXPECT_EQ(b->getCommandCursor(), c.ticks[t].cursor);
            EXPECT_EQ(b->getRoundNumber(), c.ticks[t].round);
            EXPECT_EQ(b->getRoundLabel()->getString(), std::to_string(c.ticks[t].round));
            EXPECT_EQ(b->isEnded(), c.ticks[t].ended);
        }
    }
}

TEST_F(BattleSceneTest, TheFirstTickComesAfterTwoPointTwoSecondsAndLogsTheCommand) {
    setCommands({round(), round(), round(), skill(kPlain, kLeft, kRight)});
    BattleScene* b = runBattle();
    int frames = 0;
    // The frame limit keeps a scene that never ticks from hanging the test.
    while (b->getTickCount() == 0 && frames < 200) {
        stepFrames(1);
        ++frames;
    }
    // 2.2 s at 60 frames a second are 132 frames; two more are allowed for the summing of frame
    // times.
    EXPECT_GE(frames, 132);
    EXPECT_LE(frames, 134);
    // The index of the skill is logged, after the three rounds at 0 to 2 were played in the same
    // tick.
    EXPECT_TRUE(logged("commandNum: 3"));
    EXPECT_TRUE(logged("type: 1"));
    EXPECT_TRUE(logged("skill id: 1001001"));
    EXPECT_TRUE(logged("useId: 10, target: 20"));
    EXPECT_FALSE(b->getSkillNameBanner()->isVisible()) << "no banner for the plain attack";
}

TEST_F(BattleSceneTest, TheRoundNumberKeepsRising) {
    // Sixteen rounds on top of the starting 1 give 17, all within the one tick that the closing
    // skill then takes.
    std::vector<SCOMMAND> commands(16, round());
    commands.push_back(skill(kHitOnly, kLeft, kRight));
    setCommands(commands);
    BattleScene* b = runBattle();
    nextTick();
    EXPECT_EQ(b->getRoundLabel()->getString(), "17");
}

TEST_F(BattleSceneTest, AReferenceToNoUnitDoesNothingButTheCursorMovesOn) {
    // Actor 30 is on neither side, 13 lies past the last left slot (12), 5 is no unit at all, and
    // types 0 and 7 are no known commands. Unlike a passed-over type 4, each of them uses up its
    // tick, so the cursor equals the tick count.
    setCommands({skill(kHitOnly, 30, kRight), skill(kHitOnly, kLeft, 13),
                 command(BATTLE_COMMAND_ADD_BUFF, kOnceBuff, 0, 5), command(0), command(7, kFull, kLeft, kRight)});
    BattleScene* b = runBattle();
    for (std::size_t t = 1; t <= 5; ++t) {
        nextTick();
        EXPECT_EQ(b->getCommandCursor(), t);
    }
    // Damage lands some time after its command, so the unchanged HP is read only after a pause.
    stepSeconds(2);
    EXPECT_EQ(left()->getHP(), 500);
    EXPECT_EQ(right()->getHP(), 400);
    EXPECT_THAT(left()->getBuffInfo(), IsEmpty());
}

// ---------------------------------------------------------------- team battles

class TeamBattleTest : public BattleTest {
protected:
    // Side 1 has its hero in slot 1, the second team in slot 0 and the third team none. The tests
    // rely on these differing slots: the third team's only unit is addressed as 12, and slot 0
    // empties when it comes in.
    void SetUp() override {
        BattleTest::SetUp();
        changeSetup([](SPlayerBattleInfoToClient& s) {
            s.side0.units[1] = unit(2004001, 10, 300, 60, 90, 30);
            s.furtherTeamCount = 2;
            setRecordText(s.furtherTeams[0].ownerName, "二队");
            s.furtherTeams[0].units[0] = unit(2002001, 11, 310, 61, 91, 31);
            setRecordText(s.furtherTeams[1].ownerName, "三队");
            s.furtherTeams[1].units[2] = unit(3020001, 12, 320, 62, 92, 32);  // no hero
        });
    }
    // One colour per team, in team order. A team without a hero has a null icon, reported as a
    // colour that differs from both icon states so that its place in the list is kept.
    std::vector<engine::Color3B> iconColours() const {
        std::vector<engine::Color3B> out;
        for (const auto& icon : battle()->getTeamIcons())
            out.push_back(icon ? icon->getColor() : engine::Color3B(0, 0, 1));
        return out;
    }
    // Looks only among the direct children of the battle and gives null when the sprite is not
    // there, so it serves to check that a sprite has gone as well as that it has come.
    engine::Node* roundSprite(const std::string& frame) const {
        for (engine::Sprite* s : findAll<engine::Sprite>(battle()))
            if (s->getDisplayFrameName() == frame && s->getParent() == battle()) return s;
        return nullptr;
    }
};

const engine::Color3B kWhite(255, 255, 255);
// The colour of a team's icon once its turn is over.
const engine::Color3B kGrey(50, 50, 50);
// Must stay equal to the placeholder that iconColours() puts in for a null icon.
const engine::Color3B kNoIcon(0, 0, 1);

TEST_F(TeamBattleTest, FurtherTeamsComeInOneAfterTheOtherAndTheIconsGreyAsTheyGo) {
    // The id of a team change is the index into the further teams: 0 brings the second team, 1 the
    // third.
    setCommands({skill(kHitOnly, kLeft, kRight), command(BATTLE_COMMAND_FURTHER_TEAM, 0),
                 skill(kHitOnly, kLeft, kRight), command(BATTLE_COMMAND_FURTHER_TEAM, 1), skill(kHitOnly, 12, kRight)});
    BattleScene* b = runBattle();
    // The first-round sprite flies in and goes after 0.8 s.
    engine::Node* first = roundSprite("Battle_imgFirstRound.png");
    ASSERT_NE(first, nullptr);
    // The sprite starts beyond the left edge, at half the screen's height.
    EXPECT_EQ(first->getPosition(), engine::Point(-100, 160));
    // One slot per team: the third team has no hero to show.
    ASSERT_EQ(b->getTeamIconBackgrounds().size(), 3u);
    EXPECT_EQ(b->getTeamIconBackgrounds()[0]->getPosition(), engine::Point(30, 290));
    EXPECT_EQ(b->getTeamIconBackgrounds()[1]->getPosition(), engine::Point(80, 290));
    EXPECT_EQ(b->getTeamIconBackgrounds()[2]->getPosition(), engine::Point(130, 290));
    EXPECT_THAT(iconColours(), ElementsAre(kWhite, kWhite, kNoIcon));
    stepSeconds(0.9);
    EXPECT_EQ(roundSprite("Battle_imgFirstRound.png"), nullptr);

    nextTick();  // the first skill
    nextTick();  // the first change
    EXPECT_EQ(b->getPlaybackState(), BattleScene::PLAYBACK_TEAM_CHANGE);
    // The leaving team's icon greys as soon as the change starts, while its units stay on the
    // field until the sprite has gone.
    EXPECT_THAT(iconColours(), ElementsAre(kGrey, kWhite, kNoIcon));
    ASSERT_NE(roundSprite("Battle_imgsceondRound.png"), nullptr);
    EXPECT_EQ(left(0)->getInfomation().npctype, kPet) << "side 1 stays until the sprite is in";
    // Just past the 0.8 s of the sprite and well short of the next tick, so what follows is the
    // result of the change alone.
    stepSeconds(0.85);
    EXPECT_EQ(roundSprite("Battle_imgsceondRound.png"), nullptr);
    EXPECT_EQ(b->getPlaybackState(), BattleScene::PLAYBACK_PLAY);
    EXPECT_EQ(b->getCommandCursor(), 2u) << "the change is passed over";
    EXPECT_EQ(left(0)->getInfomation().npctype, 2002001u);
    EXPECT_EQ(left(0)->getHP(), 310) << "at full start values";
    EXPECT_TRUE(left(0)->getSpriteFlipX());
    EXPECT_NE(findByText("二队 LV:11", b), nullptr);
    // The start values are replaced along with the current ones, so both now describe the second
    // team.
    EXPECT_EQ(b->getStartSide(1).units[0].npcType, 2002001u);
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 91u);

    nextTick();  // the second skill
    nextTick();  // the second change
    ASSERT_NE(roundSprite("Battle_imgThirdRound.png"), nullptr);
    stepSeconds(0.85);
    EXPECT_EQ(left(2)->getInfomation().npctype, 3020001u);
    EXPECT_FALSE(left(0)->isVisible());
    EXPECT_THAT(iconColours(), ElementsAre(kGrey, kGrey, kNoIcon));

    nextTick();  // the last skill
    nextTick();  // the end
    EXPECT_TRUE(b->isEnded());
    // The record holds two team changes and the count ends at 3, so it is not simply the number of
    // change commands played.
    EXPECT_EQ(b->getChangeCount(), 3);
}

TEST_F(TeamBattleTest, AThirdChangeIsPassedOverAndTheBattleEnds) {
    setCommands({command(BATTLE_COMMAND_FURTHER_TEAM, 0), command(BATTLE_COMMAND_FURTHER_TEAM, 1),
                 command(BATTLE_COMMAND_FURTHER_TEAM, 0), skill(kHitOnly, 12, kRight)});
    BattleScene* b = runBattle();
    // The 2.2 s between the two ticks outlast the first sprite; the second one needs the extra
    // second that follows.
    ticks(2);
    stepSeconds(1);
    nextTick();  // the third change: no team is left
    // With no team left the command uses up its tick, and the playback must not stay in the
    // team-change state, or the skill behind it would never be played.
    EXPECT_EQ(b->getCommandCursor(), 3u);
    EXPECT_EQ(b->getPlaybackState(), BattleScene::PLAYBACK_PLAY);
    EXPECT_EQ(left(2)->getInfomation().npctype, 3020001u) << "the last team stays";
    nextTick();
    EXPECT_EQ(b->getCommandCursor(), 4u);
    // The hit needs time to land. It takes ceil(10 x (92 - 40) / 10) = 52 HP, with no series
    // factor because both units are of series 2.
    stepSeconds(2);
    // The last team's pet (attack 92, series 2) on the monster (defence 40, series 2).
    EXPECT_EQ(right()->getHP(), 400 - 52);
}

TEST_F(TeamBattleTest, ATeamTheRecordDoesNotHoldLeavesSideOneAsItIs) {
    // The second further team stays in the setup's data, but a count of 1 makes index 1 invalid,
    // which is the index the command asks for.
    changeSetup([](SPlayerBattleInfoToClient& s) { s.furtherTeamCount = 1; });
    setCommands({command(BATTLE_COMMAND_FURTHER_TEAM, 1), skill(kHitOnly, kLeft, kRight)});
    BattleScene* b = runBattle();
    Character* before = left(0);
    nextTick();
    EXPECT_NE(roundSprite("Battle_imgsceondRound.png"), nullptr) << "the sprite still shows";
    stepSeconds(0.85);
    // The same object as before: the units are left alone and not rebuilt with equal values.
    EXPECT_EQ(left(0), before);
    EXPECT_TRUE(before->isVisible());
    EXPECT_EQ(b->getCommandCursor(), 1u);
    // One slot for side 1 and one for the single counted team.
    EXPECT_EQ(b->getTeamIconBackgrounds().size(), 2u);
}

TEST_F(TeamBattleTest, ACountAboveTwoReadsTwoTeams) {
    // The count comes from the record and is larger than the two teams read from it; the three
    // icon slots are side 1's own team and those two.
    changeSetup([](SPlayerBattleInfoToClient& s) { s.furtherTeamCount = 200; });
    BattleScene* b = runBattle();
    EXPECT_EQ(b->getTeamIconBackgrounds().size(), 3u);
}

// ----------------------------------------------------------------- double speed

TEST_F(BattleSceneTest, TheSpeedButtonDoublesTimeAndRemembersIt) {
    BattleScene* b = runBattle();
    EXPECT_EQ(director()->getTimeScale(), 1.f);
    tap(b->getSpeedButton());
    EXPECT_EQ(director()->getTimeScale(), 2.f);
    EXPECT_TRUE(b->getSpeedButton()->isSelected());
    EXPECT_TRUE(SaveData::sharedData()->getEnable2X());
    // Ticks come twice as often.
    const unsigned int before = b->getTickCount();
    // 2.3 s of frames at double speed are 4.6 s of game time, enough for two ticks of 2.2 s (4.4
    // s) and too little for a third.
    stepSeconds(2.3);
    EXPECT_EQ(b->getTickCount(), before + 2);
    tap(b->getSpeedButton());
    EXPECT_EQ(director()->getTimeScale(), 1.f);
    EXPECT_FALSE(b->getSpeedButton()->isSelected());
    EXPECT_FALSE(SaveData::sharedData()->getEnable2X());
}

TEST_F(BattleSceneTest, ALockedSpeedButtonSaysWhenItOpens) {
    // One level below the 10 that the fixture sets.
    setMainCityLevel(9);
    // Set before the scene is created, since creation itself has to refuse the saved switch and
    // clear it.
    SaveData::sharedData()->setEnable2X(true);
    BattleScene* b = runBattle();
    EXPECT_EQ(director()->getTimeScale(), 1.f);
    EXPECT_FALSE(SaveData::sharedData()->getEnable2X()) << "the saved switch goes off";
    // Searched anew at each call, because the notice is removed and created again during the test.
    auto notices = [&] { return findAll<coreframework::CFLabelStroke>(b->getSpeedButton()); };
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->getString(), "主城10级开放!");
    // In the button's own coordinates, which puts the notice one button width to its left and at
    // half its height.
    EXPECT_EQ(notices()[0]->getPosition(), engine::Point(-b->getSpeedButton()->getContentSize().width,
                                                         b->getSpeedButton()->getContentSize().height / 2));
    tap(b->getSpeedButton());
    EXPECT_EQ(notices().size(), 1u) << "a tap while it shows does nothing";
    stepSeconds(1.7);
    EXPECT_THAT(notices(), IsEmpty());
    tap(b->getSpeedButton());
    // The lock on further taps lasts only as long as the notice, so a new one can come up now.
    EXPECT_EQ(notices().size(), 1u);
    EXPECT_EQ(director()->getTimeScale(), 1.f);
}

TEST_F(BattleSceneTest, SavedDoubleSpeedRunsTheBattleAndItsReplayFastButTheRewardAtNormalSpeed) {
    SaveData::sharedData()->setEnable2X(true);
    setCommands({skill(kHitOnly, kLeft, kRight)});
    BattleScene* b = runBattle();
    EXPECT_EQ(director()->getTimeScale(), 2.f);
    EXPECT_TRUE(b->getSpeedButton()->isSelected());
    // The first tick plays the skill; the second finds the list finished and ends the battle.
    ticks(2);
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr; }, 600));
    EXPECT_EQ(director()->getTimeScale(), 1.f);
    b->replayBattle();
    // The reward sets the time scale back but leaves the saved switch on, and the replay takes its
    // speed from that switch.
    EXPECT_EQ(director()->getTimeScale(), 2.f);
}

TEST_F(BattleSceneTest, LeavingTheScreenSetsNormalSpeed) {
    SaveData::sharedData()->setEnable2X(true);
    runBattle();
    EXPECT_EQ(director()->getTimeScale(), 2.f);
    // The time scale belongs to the director and not to the scene; left at 2 it would speed up
    // every screen that follows.
    runNode(engine::Layer::create());
    stepFrames(2);
    EXPECT_EQ(director()->getTimeScale(), 1.f);
}

// -------------------------------------------------------------------- the end

TEST_F(BattleSceneTest, TheEndShowsTheResultAndThenTheRewardLayer) {
    engine::AnimationPacker* packer = engine::AnimationPacker::getInstance();
    // The area picks the path: -2 skips the animation and the standing units altogether. Elsewhere
    // result 1 alone counts as won, and a loss adds a second after its animation.
    const struct Case {
        const char* name;
        std::uint8_t result;
        std::int32_t area;
        const char* animation;  // none for the world boss
        double pause;           // after the animation
    } cases[] = {
        {"won", 1, 0, "success", 0.0},           {"lost (0)", 0, 0, "fail", 1.0},
        {"lost (2)", 2, 1001, "fail", 1.0},      {"any other result is a loss", 7, 0, "fail", 1.0},
        {"the world boss", 1, -2, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setResult(c.result);
        GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(c.area));
        setCommands({});
        BattleScene* b = runBattle();
        double length = 0;
        // The length is taken from the animation itself, so a change to the asset does not break
        // the timing below.
        if (c.animation) {
            packer->loadAnimations("Effect/BattleResult/BattleResult.xml");
            engine::Animation* a = packer->getAnimationByName("Effect/BattleResult/BattleResult.xml", c.animation);
            ASSERT_NE(a, nullptr);
            length = a->getDuration() * a->getLoops();
        }
        // With an empty list the first tick is already the end.
        nextTick();
        ASSERT_TRUE(b->isEnded());
        const double endedAt = clockTime();
        if (c.animation) {
            EXPECT_FALSE(b->getLeftUnits().empty()) << "the units stand for 2 s";
            stepSeconds(2.05);
        }
        EXPECT_TRUE(b->getLeftUnits().empty());
        EXPECT_TRUE(b->getRightUnits().empty());
        ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr; }, 600));
        // Won: 2 s plus the animation. Lost: the same plus 1 s. World boss: nothing, the reward is
        // there in the tick that ends the battle. The tolerance of 0.05 s is three frames.
        const double expected = c.animation ? 2.0 + length + c.pause : 0.0;
        EXPECT_NEAR(clockTime() - endedAt, expected, 0.05);
        engine::Node* reward = b->getRewardLayer();
        // The reward layer is a wrapper with the reward screen as its first child; the hiding and
        // scaling checked below are done on the wrapper.
        EXPECT_EQ(reward->getChildAt(0)->getClassName(), "RewardScene");
        EXPECT_FALSE(reward->isVisible());
        EXPECT_EQ(reward->getScale(), 0.f);
        EXPECT_EQ(director()->getTimeScale(), 1.f);
        // The layer stays hidden at first and is visible by 0.55 s; 0.3 s later it has grown to
        // full size.
        stepSeconds(0.55);
        EXPECT_TRUE(reward->isVisible());
        stepSeconds(0.3);
        EXPECT_FLOAT_EQ(reward->getScale(), 1.f);
        for (engine::Sprite* sprite : findAll<engine::Sprite>(b)) {
            // rfind(prefix, 0) looks at position 0 only, so this asks whether the name begins with
            // the prefix. No frame of the result animation may be left under the reward.
            const std::string frame = sprite->getDisplayFrameName();
            EXPECT_TRUE(frame.rfind("success_", 0) != 0 && frame.rfind("fail_", 0) != 0) << frame << " stays";
        }
        // Later ticks end nothing more.
        ticks(2);
        EXPECT_EQ(findAllByClassName("RewardScene", b).size(), 1u);
    }
}

TEST_F(BattleSceneTest, ARandomEncounterShowsTheRewardAtOnceAtNormalSpeed) {
    SaveData::sharedData()->setEnable2X(true);
    // The flag has to be set before the scene is created, because the reward is already there
    // afterwards without a tick.
    GlobalData::sharedData()->setRndToBattle(true);
    setCommands({skill(kHitOnly, kLeft, kRight)});
    BattleScene* b = runBattle();
    ASSERT_NE(b->getRewardLayer(), nullptr);
    EXPECT_EQ(b->getRewardLayer()->getZOrder(), 10000);
    EXPECT_TRUE(b->getRewardLayer()->isVisible());
    EXPECT_TRUE(b->getLeftUnits().empty());
    // A skill was stored, yet the list stays empty: the battle is not played at all.
    EXPECT_TRUE(b->getCommandList().empty());
    // The flag is used up by this battle, so the next one is played as usual.
    EXPECT_FALSE(GlobalData::sharedData()->getRndToBattle());
    EXPECT_EQ(director()->getTimeScale(), 1.f) << "the reward does not run at double speed";
    EXPECT_THAT(audioCallTexts(), ::testing::Not(::testing::Contains("PlayMusic Music/zhandou_PEZN.mp3 loop")));
}

TEST_F(BattleSceneTest, TheBackKeyDoesNothing) {
    runBattle();
    pressBack();
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "BattleScene");
}

// ------------------------------------------------------------------ the replay

TEST_F(BattleSceneTest, AReplayPlaysTheSameRecordFromTheStart) {
    // The buff raises the left unit's attack from 100 to 110 and the hit costs it HP, so both the
    // current values and the unit differ from the start when the replay begins.
    setCommands({command(BATTLE_COMMAND_ADD_BUFF, kHeld1005, 0, kLeft), round(), skill(kHitOnly, kRight, kLeft)});
    BattleScene* b = runBattle();
    const std::size_t cached = b->effectCacheSize();
    // The buff, then the round together with the skill, then the end.
    ticks(3);
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 110u);
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr; }, 900));
    b->replayBattle();
    EXPECT_FALSE(b->isEnded());
    EXPECT_EQ(b->getCommandCursor(), 0u);
    EXPECT_EQ(b->getRoundLabel()->getString(), "1");
    EXPECT_EQ(b->getPlaybackState(), BattleScene::PLAYBACK_PLAY);
    ASSERT_EQ(b->getLeftUnits().size(), 3u);
    EXPECT_EQ(left()->getHP(), 500);
    EXPECT_THAT(left()->getBuffInfo(), IsEmpty());
    EXPECT_EQ(left()->getParent(), b);
    // The buffed 110 must not carry over: the current side is taken from the start values again.
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 100u);
    // The list is the same, so the cache must neither grow nor lose entries.
    EXPECT_EQ(b->effectCacheSize(), cached);
    nextTick();
    EXPECT_EQ(b->getCommandCursor(), 1u);
    EXPECT_THAT(ids(left()->getBuffInfo()), ElementsAre(kHeld1005));
}

TEST_F(BattleSceneTest, AReplayOfATeamBattleBuildsOneIconRow) {
    changeSetup([](SPlayerBattleInfoToClient& s) {
        s.side0.units[1] = unit(2004001, 10, 300, 60, 90, 30);
        s.furtherTeamCount = 1;
        // The copy includes the hero, so both teams have an icon to show.
        s.furtherTeams[0] = s.side0;
    });
    setCommands({});
    BattleScene* b = runBattle();
    nextTick();
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr; }, 900));
    b->replayBattle();
    int backgrounds = 0;
    for (engine::Sprite* s : findAll<engine::Sprite>(b)) backgrounds += s->getDisplayFrameName() == "Ath_Icon_BG.png";
    // One background per team. Four would mean that the row of the first run was left in place
    // under the new one.
    EXPECT_EQ(backgrounds, 2);
    EXPECT_EQ(b->getChangeCount(), 0);
}

// -------------------------------------------------------------------- touches

TEST_F(BattleSceneTest, ATapOnAUnitShowsItsPopUpAndATapElsewhereHidesIt) {
    runBattle();
    stepFrames(1);
    Character* monster = right();
    tapAt(monster->getPosition());
    stepSeconds(0.6);
    engine::Sprite* info = monster->getInformationSprite();
    ASSERT_TRUE(info->isVisible());
    // On the right half: to the unit's left.
    EXPECT_EQ(info->getPosition(), engine::Point(monster->getPositionX() - info->getContentSize().width / 2 -
                                                     monster->getCoreArea().size.width / 2,
                                                 monster->getPositionY()));
    // A point away from all units, high above the middle of the field.
    tapAt(engine::Point(240, 300));
    stepSeconds(0.6);
    EXPECT_FALSE(info->isVisible());

    // A dead unit takes no taps.
    monster->setHP(left()->getInfomation(), -1000, true, false);
    // The loss of 1000 is more than the monster's 400 HP. The pause lets its death take effect
    // before the tap.
    stepSeconds(0.5);
    tapAt(monster->getPosition());
    stepSeconds(0.6);
    EXPECT_FALSE(info->isVisible());
}

}  // namespace
