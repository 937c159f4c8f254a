// What one command does on the battle screen: skill chains and their
// amounts, buffs with their limit, effects and stat bookkeeping, buff ticks.
#include "scenes/Battles/BattleFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace battletables;

namespace {

// Plays short command lists on a battle scene and checks what each command leaves behind in HP,
// SP, effects, log lines and side records. A test first shapes the setup and queues its commands,
// then calls runBattle, and from there moves two clocks. A tick starts the next command, while
// stepped seconds let the animations it started run on. A check between the two sees what happens
// at once, and a check after the seconds sees what a flight, a dash or a hit brings later.
class BattleCommandsTest : public BattleTest {
protected:
    // Two monsters on the right, in slots 0 and 2 (slot 1 empty).
    void twoOnTheRight() {
        // Called before runBattle in the tests here. The added unit starts with 400 HP like the
        // one in slot 0, so one expected amount fits both.
        changeSetup([](SPlayerBattleInfoToClient& s) { s.side1.units[2] = unit(kMonster, 4, 400, 80, 80, 40); });
    }
    // The effects that are direct children of the battle layer (flights).
    std::vector<AnimateEffect*> flights() const { return effectsOn(battle()); }
    // The command's tick, then time for its chain to end.
    void play(int tickCount = 1) {
        // With a count of 0 no command is started and just the 2.1 s pass, which is how a test
        // ends a chain whose first moment it has already checked after nextTick.
        ticks(tickCount);
        stepSeconds(2.1);
    }
};

// ------------------------------------------------------------------- skills

TEST_F(BattleCommandsTest, EveryChainChangesEachTargetsHPOnce) {
    // The amounts wait when the chain has a flight or a dash to finish first. With neither, or
    // when the effects cannot be built, they land in the command's own tick.
    const struct Case {
        const char* name;
        std::uint32_t skill;
        bool atTheCast;  // the amounts land when the casting starts
        bool noEffect;
    } cases[] = {
        {"casting, flight and hit", kFull, false, false},
        {"hit only", kHitOnly, true, false},
        {"casting only", kCastOnly, true, false},
        {"flight only", kFlightOnly, false, false},
        {"none", kNoEffect, true, true},
        {"effects that cannot be built", kUnbuildable, true, false},
        {"a dash", kDash, false, false},
    };
    for (const Case& c : cases) {
        // 29 addresses a whole side instead of one unit. It is written as a std::uint8_t because
        // the elements of a braced list in a range-for must share one type.
        for (std::uint8_t target : {kRight, std::uint8_t{29}}) {
            SCOPED_TRACE(std::string(c.name) + (target == 29 ? ", a whole side" : ", one target"));
            twoOnTheRight();
            setCommands({skill(c.skill, kLeft, target)});
            BattleScene* b = runBattle();
            // The log is emptied for each case, or the counts below would include the hits of
            // earlier rounds.
            clearLog();
            nextTick();
            const std::size_t hit = target == 29 ? 2 : 1;
            // Comparing two booleans checks both directions: 400 - 90 = 310 must show already when
            // the amounts land at the cast, and must not show yet when they come later.
            EXPECT_EQ(right(0)->getHP() == 310, c.atTheCast);
            play(0);
            EXPECT_EQ(right(0)->getHP(), 310);
            EXPECT_EQ(right(2)->getHP(), hit == 2 ? 310 : 400);
            EXPECT_EQ(right(1)->getHP(), 100) << "the empty slot is no target";
            EXPECT_EQ(logCount("HP: -90\n"), static_cast<int>(hit));
            EXPECT_EQ(logged("No Effect!!!"), c.noEffect);
            // The current effect holds one target at a time, so after a whole-side skill it is
            // left on the last unit handled, the one in slot 2.
            EXPECT_EQ(b->getCurrentEffect().target.get(), target == 29 ? right(2) : right(0));
        }
    }
}

TEST_F(BattleCommandsTest, AFullChainCastsOnTheActorThenFliesThenHitsEachTarget) {
    twoOnTheRight();
    setCommands({skill(kFull, kLeft, 29, 1)});
    BattleScene* b = runBattle();
    nextTick();
    // The casting: on the actor, the attack act's lunge, the SP cost at once, the banner.
    AnimateEffect* cast = b->cachedEffect("Effect/thunder/thunder.xml", 0);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->getParent(), left());
    EXPECT_EQ(cast->getZOrder(), 999);
    EXPECT_FALSE(cast->getPlayer()->isFlipX()) << "the actor stands on the left half";
    EXPECT_EQ(left()->getSP(), 90);
    EXPECT_TRUE(effectPlays("Sound/BattleSound/skill_1001.mp3") == 1);
    EXPECT_TRUE(b->getSkillNameBanner()->isVisible());
    EXPECT_EQ(b->getSkillNameLabel()->getString(), "全套");
    // The casting effect is a child of the actor, so it does not count here. The battle layer has
    // no effect of its own until the flights start.
    EXPECT_THAT(flights(), IsEmpty());
    // One flight a target once the casting ends (4 frames of 0.1 s).
    ASSERT_TRUE(stepUntil([&] { return !flights().empty(); }, 60));
    // An assertion rather than an expectation, because the second flight is indexed below.
    ASSERT_EQ(flights().size(), 2u);
    for (AnimateEffect* flight : flights()) {
        EXPECT_EQ(flight->getZOrder(), 999);
        EXPECT_FALSE(flight->getPlayer()->isFlipX());
    }
    const engine::Point from = left()->getPosition();
    const engine::Point to = right(2)->getPosition();
    // The slope from actor to target becomes degrees (57.29578 is 180 / pi) with its sign turned.
    // A target as far up as it is to the right has slope 1 and needs a rotation of -45.
    EXPECT_NEAR(flights()[1]->getRotation(), -std::atan((to.y - from.y) / (to.x - from.x)) * 57.29578f, 1e-3);
    EXPECT_EQ(right(0)->getHP(), 400);
    // The first arrival hits every target; a critical hit for each.
    ASSERT_TRUE(stepUntil([&] { return flights().empty(); }, 60));
    // The plain hit is 90, from ceil(10 x (100 - 40) / 10) x 1.5, and the critical one multiplies
    // it by 1.5 again, giving 135.
    EXPECT_EQ(right(0)->getHP(), 400 - 135);
    EXPECT_EQ(right(2)->getHP(), 400 - 135);
    EXPECT_EQ(effectsOn(right(0)).size(), 1u) << "the hit effect";
    EXPECT_EQ(effectsOn(right(2)).size(), 1u);
    stepSeconds(1);
    EXPECT_THAT(effectsOn(right(0)), IsEmpty()) << "a one-shot effect goes at its end";
}

