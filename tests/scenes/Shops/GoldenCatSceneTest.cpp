// The golden cat: the paid collects left (the town's badge), its checks
// before the one paid collect, the silver it shows, and its place over the
// town, whose touches and back key it holds while open.
#include "scenes/Shops/SilverEggFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The pop-up runs alone where its own rules are checked, and over the town, through
// openOverTown(), where the badge, the touches and the back key come into play. Cases that set no
// VIP level rely on the start state of the base fixture: VIP 0 with five collects a day, the first
// for 5 stones.
class GoldenCatSceneTest : public SilverEggTest {
protected:
    // The town at the golden cat's level, with the cat opened by its button.
    GoldenCatScene* openOverTown() {
        setBuildingLevel(10);
        runTown();
        // Taken off here so that a later newBodies(1) holds the collect request alone.
        newBodies(1);  // the entry's activity request
        tap(item("m_btnGoldenCat"));
        return cat();
    }
    // Null means "not exactly one open": two cats at once give null as well as none, so a doubled
    // pop-up does not pass for an open one.
    GoldenCatScene* cat() const {
        std::vector<GoldenCatScene*> open = findAll<GoldenCatScene>();
        return open.size() == 1 ? open[0] : nullptr;
    }
    std::string badge() const { return town()->getGoldenCatBadge().label->getString(); }
    static MainScene* town() { return MainScene::sharedTown(); }
    // One row of vip.txt in the column order of the header in the first test. The allowance is the
    // sixth field, TaxesTimes: vipRow(1, 3) starts "2, 1, 0, 0, 1, 3", the row number being the
    // level plus one.
    static std::string vipRow(std::uint32_t level, std::uint32_t collects) {
        return std::to_string(level + 1) + "\t" + std::to_string(level) + "\t0\t0\t1\t" + std::to_string(collects) +
               "\t2\t1.00\t1.00\t1.00\t-\t1\t0";
    }
};

// The result is signed and not cut off at zero: an allowance of 3 with 5 used gives -2. The 70000
// does not fit 16 bits, so an allowance narrowed to the width of the used count would come out as
// 4464.
TEST_F(GoldenCatSceneTest, TheCollectsLeftAreTheVipLevelsAllowanceLessThoseUsed) {
    useTables({{"vip.txt",
                {"No.\tVIPLv\tPayGoldReq\tTrainingAreaOpen\tTraningTimeLast\tTaxesTimes\tBuyTroptimes\tSoulCoef\t"
                 "ExpCoef\tCoinCoef\tText\tRedMark\tDirRefTimes",
                 vipRow(0, 0), vipRow(1, 3), vipRow(2, 70000)}}});
    struct Case {
        std::uint8_t vip;
        std::uint16_t used;
        int left;
    } cases[] = {
        {0, 0, 0},                             // an allowance of none
        {1, 0, 3},     {1, 3, 0}, {1, 5, -2},  // more used than the level allows
        {2, 0, 70000}, {9, 0, 0},              // a level without a row allows none
    };
    for (const Case& c : cases) {
        // The cast prints the level as a number; a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "VIP " << int{c.vip} << ", " << c.used << " used");
        setVip(c.vip);
        setCollects(0, c.used);
        EXPECT_EQ(GoldenCatScene::getGoldenNum(), c.left);
    }
}

