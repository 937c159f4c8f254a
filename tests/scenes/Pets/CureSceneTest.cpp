// The cure building: the reserve bars, the refill of one pool by the slider
// and the fill-all.
#include "Scenes/Pets/CureScene.h"
#include "engine/ui/Texture.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The level-1 main city holds 5000 HP and 3000 SP.
constexpr std::uint32_t kHpCapacity = 5000;
constexpr std::uint32_t kSpCapacity = 3000;

// The tests set the pools and the silver in the avatar data, open the screen, and compare the
// refill requests with the room left in each pool. The server's part is played in its real order:
// setPools stands for the pushed values, then acknowledge for the answer that makes the screen
// read them.
class CureSceneTest : public PetsTest {
protected:
    static void setPools(std::uint32_t hp, std::uint32_t sp, std::uint32_t silver) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.hpReserve = hp;
            a.spReserve = sp;
            a.silver = silver;
        });
    }
    CureScene* cure() const { return screen<CureScene>(); }
    CureScene* runCure() {
        runScreen("CureScene");
        return cure();
    }
    // Keeps only refill requests (21, 60) and uses up everything sent so far, so a second call
    // reports only what came after the first.
    std::vector<Bytes> refills() {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies())
            if (body.size() >= 2 && body[0] == 21 && body[1] == 60) out.push_back(body);
        return out;
    }
    static Bytes refill(std::uint32_t hp, std::uint32_t sp) { return game(21, 60).u32(hp).u32(sp); }
    // cut removes bytes from the end; 1 takes away the result byte and leaves only the head.
    void acknowledge(std::uint8_t result, std::size_t cut = 0) {
        Bytes body = game(21, 61).u8(result);
        body.resize(body.size() - cut);
        serverSends(*m_game, body);
    }
    // A bar is shortened by narrowing its texture rectangle, so that is the width drawn. The -1
    // for a node that is no sprite cannot equal a real width.
    static float barWidth(engine::Node* bar) {
        auto* sprite = dynamic_cast<engine::Sprite*>(bar);
        return sprite ? sprite->getTextureRect().size.width : -1.f;
    }
    // The texture's own width does not change with the rectangle, so it stays the measure of a
    // full bar.
    static float fullWidth(engine::Node* bar) {
        auto* sprite = dynamic_cast<engine::Sprite*>(bar);
        return sprite ? sprite->getTexture()->getContentSize().width : -1.f;
    }
};

// The result is the smaller of the free room and silver times perSilver: room 1000 with 30 silver
// at 10 each gives 300. A pool above its capacity counts as room 0, where an unsigned subtraction
// would wrap round to a huge number.
TEST_F(CureSceneTest, TheLargestAmountIsTheRoomOrWhatTheSilverPays) {
    struct Case {
        const char* what;
        std::uint32_t capacity, pool, silver, perSilver, largest;
    } cases[] = {
        {"room 15, silver enough", 5000, 4985, 100, 10, 15},
        {"room 1000, silver 30", 5000, 4000, 30, 10, 300},
        {"SP: one a silver", 3000, 2000, 30, 1, 30},
        {"silver 0", 5000, 0, 0, 10, 0},
        {"a pool above the capacity has no room", 5000, 6000, 1000, 10, 0},
        {"a pool at the capacity", 5000, 5000, 1000, 10, 0},
        {"silver times 10 past 32 bits", 5000, 0, 500000000, 10, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CureScene::maxAmount(c.capacity, c.pool, c.silver, c.perSilver), c.largest);
    }
    // The slider's share is rounded down: 50 of 100 from 15 is 7.5, so 7.
    EXPECT_EQ(CureScene::amountOf(50, 100, 15), 7u);
    EXPECT_EQ(CureScene::amountOf(100, 100, 300), 300u);
    EXPECT_EQ(CureScene::amountOf(33, 100, 10), 3u);
    EXPECT_EQ(CureScene::amountOf(0, 100, 300), 0u);
}