TEST_F(BattleCommandsTest, EachChainKeepsItsOwnTargetsWhenTheNextCommandStartsBeforeItsHit) {
    setCommands({skill(kFull, kLeft, kRight), skill(kFull, kRight, kLeft)});
    BattleScene* b = runBattle();
    // Two ticks with no time between them start the second skill while the first is still casting.
    // If the chains shared one target, the 90 meant for the right unit could land on the left one,
    // or an amount could be dealt twice.
    b->tick(0);
    b->tick(0);
    stepSeconds(2);
    EXPECT_EQ(right()->getHP(), 310);
    EXPECT_EQ(left()->getHP(), 477);
    EXPECT_EQ(logCount("HP: -90\n"), 1);
    EXPECT_EQ(logCount("HP: -23\n"), 1);
}

TEST_F(BattleCommandsTest, TheAmountsComeFromTheCurrentSideRecords) {
    // Attack ratio 0.5 (+50) and +10 on the left unit, the ratio buff taken back
    // by its start amount, then the left unit hits: ceil(10 x (110 - 40) / 10) x 1.5.
    setCommands({command(BATTLE_COMMAND_ADD_BUFF, kOnceBuff, 0, kLeft),
                 command(BATTLE_COMMAND_ADD_BUFF, kHeld1005, 0, kLeft),
                 command(BATTLE_COMMAND_REMOVE_BUFF, kOnceBuff, kLeft), skill(kHitOnly, kLeft, kRight)});
    BattleScene* b = runBattle();
    nextTick();
    // Index 1 is the left side here, although the setup structure keeps the left units in side0
    // and the right ones in side1.
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 150u);
    nextTick();
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 160u);
    nextTick();
    // The ratio is taken from the start attack: 0.5 x 100 = 50 comes off 160 and leaves 110. Half
    // of the current 160 would leave 80.
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 110u);
    EXPECT_EQ(b->getStartSide(1).units[0].attack, 100u);
    EXPECT_EQ(b->getCurrentSide(1).units[0].hp[1], 500u) << "maxima stay";
    play();
    EXPECT_EQ(right()->getHP(), 400 - 105);
    EXPECT_EQ(left()->getHP(), 500) << "the bars are not changed by buffs";
}