// The price follows the collects used (5 stones at none, 15 at seven, 20 at thirty), while the
// silver follows the building level (1100 at 1, 2200 at 12). The count left may go below zero: 5 -
// 7 = -2. At VIP 5 the allowance is 999, so 30 used leave 969.
TEST_F(GoldenCatSceneTest, TheLabelShowsThePriceTheSilverAndTheCollectsLeft) {
    struct Case {
        std::uint8_t vip;
        std::uint16_t used;
        std::uint32_t level;
        const char* label;
    } cases[] = {
        {0, 0, 1, "消耗5仙石 获得1100银币 今天剩余5次"},
        {0, 7, 1, "消耗15仙石 获得1100银币 今天剩余-2次"},
        {5, 30, 12, "消耗20仙石 获得2200银币 今天剩余969次"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setVip(c.vip);
        setCollects(0, c.used);
        setBuildingLevel(c.level);
        runScene(GoldenCatScene::scene());
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        EXPECT_EQ(labelText("m_lblCost"), c.label);
    }
}

// The first two cases hold 1000 coupons, so only the collects can refuse them; with 6 used the
// count is -1, which must be refused like 0. Coupons and stones are added up against the price of
// 5: 2 + 2 is one short, 2 + 3 is just enough.
TEST_F(GoldenCatSceneTest, UseChecksTheCollectsLeftThenTheStonesAndSendsWithoutAsking) {
    struct Case {
        const char* what;
        std::uint16_t used;
        std::uint32_t gift, bought;
        const char* dialog;  // nullptr: the request goes out
    } cases[] = {
        {"none left", 5, 1000, 0, "您今天招财次数已用完!"},
        {"more used than allowed", 6, 1000, 0, "您今天招财次数已用完!"},
        {"a stone short", 0, 2, 2, "您的仙石不足,是否充值？ "},
        {"exactly the price in coupons and stones", 0, 2, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCollects(0, c.used);
        setGold(c.gift, c.bought);
        runScene(GoldenCatScene::scene());
        tap(item("m_btnUse"));
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_THAT(newBodies(), IsEmpty());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
            EXPECT_TRUE(loadingShown());
            answerCollect(0);
        }
    }
}

TEST_F(GoldenCatSceneTest, TheRechargeQuestionAnswersYesWithTheVipScreen) {
    setGold(0, 0);
    runScene(GoldenCatScene::scene());
    tap(item("m_btnUse"));
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getTag(), GoldenCatScene::kRechargeDialogTag);
    EXPECT_EQ(onlyDialog()->buttonTitle(0), "否 ");
    EXPECT_EQ(onlyDialog()->buttonTitle(1), "是 ");
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "GoldenCatScene");
    // No has left the pop-up usable, so the same button must raise the question a second time.
    tap(item("m_btnUse"));
    tap(onlyDialog()->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(GoldenCatSceneTest, TheAnswerFloatsTheMainCitysSilverOrTellsTheRefusalAndThePopUpStays) {
    for (std::uint8_t result : {0, 1}) {
        SCOPED_TRACE(int{result});
        setCollects(0, 0);
        runScene(GoldenCatScene::scene());
        tap(item("m_btnUse"));
        ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
        // The store changes before the answer arrives because the label is rebuilt from it at that
        // moment: one used leaves 5 - 1 = 4 and moves the price from 5 to 10.
        setCollects(0, 1);
        answerCollect(result);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(labelText("m_lblCost"), "消耗10仙石 获得1100银币 今天剩余4次") << "refreshed either way";
        if (result == 0) {
            EXPECT_THAT(rewards(), ElementsAre(std::make_pair(99000000u, 1100u)));
        } else {
            EXPECT_EQ(toast(), "招财失败!");
            EXPECT_THAT(rewards(), IsEmpty());
        }
        EXPECT_EQ(runningScreen(), "GoldenCatScene");
    }
}

// Three steps: an answer with no request out gives no silver, one without its result byte leaves
// the request waiting, and a lost connection ends the wait.
TEST_F(GoldenCatSceneTest, OnlyTheAnswerToItsOwnRequestWholeIsTaken) {
    runScene(GoldenCatScene::scene());
    answerCollect(0);
    EXPECT_THAT(rewards(), IsEmpty());
    tap(item("m_btnUse"));
    ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
    // Sent without a result after the header, so there is nothing to read the outcome from.
    serverSends(*m_game, game(21, 63));
    EXPECT_TRUE(loggedContaining("collect answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    m_game->abort();
    // The loss is noticed while frames run, hence the stepping. The condition calls cat(), so the
    // pop-up has to stay open meanwhile.
    EXPECT_TRUE(stepUntil([&] { return !cat()->isCollectOutstanding(); }));
}

TEST_F(GoldenCatSceneTest, OverTheTownItHoldsItsTouchesAndTheBackKeyClosesItWithoutTheExitQuestion) {
    GoldenCatScene* open = openOverTown();
    ASSERT_NE(open, nullptr);
    // Two parents up, because scene() wraps the cat in a holder and the town takes the holder as
    // its child.
    EXPECT_EQ(open->getParent()->getParent(), town());
    EXPECT_FALSE(town()->isTouchGiven());
    EXPECT_FALSE(open->isTouchEnabled()) << "the layer itself takes no touches";
    pressBack();
    EXPECT_EQ(cat(), nullptr);
    EXPECT_TRUE(town()->isTouchGiven());
    EXPECT_THAT(dialogs(), IsEmpty()) << "the town did not ask to quit";

    // Opened again to close by the button. The back key pressed afterwards reaches the town, whose
    // exit question shows that the cat has let go of the key.
    openOverTown();
    tap(item("m_btnClose"));
    EXPECT_EQ(cat(), nullptr);
    EXPECT_TRUE(town()->isTouchGiven());
    pressBack();
    EXPECT_THAT(dialogMessages(), ElementsAre("是否退出程序？"));
}

TEST_F(GoldenCatSceneTest, AnywhereButOverTheTownTheBackKeyDoesNothing) {
    // The holder hangs under a plain layer here, so there is no town to return to, and neither the
    // back key nor the close button may take the cat away.
    engine::Scene* holder = GoldenCatScene::scene();
    engine::Layer* other = engine::Layer::create();
    other->addChild(holder);
    runNode(other);
    pressBack();
    tap(item("m_btnClose"));
    EXPECT_NE(cat(), nullptr);
    EXPECT_EQ(cat()->getParent(), holder);
}

TEST_F(GoldenCatSceneTest, TheTownsBadgeFollowsEveryCollectAnswer) {
    ASSERT_NE(openOverTown(), nullptr);
    EXPECT_EQ(badge(), "5");
    tap(item("m_btnUse"));
    ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
    setCollects(0, 1);
    answerCollect(0);
    EXPECT_EQ(badge(), "4");
    // An answer the cat did not ask for moves the badge too.
    setCollects(0, 5);
    // The request was settled by the answer before, so this one comes unasked. With 5 of 5 used
    // the text still becomes "0", though the circle behind it is hidden.
    answerCollect(0);
    EXPECT_EQ(badge(), "0");
    EXPECT_FALSE(town()->getGoldenCatBadge().circle->isVisible()) << "shown while not 0";
}

}  // namespace