TEST_F(CureSceneTest, OpensWithBothPoolsAndTheRefillPanelClosed) {
    // HP is half full and SP exactly full, so the two refill buttons must differ.
    setPools(2500, 3000, 5000);
    ASSERT_NE(runCure(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(logged("loading.....successed!"));
    EXPECT_EQ(labelText("m_lblHP"), "2500 / 5000");
    EXPECT_EQ(labelText("m_lblSP"), "3000 / 3000");
    EXPECT_FALSE(findByName("m_lyrReplenish")->isVisible());
    engine::ControlSlider* slider = cure()->getSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getParent(), findByName("m_lyrReplenish"));
    EXPECT_EQ(slider->getZOrder(), 100);
    EXPECT_EQ(slider->getPosition(), engine::Point(240, 200));
    EXPECT_EQ(slider->getAnchorPoint(), engine::Point(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 0);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 100);
    EXPECT_EQ(slider->getName(), CureScene::kSliderName);
    EXPECT_TRUE(item("m_btnHPReplenish")->isEnabled());
    EXPECT_FALSE(item("m_btnSPReplenish")->isEnabled()) << "the SP pool is full";
    // The silver-collecting tab opens with the main city's level 5.
    EXPECT_FALSE(item("m_btnMoney")->isEnabled());
    EXPECT_TRUE(item("m_btnBuilding")->isEnabled());
}

TEST_F(CureSceneTest, TheBarsGrowFromEmptyToTheirShareOfTheirFullWidth) {
    // Each step covers a fifth of the distance left: 0 to 20, then 16 of the remaining 80, then
    // 12.8 of 64. Such steps alone would never arrive, hence the snap once the integer parts are
    // at most 1 apart.
    EXPECT_FLOAT_EQ(CureScene::easeTowards(0, 100), 20);
    EXPECT_FLOAT_EQ(CureScene::easeTowards(20, 100), 36);
    EXPECT_FLOAT_EQ(CureScene::easeTowards(36, 100), 48.8f);
    EXPECT_FLOAT_EQ(CureScene::easeTowards(99.2f, 100), 100) << "integer parts 1 apart: snapped";
    EXPECT_FLOAT_EQ(CureScene::easeTowards(98.5f, 100), 98.8f) << "2 apart: eased";
    EXPECT_FLOAT_EQ(CureScene::easeTowards(97.9f, 100), 97.9f + 2.1f * 0.2f);

    setPools(2500, 3000, 5000);
    runCure();
    engine::Node* hp = findByName("m_spHP");
    // Targets are shares of the whole-number width, so the texture's width is rounded down first.
    const float full = std::floor(fullWidth(hp));
    EXPECT_FLOAT_EQ(cure()->getTargetWidth(CureScene::RECOVERY_HP), full / 2);
    EXPECT_FLOAT_EQ(cure()->getTargetWidth(CureScene::RECOVERY_SP), full);
    // The first frame drew it once.
    EXPECT_FLOAT_EQ(barWidth(hp), full / 2 * 0.2f);
    stepFrames(1);
    // The second step adds a fifth of the remaining 0.8, so 0.2 becomes 0.36.
    EXPECT_FLOAT_EQ(barWidth(hp), full / 2 * 0.36f);
    // Sixty frames are enough to come within the snapping distance, after which the width equals
    // the target exactly.
    stepFrames(60);
    EXPECT_FLOAT_EQ(barWidth(hp), full / 2);
    EXPECT_FLOAT_EQ(barWidth(findByName("m_spSP")), full);
    EXPECT_TRUE(hp->isVisible());
}

TEST_F(CureSceneTest, WithoutACapacityTheBarIsEmptyAndItsButtonStaysEnabled) {
    SBuildingInfoToClient buildings = GlobalData::sharedData()->getBuildingInfo();
    buildings.mainCity = 0;  // no row: capacities 0
    GlobalData::sharedData()->setBuildingInfo(buildings);
    // HP 100 over a capacity of 0 has no share to draw: the bar must come out at 0 rather than at
    // the result of a division by zero, and the pool must not count as full.
    setPools(100, 0, 5000);
    runCure();
    stepFrames(30);
    EXPECT_FLOAT_EQ(barWidth(findByName("m_spHP")), 0);
    EXPECT_TRUE(item("m_btnHPReplenish")->isEnabled());
    EXPECT_TRUE(item("m_btnSPReplenish")->isEnabled());
}

TEST_F(CureSceneTest, TheSliderChoosesTheAmountAndThePanelSendsIt) {
    setPools(4985, 2000, 5000);  // HP room 15
    runCure();
    tap(item("m_btnHPReplenish"));
    EXPECT_TRUE(findByName("m_lyrReplenish")->isVisible());
    EXPECT_EQ(cure()->getRecoveryType(), CureScene::RECOVERY_HP);
    EXPECT_EQ(labelText("m_lblRecoveryType"), "补充HP量：");
    EXPECT_FLOAT_EQ(cure()->getSlider()->getValue(), 50);
    // The slider opens at 50 of 100, which is 7 of the 15.
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "7");
    // Ten HP cost one silver, rounded down, so 7 HP are free.
    EXPECT_EQ(labelText("m_lblCost"), "0");

    // Dragged to its end: all 15 for 1 silver.
    drag(cure()->getSlider(), engine::Point(150, 0));
    EXPECT_FLOAT_EQ(cure()->getSlider()->getValue(), 100);
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "15");
    // 15 / 10 rounds down to 1; the last 5 HP cost nothing.
    EXPECT_EQ(labelText("m_lblCost"), "1");
    tap(item("m_btnReReplenish"));
    EXPECT_THAT(refills(), ElementsAre(refill(15, 0)));
    EXPECT_EQ(refill(15, 0).size(), 18u);
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(findByName("m_lyrReplenish")->isVisible()) << "open until the answer";

    // The pushes come first.
    setPools(5000, 2000, 4999);
    acknowledge(0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "补充成功!");
    EXPECT_EQ(labelText("m_lblHP"), "5000 / 5000");
    EXPECT_FALSE(findByName("m_lyrReplenish")->isVisible());
    EXPECT_EQ(cure()->getRecoveryType(), CureScene::RECOVERY_NONE);
    // The target is already the full bar, so a width under half of it shows that the drawn width
    // was set back to empty.
    EXPECT_LT(cure()->getShownWidth(CureScene::RECOVERY_HP), cure()->getTargetWidth(CureScene::RECOVERY_HP) / 2)
        << "it regrows from empty";
    EXPECT_FALSE(item("m_btnHPReplenish")->isEnabled()) << "full now";
}