TEST_F(BattleCommandsTest, ASkillTheTableLacksShowsNothing) {
    setCommands({skill(4242, kLeft, kRight)});
    BattleScene* b = runBattle();
    clearLog();
    play();
    EXPECT_EQ(right()->getHP(), 400);
    EXPECT_FALSE(b->getSkillNameBanner()->isVisible());
    EXPECT_FALSE(loggedContaining("Powercoef"));
    EXPECT_THAT(flights(), IsEmpty());
}

TEST_F(BattleCommandsTest, CostsHealsAndSPSkills) {
    changeSetup([](SPlayerBattleInfoToClient& s) {
        // The left unit's SP is lowered so that the gain of 10 has room, ending at 60. The right
        // unit starts 100 below its maximum, so the hit and the heal both show in full.
        s.side0.units[0].sp[0] = 50;
        s.side1.units[0].hp[0] = 300;
    });
    setCommands({skill(kHPCost, kLeft, kRight), skill(kSPGain, kLeft, kLeft, 1), skill(kHeal, kRight, kRight)});
    runBattle();
    nextTick();
    // The HP cost: at once, no figure, before the effects.
    EXPECT_EQ(left()->getHP(), 475);
    stepSeconds(2.1);
    nextTick();
    stepSeconds(0.6);
    EXPECT_EQ(left()->getSP(), 60);
    EXPECT_NE(findByText("+10", left()), nullptr);
    nextTick();
    stepSeconds(1.0);
    // ceil(80 x 30 / 60) = 40 for the right unit's heal; 310 after the HP cost's hit.
    EXPECT_EQ(right()->getHP(), 300 - 90 + 40);
}

TEST_F(BattleCommandsTest, ADashRunsToTheTargetWithFourShadowsAndComesBack) {
    setCommands({skill(kDash, kLeft, kRight)});
    runBattle();
    // Read before the tick, since the dash moves the actor and the end of the test compares with
    // this place.
    const engine::Point home = left()->getPosition();
    nextTick();
    // Counted references keep the shadows alive after the actor drops them, so their missing
    // parent can still be checked at the end.
    std::vector<engine::RefPtr<engine::Sprite>> shadows;
    for (std::size_t i = 0; i < left()->getChildrenCount(); ++i) {
        auto* s = dynamic_cast<engine::Sprite*>(left()->getChildAt(i));
        // A shadow is recognised as a sprite child that shows the body's current frame without
        // being the body itself.
        if (s && s != left()->getBody() && s->getDisplayFrameName() == left()->getBody()->getDisplayFrameName())
            shadows.push_back(s);
    }
    ASSERT_EQ(shadows.size(), 4u);
    std::vector<int> opacities;
    std::vector<float> xs;
    for (const auto& s : shadows) {
        opacities.push_back(s->getOpacity());
        xs.push_back(s->getPositionX());
    }
    // Each shadow is 55 fainter and 20 further back than the one before it.
    EXPECT_THAT(opacities, ElementsAre(255, 200, 145, 90));
    EXPECT_THAT(xs, ElementsAre(-20, -40, -60, -80)) << "behind the actor running right";
    EXPECT_TRUE(shadows[0]->isFlipX());
    stepSeconds(0.52);
    // The run stops where the two sprites overlap by 20. With widths of 100 and 80 the reach is 50
    // + 40 - 20 = 70, so the actor halts 70 to the left of the target.
    const float reach = right()->getSpriteRect().size.width / 2 + left()->getSpriteRect().size.width / 2 - 20;
    EXPECT_NEAR(left()->getPositionX(), right()->getPositionX() - reach, 0.5);
    EXPECT_NE(battle()->cachedEffect("Effect/thunder/thunder.xml", 0)->getParent(), nullptr) << "the cast after 0.5 s";
    // Brings the total to 1.14 s, by which time the cast is over and the actor has run back to
    // exactly its starting point.
    stepSeconds(0.62);
    EXPECT_EQ(left()->getPosition(), home);
    EXPECT_EQ(shadows[0]->getParent(), nullptr) << "the shadows have gone";
}

