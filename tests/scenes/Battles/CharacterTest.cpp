// The battle unit: its values and bars, figures, restrain label, motions,
// death and pop-up, on a layer of its own.
#include "engine/ui/SpriteFrame.h"
#include "scenes/Battles/BattleFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the battle's Character on a running layer and reads the result back from its node tree. A
// call such as setHP changes the value at once, while bar, figure, shake and death follow over
// time, so the tests step the clock before looking at what is drawn. Units come from make with
// known values and share the fixture's layer. The helpers find bars by tag and figures by their
// glyph frames, and ofSeries supplies the attacker whose series decides on the restrain label.
class CharacterTest : public BattleTest {
protected:
    // A unit of the npc table as the battle builds it, standing at `at` on a layer of its own.
    Character* make(std::uint32_t npcType, const engine::Point& at = engine::Point(370, 200), bool mirrored = false) {
        const GLOBAL_NPC_INFO npc = GlobalData::sharedData()->getNPCInfo(npcType);
        // Created by the first call and reused by the later ones, so that two units of one test
        // stand on the same running layer.
        if (!m_layer) {
            m_layer = engine::Layer::create();
            runNode(m_layer.get());
        }
        Character* unit = Character::characterWithAPFile(npc.Model_for, npc.ActPosition);
        // Level 7 and the player's name, which a hero shows as its label. The layer handed over
        // here becomes the parent of the unit's pop-up.
        unit->setInformation(npc, 7, "云中客", m_layer.get());
        // Both bars start full, and the expected numbers below count from here: a loss of 30
        // leaves 470 HP or 70 SP.
        unit->initHP(500, 500);
        unit->initSP(100, 100);
        unit->setPosition(at);
        // The same point as the position: after a lunge the unit has to stand exactly there again.
        unit->setOriginPos(at);
        // Mirrored units are the left team, so this also turns the direction of the lunge and of
        // the push.
        unit->setSpriteFlipX(mirrored);
        // The layer holds the unit from here on; the caller gets a plain pointer that is good as
        // long as the layer keeps it.
        m_layer->addChild(unit, 100);
        return unit;
    }
    // Needs a unit that has bars: one made from an empty file has no bar background to search.
    static engine::Sprite* hpBar(Character* c) {
        return dynamic_cast<engine::Sprite*>(c->getBarBackground()->getChildByTag(Character::kHPBarTag));
    }
    static engine::Sprite* spBar(Character* c) {
        return dynamic_cast<engine::Sprite*>(c->getBarBackground()->getChildByTag(Character::kSPBarTag));
    }
    // The figures (art-font containers) on the unit now.
    static std::vector<engine::Sprite*> figures(Character* c) {
        std::vector<engine::Sprite*> out;
        for (std::size_t i = 0; i < c->getChildrenCount(); ++i) {
            auto* s = dynamic_cast<engine::Sprite*>(c->getChildAt(i));
            // A figure is known by having glyphs but no frame of its own. A container without
            // glyphs, as an amount of 0 gives, is therefore not counted.
            if (s && s->getDisplayFrameName().empty() && s->getChildrenCount() > 0 && s != c->getBarBackground() &&
                s->getDisplayFrameName() != "Battle_HPMPBG.png")
                out.push_back(s);
        }
        return out;
    }
    static std::vector<std::string> glyphFrames(engine::Node* figure) {
        // Keeps the order in which the glyphs were added, which is right to left: -90 reads as 0,
        // 9, minus. Each child has to be a Sprite.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < figure->getChildrenCount(); ++i)
            out.push_back(dynamic_cast<engine::Sprite*>(figure->getChildAt(i))->getDisplayFrameName());
        return out;
    }
    // Looks at direct children only, and an image that is there but still hidden counts as not
    // shown.
    static bool showsImage(engine::Node* node, const std::string& file) {
        for (std::size_t i = 0; i < node->getChildrenCount(); ++i) {
            auto* s = dynamic_cast<engine::Sprite*>(node->getChildAt(i));
            if (s && s->getDisplayFrameName() == file && s->isVisible()) return true;
        }
        return false;
    }
    // An attacker for setHP; apart from the type, only its series is set.
    static GLOBAL_NPC_INFO ofSeries(std::uint32_t series) {
        GLOBAL_NPC_INFO npc;
        npc.npctype = 1;
        npc.Series = series;
        return npc;
    }