TEST_F(CureSceneTest, SpCostsASilverEachAndNoSilverSendsNothingButZero) {
    setPools(0, 1000, 30);  // SP room 2000
    runCure();
    tap(item("m_btnSPReplenish"));
    EXPECT_EQ(labelText("m_lblRecoveryType"), "补充SP量：");
    // The room is 2000, but 30 silver pay for only 30 SP, and half of that is 15.
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "15");
    EXPECT_EQ(labelText("m_lblCost"), "15");
    tap(item("m_btnReClose"));
    EXPECT_FALSE(findByName("m_lyrReplenish")->isVisible());
    EXPECT_EQ(cure()->getRecoveryType(), CureScene::RECOVERY_NONE);

    // With no silver the largest amount is 0 in spite of 5000 HP of room, so the slider's position
    // no longer matters.
    setPools(0, 1000, 0);
    tap(item("m_btnHPReplenish"));
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "0");
    EXPECT_EQ(labelText("m_lblCost"), "0");
    tap(item("m_btnReReplenish"));
    EXPECT_THAT(refills(), ElementsAre(refill(0, 0))) << "the server decides about nothing";
}

TEST_F(CureSceneTest, FillingAllAsksForTheWholePriceFirst) {
    struct Case {
        const char* what;
        std::uint32_t hp, sp, silver;
        const char* first;   // the dialog the button shows
        // Null means that the first dialog is only a notice; an empty string means that yes sends
        // the refill.
        const char* second;  // after "是": an alert, or "" when sent
    } cases[] = {
        {"both full", kHpCapacity, kSpCapacity, 100, "当前HP和SP已满，无需补充 ", nullptr},
        {"15 HP: 1 silver, exactly enough", kHpCapacity - 15, kSpCapacity, 1, "是否消耗1银两全部补满？", ""},
        {"too little silver", 0, 0, 3499, "是否消耗3500银两全部补满？", "银两不够"},
        {"a pool above the capacity counts as full", kHpCapacity + 10, kSpCapacity - 5, 5, "是否消耗5银两全部补满？",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPools(c.hp, c.sp, c.silver);
        runCure();
        tap(item("m_btnALLReplenish"));
        ASSERT_THAT(dialogMessages(), ElementsAre(c.first));
        coreframework::CFDialog* dialog = dialogs()[0];
        if (!c.second) {
            EXPECT_EQ(dialog->getNumberOfButtons(), 1);
            EXPECT_THAT(refills(), IsEmpty());
            continue;
        }
        EXPECT_EQ(dialog->getTag(), CureScene::kFillAllTag);
        EXPECT_EQ(dialog->buttonTitle(0), "否");
        EXPECT_EQ(dialog->buttonTitle(1), "是");
        tap(dialog->getButton(1));
        stepSeconds(0.3);
        if (*c.second) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.second));
            EXPECT_THAT(refills(), IsEmpty());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            // The same limit the screen has to apply: for a pool above its capacity the plain
            // difference would wrap round.
            const std::uint32_t hp = c.hp >= kHpCapacity ? 0 : kHpCapacity - c.hp;
            EXPECT_THAT(refills(), ElementsAre(refill(hp, kSpCapacity - c.sp)));
            // A refusal ends the wait, so no request is left open when the next case starts.
            acknowledge(1);
        }
    }
}