// -------------------------------------------------------------------- buffs

TEST_F(BattleCommandsTest, AFourthBuffReplacesTheLowestMarkerOnlyWhenItsOwnIsLower) {
    const struct Case {
        std::uint32_t buff;
        std::vector<std::uint32_t> held;  // after it
    } cases[] = {
        // Markers 1005, 2003, 3003: the candidate is 2003 (3, the first of the lowest).
        {kMarker2, {kHeld1005, kHeld3003, kMarker2}},
        // Not kept, but its effect plays.
        {kMarker1001, {kHeld1005, kHeld2003, kHeld3003}},
        {kHeld2003, {kHeld1005, kHeld2003, kHeld3003}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buff);
        setCommands({command(BATTLE_COMMAND_ADD_BUFF, kHeld1005, 0, kLeft),
                     command(BATTLE_COMMAND_ADD_BUFF, kHeld2003, 0, kLeft),
                     command(BATTLE_COMMAND_ADD_BUFF, kHeld3003, 0, kLeft),
                     command(BATTLE_COMMAND_ADD_BUFF, c.buff, 0, kLeft)});
        BattleScene* b = runBattle();
        // Three ticks fill the list, leaving the fourth command, the one under test, for its own
        // tick.
        ticks(3);
        EXPECT_THAT(ids(left()->getBuffInfo()), ElementsAre(kHeld1005, kHeld2003, kHeld3003));
        ASSERT_NE(left()->getChildByTag(static_cast<int>(kHeld2003)), nullptr);
        // The sound count runs on from earlier plays, so the check compares with the value just
        // before the tick.
        const int before = effectPlays("Sound/BattleSound/buff_12.mp3");
        nextTick();
        EXPECT_EQ(ids(left()->getBuffInfo()), c.held);
        // Holds in all three cases: a buff that is refused still shows its tagged effect, and one
        // held already keeps the effect it had.
        EXPECT_NE(left()->getChildByTag(static_cast<int>(c.buff)), nullptr);
        if (c.buff == kMarker2) {
            EXPECT_EQ(left()->getChildByTag(static_cast<int>(kHeld2003)), nullptr) << "the candidate's effect goes";
            // Being pushed out by another buff removes the effect but not the defence change,
            // unlike a remove command, which takes the stats back as well.
            EXPECT_EQ(b->getCurrentSide(1).units[0].defence, 70u) << "its stat change stays";
        }
        if (c.buff == kHeld2003) {
            EXPECT_EQ(effectPlays("Sound/BattleSound/buff_12.mp3"), before + 1) << "held already: only the sound";
            EXPECT_EQ(effectsOn(left()).size(), 3u);
        }
    }
}

TEST_F(BattleCommandsTest, BuffEffectsStandWhereTheirKindAndPositionSay) {
    // Lasting effects are tagged with the buff's id, the handle by which they are found and
    // removed later; one-time effects carry no such tag. The same position gives different heights
    // by kind: for a core height of 100, position 1 puts a lasting buff at -50 and a lasting
    // debuff at -25.
    const struct Case {
        std::uint32_t buff;
        bool tagged;
        float y;  // times the core height
    } cases[] = {
        {kHeld1005, true, -0.5f},     // lasting buff, position 1
        {kHeld2003, true, 0.5f},      // lasting buff, position 2
        {kHeldDebuff, true, -0.25f},  // lasting debuff, position 1
        {kOnceBuff, false, -0.25f},   // once, buff, position 1
        {kOnceDebuff, false, 0.5f},   // once, debuff, position 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buff);
        setCommands({command(BATTLE_COMMAND_ADD_BUFF, c.buff, 0, kRight)});
        runBattle();
        nextTick();
        const std::vector<AnimateEffect*> shown = effectsOn(right());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->getTag() == static_cast<int>(c.buff), c.tagged);
        EXPECT_EQ(shown[0]->getZOrder(), 999);
        EXPECT_FLOAT_EQ(shown[0]->getPositionY(), right()->getCoreArea().size.height * c.y);
        EXPECT_EQ(shown[0]->getPositionX(), 0);
    }
}