    // Null until the first make, then kept by the fixture beside the running scene.
    engine::RefPtr<engine::Layer> m_layer;
};

constexpr const char* kRestrain = "Effect/BattleLabelEffect/BattleLabelEffect_lblRestrain.png";

TEST_F(CharacterTest, CreationBuildsBodyShadowAndBarsFromTheModel) {
    Character* still = make(kPet);
    ASSERT_NE(still->getBody(), nullptr);
    EXPECT_FALSE(still->isAnimated());
    // "ActPosition" 40,10,200,240 halved: the core area (20, 5, 80, 115).
    EXPECT_EQ(still->getCoreArea(), engine::Rect(20, 5, 80, 115));
    engine::Node* shadow = still->getChildByTag(Character::kShadowTag);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getZOrder(), -1);
    // A still unit's shadow lies 0.7 of the core height below the centre, at -80.5; an animated
    // one's lies at half the height, as checked further down.
    EXPECT_FLOAT_EQ(shadow->getPositionY(), -115 * 0.7f);
    // Scaled against the shadow picture's own size, so it ends up 80 * 2.5 = 200 wide and 115 *
    // 0.3 = 34.5 high whatever the picture measures.
    EXPECT_FLOAT_EQ(shadow->getScaleX(), 80.f / shadow->getContentSize().width * 2.5f);
    EXPECT_FLOAT_EQ(shadow->getScaleY(), 115.f / shadow->getContentSize().height * 0.3f);
    engine::Sprite* bars = still->getBarBackground();
    // Half the core height, 57.5, plus half the background's own height puts the bars directly on
    // top of the core area.
    EXPECT_EQ(bars->getPosition(), engine::Point(0, 115 / 2.f + bars->getContentSize().height / 2));
    // Anchored at the lower left, so that scaling in x shortens the bar from its right end.
    EXPECT_EQ(hpBar(still)->getAnchorPoint(), engine::Point(0, 0));
    EXPECT_EQ(hpBar(still)->getPosition(), engine::Point(1.5f, bars->getContentSize().height / 2 + 1));
    EXPECT_EQ(spBar(still)->getPosition(), engine::Point(1.5f, 1));

    Character* animated = make(kMonster);
    EXPECT_TRUE(animated->isAnimated());
    EXPECT_EQ(animated->getCurrentAct(), CHARACTER_ANIMATION_STAND);
    EXPECT_FLOAT_EQ(animated->getChildByTag(Character::kShadowTag)->getPositionY(),
                    -animated->getCoreArea().size.height / 2);

    // An empty file: nothing to show; a model that is neither picture nor description: no body, core 0.
    Character* empty = Character::characterWithAPFile("", engine::Rect());
    EXPECT_EQ(empty->getBody(), nullptr);
    EXPECT_EQ(empty->getBarBackground(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    Character* odd = Character::characterWithAPFile("NPCModel/pet.gif", engine::Rect());
    EXPECT_EQ(odd->getBody(), nullptr);
    EXPECT_EQ(odd->getCoreArea(), engine::Rect());
    // Without a rectangle the body's size.
    Character* whole = Character::characterWithAPFile("NPCModel/pet_3010001.png", engine::Rect());
    EXPECT_EQ(whole->getCoreArea().size, whole->getBody()->getContentSize());
}

TEST_F(CharacterTest, HPChangesAreBoundedAndShowAsTheyShould) {
    // The value stops at 0 and at 500, but the figure shows the full amount: 400 + 200 gives 500
    // HP under a "+200", and 50 - 90 gives 0 under a "-90".
    const struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t amount;
        bool atOnce;
        std::int32_t hp;
        // HP over the maximum of 500: 410 / 500 = 0.82.
        float ratio;
        std::vector<std::string> figure;  // glyphs, right to left; empty for none
        bool dead;
    } cases[] = {
        {"damage", 500, -90, false, 410, 0.82f, {"battleR0.png", "battleR9.png", "battleR-.png"}, false},
        {"a heal above the missing HP",
         400,
         200,
         false,
         500,
         1.f,
         {"battleG0.png", "battleG0.png", "battleG2.png", "battleG+.png"},
         false},
        {"damage above the HP", 50, -90, false, 0, 0.f, {"battleR0.png", "battleR9.png", "battleR-.png"}, true},
        {"0 not at once", 500, 0, false, 500, 1.f, {}, false},
        {"at once: only the bar", 500, -90, true, 410, 0.82f, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* unit = make(kMonster);
        unit->initHP(c.start, 500);
        stepSeconds(0.2);
        // Series 2 against the monster's own series 2 has a factor of 1.0, so no restrain label
        // joins the figure.
        unit->setHP(ofSeries(2), c.amount, c.atOnce, false);
        EXPECT_EQ(unit->getHP(), c.hp) << "the value changes at once";
        // Read before any frame has run: the ratio follows the value, while the drawn bar is
        // checked only after its run.
        EXPECT_NEAR(unit->getHPRatio(), c.ratio, 1e-5);
        // The log has the amount asked for, not the bounded one: the heal logs 200 although only
        // 100 HP were missing.
        EXPECT_TRUE(logged("HP: " + std::to_string(c.amount) + "\n"));
        // Damage: 0.2 s wait, pushes, shake (0.64 s); then bar, figure, and
        // after 0.3 s death. A heal shows at once.
        stepSeconds(c.amount < 0 ? 0.9 : 0.1);
        // For damage this is a look at 0.9 s, between the figure's start at about 0.84 s and the
        // death 0.3 s later, while both can still be told apart.
        const std::vector<engine::Sprite*> shown = figures(unit);
        if (c.figure.empty()) {
            EXPECT_THAT(shown, IsEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(glyphFrames(shown[0]), c.figure);
        }
        // Damage now stands at 1.4 s, past the death at about 1.14 s, so bar, death and visibility
        // are final.
        stepSeconds(0.5);
        EXPECT_NEAR(hpBar(unit)->getScaleX(), c.ratio, 1e-5);
        EXPECT_EQ(unit->isDeath(), c.dead);
        EXPECT_EQ(unit->isVisible(), !c.dead);
        stepSeconds(1);
        EXPECT_THAT(figures(unit), IsEmpty()) << "a figure goes once it has faded";
    }
}

TEST_F(CharacterTest, AMaximumOfZeroGivesAnEmptyBar) {
    Character* unit = make(kMonster);
    unit->initHP(10, 0);
    unit->initSP(0, 0);
    EXPECT_EQ(unit->getHPRatio(), 0.f);
    EXPECT_EQ(unit->getSPRatio(), 0.f);
    // Runs the change with a maximum of 0 as well. A plain 0 / 0 would be NaN, which would pass
    // from the ratio into the bar's scale.
    unit->setSP(5, true);
    EXPECT_FALSE(std::isnan(unit->getSPRatio()));
    stepSeconds(0.5);
    EXPECT_FALSE(std::isnan(spBar(unit)->getScaleX()));
}

TEST_F(CharacterTest, AFigureIsLaidOutFromTheRightAndCentred) {
    engine::Sprite* figure = Character::createBattleFontSprite(-1234, false, -2);
    EXPECT_EQ(glyphFrames(figure), (std::vector<std::string>{"battleR4.png", "battleR3.png", "battleR2.png",
                                                             "battleR1.png", "battleR-.png"}));
    // Glyphs 22 wide, 2 overlapping: 20 each, 100 in all, moved right by 50.
    std::vector<float> xs;
    for (std::size_t i = 0; i < figure->getChildrenCount(); ++i) xs.push_back(figure->getChildAt(i)->getPositionX());
    // Each x is a right edge, since the anchor is (1, 0.5). The minus sign comes last, at -30, and
    // reaches 22 points further to -52.
    EXPECT_THAT(xs, ElementsAre(50, 30, 10, -10, -30));
    EXPECT_EQ(figure->getChildAt(0)->getAnchorPoint(), engine::Point(1, 0.5f));
    EXPECT_FLOAT_EQ(figure->getScale(), 1.5f);

    engine::Sprite* critical = Character::createBattleFontSprite(75, true, -2);
    // The digits 5 and 7, the sign, and last the critical image, which is why the tests look for
    // it with back().
    ASSERT_EQ(critical->getChildrenCount(), 4u);
    EXPECT_EQ(glyphFrames(critical).back(), "battletext_baoji.png");
    EXPECT_EQ(critical->getChildAt(3)->getPosition(), engine::Point(0, 20));
    // An amount of 0 still gives a container, but one without glyphs.
    EXPECT_EQ(Character::createBattleFontSprite(0, false, -2)->getChildrenCount(), 0u);
}

TEST_F(CharacterTest, TheRestrainLabelShowsOnNonCriticalDamageFromARestrainingSeries) {
    // The label needs three things together: a loss, a hit that is not critical, and a factor
    // above 1.0. Each row after the first takes one of them away.
    const struct Case {
        const char* name;
        std::uint32_t attackerSeries;  // against the monster's series 2
        std::int32_t amount;
        bool critical;
        bool restrain;
    } cases[] = {
        {"series 1 restrains series 2 (1.5)", 1, -90, false, true},
        {"a factor of exactly 1.0", 2, -90, false, false},
        {"a critical hit", 1, -135, true, false},
        {"a heal from a restraining series", 1, 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* unit = make(kMonster);
        unit->setHP(ofSeries(c.attackerSeries), c.amount, false, c.critical);
        // A loss shows its label only once the wait and the shake are over; a heal would show at
        // once, so a short step is enough to prove that none comes.
        stepSeconds(c.amount < 0 ? 0.9 : 0.05);
        EXPECT_EQ(showsImage(unit, kRestrain), c.restrain);
        // The figure has to be there, so the missing label cannot come from looking too early.
        if (c.critical) {
            ASSERT_EQ(figures(unit).size(), 1u);
            EXPECT_EQ(glyphFrames(figures(unit)[0]).back(), "battletext_baoji.png");
        }
    }
}

TEST_F(CharacterTest, AnSPLossShakesTheBodyAndShowsNothingMore) {
    Character* unit = make(kMonster);
    // An HP loss first, run to its end, so that the SP loss's shake would bring back a "-90" if
    // anything of it were still pending.
    unit->setHP(ofSeries(1), -90, false, false);
    stepSeconds(2);
    unit->setSP(-30, false);
    EXPECT_EQ(unit->getSP(), 70);
    EXPECT_TRUE(logged("SP: -30"));
    // The value has moved already, but the text is made only in the next frame.
    stepFrames(1);
    EXPECT_TRUE(logged("delta sorcery: -30"));
    engine::Node* label = findByText("-30", unit);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible()) << "it shows after 0.3 s";
    stepSeconds(0.35);
    EXPECT_TRUE(label->isVisible());
    stepSeconds(1);
    EXPECT_THAT(figures(unit), IsEmpty()) << "no HP figure comes back after the shake";
    // The shake has to end where it began, or repeated losses would make the body drift away from
    // the unit.
    EXPECT_EQ(unit->getBody()->getPosition(), engine::Point(0, 0));
    EXPECT_NEAR(spBar(unit)->getScaleX(), 0.7f, 1e-5);

    unit->setSP(50, false);
    stepFrames(1);
    EXPECT_NE(findByText("+50", unit), nullptr) << "the SP stops at its maximum, the text shows the change";
    EXPECT_EQ(unit->getSP(), 100);
}

TEST_F(CharacterTest, BuffTicksShowHPAsAFigureAndMoveSPAtOnce) {
    Character* unit = make(kMonster);
    // The record's ID decides which property counts: kHPLoss takes hp, kSPTick takes sp, and
    // kHeld1005 takes neither.
    GLOBAL_BUFF_DETAIL_INFO loss;
    loss.ID = battletables::kHPLoss;
    loss.properties.hp = -30;
    unit->setBuffLabelEffect(loss);
    EXPECT_EQ(unit->getHP(), 470);
    EXPECT_TRUE(logged("Buff HP: -30\n"));
    // No time has been stepped: a buff tick shows its figure without the wait and shake of a hit.
    ASSERT_EQ(figures(unit).size(), 1u);
    GLOBAL_BUFF_DETAIL_INFO spirit;
    spirit.ID = battletables::kSPTick;
    spirit.properties.sp = -15;
    unit->setBuffLabelEffect(spirit);
    EXPECT_EQ(unit->getSP(), 85);
    stepFrames(1);
    EXPECT_EQ(findByText("-15", unit), nullptr) << "no SP figure";
    GLOBAL_BUFF_DETAIL_INFO other;
    other.ID = battletables::kHeld1005;
    other.properties.hp = -99;
    unit->setBuffLabelEffect(other);
    // Still 470 and not 371, although the record carries an hp of -99.
    EXPECT_EQ(unit->getHP(), 470);
}

TEST_F(CharacterTest, TheLungeAndThePushGoAwayFromEachSide) {
    Character* leftUnit = make(kPet, engine::Point(150, 200), true);
    Character* rightUnit = make(kPet, engine::Point(370, 200));
    leftUnit->attack();
    rightUnit->attack();
    // Near the far point of the lunge, 10 points towards the other side: 150 to 160 and 370 to
    // 360.
    stepSeconds(0.12);
    EXPECT_NEAR(leftUnit->getPositionX(), 160, 0.5) << "the left team lunges right";
    EXPECT_NEAR(rightUnit->getPositionX(), 360, 0.5);
    stepSeconds(0.3);
    EXPECT_EQ(leftUnit->getPosition(), engine::Point(150, 200));
    EXPECT_EQ(rightUnit->getPosition(), engine::Point(370, 200));

    rightUnit->setHP(ofSeries(2), -10, false, false);
    leftUnit->setHP(ofSeries(2), -10, false, false);
    // 0.2 s of wait and then into the push, where each body is 15 points away from its opponent.
    // The body moves inside the unit, so the unit's own position is not what is read.
    stepSeconds(0.32);
    EXPECT_NEAR(rightUnit->getBody()->getPositionX(), 15, 0.5);
    // A mirrored body rests off 0 when its anchor is not in the middle, and that rest is taken off
    // first. With an anchor x of 0.4 and a width of 100 it would rest at -20 and be pushed to -35.
    EXPECT_NEAR(leftUnit->getBody()->getPositionX() -
                    (leftUnit->getBody()->getAnchorPoint().x - 0.5f) * 2 * leftUnit->getBody()->getContentSize().width,
                -15, 0.5);
}

TEST_F(CharacterTest, AnAnimatedUnitAttacksOnceAndStandsAgain) {
    Character* unit = make(kMonster);
    unit->playAnimation(CHARACTER_ANIMATION_ATTACK);
    EXPECT_EQ(unit->getCurrentAct(), CHARACTER_ANIMATION_ATTACK);
    // The running action itself is kept: finding the same pointer after the second request shows
    // that the attack was not started anew.
    engine::Action* playing = unit->getBody()->getActionByTag(Character::kActTag);
    unit->playAnimation(CHARACTER_ANIMATION_ATTACK);
    EXPECT_EQ(unit->getBody()->getActionByTag(Character::kActTag), playing) << "a second request does nothing";
    stepSeconds(1.5);
    EXPECT_EQ(unit->getCurrentAct(), CHARACTER_ANIMATION_STAND);
    EXPECT_FALSE(engine::AnimationPacker::getInstance()->isLoaded(unit->getAnimFile()));
}

TEST_F(CharacterTest, ThePopUpOpensAwayFromTheScreenEdgeWithItsBuffIcons) {
    Character* leftUnit = make(kPet, engine::Point(150, 200), true);
    // One record is used three times with a new ID, so all the icons share one picture, which the
    // count at the end searches for.
    GLOBAL_BUFF_DETAIL_INFO buff;
    buff.ID = 100011;
    setRecordText(buff.Icon_for, "BuffIcon/buff_11.png");
    leftUnit->addBuff(buff);
    buff.ID = 100012;
    leftUnit->addBuff(buff);
    buff.ID = 210011;
    leftUnit->addDebuff(buff);
    engine::Sprite* info = leftUnit->getInformationSprite();
    // On the layer and not on the unit, so its z-order of 999 lifts it above units, which are
    // added at 100.
    EXPECT_EQ(info->getParent(), m_layer.get());
    EXPECT_EQ(info->getZOrder(), 999);
    EXPECT_FALSE(info->isVisible());

    leftUnit->showInformation(leftUnit->getPosition());
    // Half of each width, so the pop-up's edge meets the edge of the core area. The right unit has
    // the same model, so the offset serves it too.
    const float offset = info->getContentSize().width / 2 + leftUnit->getCoreArea().size.width / 2;
    EXPECT_EQ(info->getPosition(), engine::Point(150 + offset, 200)) << "on the left half: to the right";
    std::vector<engine::Point> at;
    for (const auto& icon : leftUnit->getShownIcons()) at.push_back(icon->getPosition());
    // Places are 29 apart from 19 on. The two buffs take the first two; the debuff starts at the
    // fourth, 19 + 3 * 29 = 106.
    EXPECT_THAT(at, ElementsAre(engine::Point(19, 18), engine::Point(48, 18), engine::Point(106, 18)));
    // Ignored while it fades in.
    leftUnit->showInformation(engine::Point(400, 50));
    EXPECT_EQ(info->getPosition(), engine::Point(150 + offset, 200));
    EXPECT_EQ(leftUnit->getShownIcons().size(), 3u);
    stepSeconds(0.6);
    EXPECT_TRUE(info->isVisible());

    leftUnit->hideInformation();
    stepSeconds(0.6);
    EXPECT_FALSE(info->isVisible());
    EXPECT_THAT(leftUnit->getShownIcons(), IsEmpty());
    // Counted among the pop-up's children, because an emptied icon list alone would not show that
    // the sprites have left the tree.
    int icons = 0;
    for (std::size_t i = 0; i < info->getChildrenCount(); ++i)
        icons += dynamic_cast<engine::Sprite*>(info->getChildAt(i))->getDisplayFrameName() == "BuffIcon/buff_11.png";
    EXPECT_EQ(icons, 0) << "the faded icons go";

    Character* rightUnit = make(kPet, engine::Point(370, 200));
    rightUnit->showInformation(rightUnit->getPosition());
    EXPECT_EQ(rightUnit->getInformationSprite()->getPosition(), engine::Point(370 - offset, 200));
}

TEST_F(CharacterTest, DeathHidesTheUnitItsSPBarAndItsPopUp) {
    Character* unit = make(kMonster);
    unit->showInformation(unit->getPosition());
    stepSeconds(0.6);
    // 600 of 500 HP, at once: the unit counts as dead immediately, but goes out of sight only when
    // the bar has run.
    unit->setHP(ofSeries(1), -600, true, false);
    EXPECT_TRUE(unit->isDeath());
    EXPECT_TRUE(unit->isVisible()) << "the bar runs first";
    stepSeconds(0.35);
    EXPECT_FALSE(unit->isVisible());
    EXPECT_FALSE(spBar(unit)->isVisible());
    // The pop-up is not a child of the unit, so hiding the unit does not hide it; it needs its own
    // time to fade.
    stepSeconds(0.6);
    EXPECT_FALSE(unit->getInformationSprite()->isVisible());
}

TEST_F(CharacterTest, AHeroShowsThePlayersNameAndBuffsAreHeldInOrder) {
    Character* hero = make(2004001);
    EXPECT_STREQ(hero->getInfomation().name, "云中客");
    EXPECT_NE(findByText("云中客 LV:7"), nullptr);
    EXPECT_NE(findByText("500 / 500"), nullptr);
    GLOBAL_BUFF_DETAIL_INFO a;
    a.ID = 1;
    GLOBAL_BUFF_DETAIL_INFO b;
    b.ID = 2;
    hero->addDebuff(a);
    hero->addDebuff(b);
    // The same ID may be held twice. Deleting it takes only the first: 1, 2, 1 becomes 2, 1.
    hero->addDebuff(a);
    hero->deleteDebuff(a.ID);
    EXPECT_THAT(ids(hero->getDebuffInfo()), ElementsAre(2u, 1u));
    hero->deleteDebuff(9);
    EXPECT_EQ(hero->getDebuffInfo().size(), 2u);
}

TEST_F(CharacterTest, AUnitsDestructionTakesTheBattleSheetAway) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    {
        // Even a unit without a body loads the battle sheet.
        engine::RefPtr<Character> unit(Character::characterWithAPFile("", engine::Rect()));
        EXPECT_TRUE(frames->hasSpriteFrame("Battle_HPMPBG.png"));
    }
    // The pool may still hold a reference after the block; draining it lets the unit be destroyed
    // and its sheet go.
    engine::AutoreleasePool::shared().drain();
    EXPECT_FALSE(frames->hasSpriteFrame("Battle_HPMPBG.png"));
}

}  // namespace