TEST_F(CureSceneTest, ARefusalDismissesTheOverlayAndKeepsThePanel) {
    setPools(0, 0, 5000);
    runCure();
    acknowledge(0);  // not asked for: nobody's
    EXPECT_EQ(toast(), "");
    tap(item("m_btnSPReplenish"));
    tap(item("m_btnReReplenish"));
    ASSERT_EQ(refills().size(), 1u);
    acknowledge(0, 1);  // short: dropped
    // A short answer is dropped without ending the wait, so the complete refusal after it still
    // counts.
    EXPECT_TRUE(cure()->isRefillOut());
    acknowledge(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(cure()->isRefillOut());
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(findByName("m_lyrReplenish")->isVisible());
    // The panel keeps its pool after a refusal, so the player can send again without choosing
    // anew.
    EXPECT_EQ(cure()->getRecoveryType(), CureScene::RECOVERY_SP);

    // A fill-all's answer regrows both bars.
    stepSeconds(0.5);
    tap(item("m_btnReClose"));
    tap(item("m_btnALLReplenish"));
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(1));
    ASSERT_EQ(refills().size(), 1u);
    // Lets the bars settle at the empty pools' width before the full ones arrive.
    stepFrames(60);
    setPools(kHpCapacity, kSpCapacity, 5000 - 3500);
    acknowledge(0);
    // A bar growing from empty stays under half for three steps (20, 36 and 48.8 percent), so the
    // check has to follow the answer closely.
    for (int type : {CureScene::RECOVERY_HP, CureScene::RECOVERY_SP})
        EXPECT_LT(cure()->getShownWidth(type), cure()->getTargetWidth(type) / 2) << "both regrow from empty";
}

TEST_F(CureSceneTest, TheTabsAndTheWayBack) {
    // Level 5 unlocks the silver tab, which is disabled at the fixture's usual level.
    setBuildingLevel(5);
    runCure();
    // This is the screen's own tab, so tapping it must not leave.
    tap(item("m_btnCrue"));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "CureScene");
    tap(item("m_btnMoney"));
    EXPECT_TRUE(awaitScreen("GlodenScene"));
    // Each way out replaces the screen, so it is opened again before the next one is tried.
    runCure();
    tap(item("m_btnBuilding"));
    EXPECT_TRUE(awaitScreen("BuildingScene"));
    runCure();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