TEST_F(BattleCommandsTest, RemovingABuffTakesItsEffectAndStatsAwayEvenWhenNotHeld) {
    // The second removal finds nothing held. Attack goes 100, 110, 100, 90, because removing
    // subtracts the buff's 10 without asking whether the unit has it.
    setCommands({command(BATTLE_COMMAND_ADD_BUFF, kHeld1005, 0, kLeft),
                 command(BATTLE_COMMAND_REMOVE_BUFF, kHeld1005, kLeft),
                 command(BATTLE_COMMAND_REMOVE_BUFF, kHeld1005, kLeft),
                 command(BATTLE_COMMAND_ADD_BUFF, kUnbuildableHeld, 0, kLeft)});
    BattleScene* b = runBattle();
    nextTick();
    ASSERT_NE(left()->getChildByTag(static_cast<int>(kHeld1005)), nullptr);
    nextTick();
    EXPECT_EQ(left()->getChildByTag(static_cast<int>(kHeld1005)), nullptr);
    EXPECT_THAT(left()->getBuffInfo(), IsEmpty());
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 100u);
    nextTick();
    EXPECT_EQ(b->getCurrentSide(1).units[0].attack, 90u) << "taken back again, by the start values";
    nextTick();
    EXPECT_THAT(ids(left()->getBuffInfo()), ElementsAre(kUnbuildableHeld)) << "held without an effect to show";
    EXPECT_THAT(effectsOn(left()), IsEmpty());
}

TEST_F(BattleCommandsTest, AWholeSideBuffGoesToEveryVisibleUnit) {
    twoOnTheRight();
    setCommands(
        {command(BATTLE_COMMAND_ADD_BUFF, kOnceDebuff, 0, 29), command(BATTLE_COMMAND_ADD_BUFF, 999, 0, kRight)});
    BattleScene* b = runBattle();
    nextTick();
    EXPECT_THAT(ids(right(0)->getDebuffInfo()), ElementsAre(kOnceDebuff));
    EXPECT_THAT(ids(right(2)->getDebuffInfo()), ElementsAre(kOnceDebuff));
    EXPECT_THAT(right(1)->getDebuffInfo(), IsEmpty());
    // As with skills, the last visible unit of the side remains the current target.
    EXPECT_EQ(b->getCurrentEffect().target.get(), right(2));
    // A buff the table lacks does nothing.
    nextTick();
    // Both lists are checked, since an unknown id must enter neither the debuffs nor the buffs.
    EXPECT_EQ(right(0)->getDebuffInfo().size(), 1u);
    EXPECT_EQ(right(0)->getBuffInfo().size(), 0u);
}

TEST_F(BattleCommandsTest, BuffTicksChangeHPWithAFigureAndSPAtOnce) {
    // The loss comes first so that the later heal has something to restore: 400 - 30 = 370, then
    // back to 400 and no further.
    setCommands({command(BATTLE_COMMAND_BUFF_EFFECT, kHPLoss, kRight),
                 command(BATTLE_COMMAND_BUFF_EFFECT, kSPTick, kRight),
                 command(BATTLE_COMMAND_BUFF_EFFECT, kHPTick, kRight)});
    runBattle();
    nextTick();
    EXPECT_EQ(right()->getHP(), 370);
    EXPECT_TRUE(logged("Buff HP: -30\n"));
    nextTick();
    EXPECT_EQ(right()->getSP(), 65);
    nextTick();
    EXPECT_EQ(right()->getHP(), 400) << "healed up to the maximum";
}

}  // namespace
