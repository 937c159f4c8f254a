// Silver collecting, the golden cat and the lucky egg against the development
// server: the pushes applied before each answer, and what the screens and the
// town's badge show then.
#include "Scenes/Shops/GlodenScene.h"
#include "Scenes/Shops/GoldenCatScene.h"
#include "Widgets/RewardItemTips.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

class SilverEggEndToEndTest : public PlayerEndToEndTest {
protected:
    static std::string silverWorld() { return std::string(FC_RESOURCES_DIR) + "/../tools/demo/silver-world.plist"; }

    // The town of a new character of the silver world, spending unasked.
    MainScene* enter() {
        startWorld(silverWorld());
        MainScene* town = enterTown();
        SaveData::sharedData()->setGoldTipsEnabled(false);
        return town;
    }
    void openGloden() {
        tap(findByName("m_btnMain"));
        ASSERT_TRUE(awaitScreen("BuildingScene"));
        tap(item("m_btnMoney"));
        ASSERT_TRUE(awaitScreen("GlodenScene"));
    }
    // Taps the button and waits until the loading dialog is gone again.
    void ask(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        tap(button);
        ASSERT_TRUE(LoadingDialog::sharedDialog()->isShowing()) << "asked";
        ASSERT_TRUE(stepUntil([] { return !LoadingDialog::sharedDialog()->isShowing(); }));
        stepSeconds(0.5);
    }
    static SAvatarInfoToClient avatar() { return GlobalData::sharedData()->getAvatarInfo(); }
    static SPlayerAccountInfoToClient account() { return GlobalData::sharedData()->getAccountInfo(); }
    std::size_t floated() const {
        std::size_t n = 0;
        for (RewardItemTips* tip : findAll<RewardItemTips>()) n += tip->getItemID() == 99000000;
        return n;
    }
};

TEST_F(SilverEggEndToEndTest, FreeCollectCooldownClearAndPaidCollectsAtTheirPriceSteps) {
    enter();  // 20000 silver, 20 gift and 100 bought stones, level 12: 2200 a collect
    openGloden();

    ask(item("m_btnFree"));
    EXPECT_EQ(avatar().silver, 22200u);
    EXPECT_EQ(avatar().freeCollectsUsed, 1u);
    EXPECT_EQ(floated(), 1u);
    EXPECT_GT(GlobalData::sharedData()->getAvatarCDInfo().collectCooldown, 290u);
    EXPECT_FALSE(item("m_btnFree")->isVisible());
    EXPECT_TRUE(item("m_btnClearCD")->isVisible());
    EXPECT_EQ(labelText("m_lblFreeCount"), "今天剩余 14 次　");

    // The server's cooldown runs too: a second free collect now is the client's to refuse.
    screen<GlodenScene>()->pressedButton(item("m_btnFree"));
    EXPECT_EQ(dialogMessages(), std::vector<std::string>{"招财CD中..."});
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);

    ask(item("m_btnClearCD"));  // 300 s: 5 stones, coupons first
    EXPECT_EQ(toast(), "刷新成功!");
    EXPECT_TRUE(serverSaidAlready("cleared for 5 stones"));
    EXPECT_EQ(GlobalData::sharedData()->getAvatarCDInfo().collectCooldown, 0u);
    EXPECT_EQ(account().giftGold, 15u);
    stepFrames(1);
    EXPECT_TRUE(item("m_btnFree")->isVisible());

    ask(item("m_btnFree"));
    EXPECT_EQ(avatar().freeCollectsUsed, 2u) << "free again once cleared";

    // The day's first paid collect costs 5, the second 10: the coupons left
    // after the clear pay both.
    for (std::uint32_t gift : {10u, 0u}) {
        ask(item("m_btnGloden"));
        EXPECT_EQ(account().giftGold, gift);
    }
    EXPECT_EQ(account().boughtGold, 100u);
    EXPECT_EQ(avatar().paidCollectsUsed, 2u);
    EXPECT_EQ(avatar().silver, 20000u + 4 * 2200u);
    EXPECT_EQ(labelText("m_lblCount"), "今天剩余 3 次　");
    EXPECT_EQ(labelText("m_lblCost"), "消耗 10 仙石获得 2200 银两");
    EXPECT_EQ(labelText("m_lblMoneyLabel"), "礼券:0");
}

TEST_F(SilverEggEndToEndTest, TheGoldenCatSpendsAPaidCollectAndTheTownsBadgeCountsDown) {
    MainScene* town = enter();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->getGoldenCatBadge().label->getString(), "5");
    tap(item("m_btnGoldenCat"));
    ASSERT_EQ(findAll<GoldenCatScene>().size(), 1u);
    EXPECT_EQ(labelText("m_lblCost"), "消耗5仙石 获得2200银币 今天剩余5次");
    ask(item("m_btnUse"));
    EXPECT_EQ(floated(), 1u);
    EXPECT_EQ(labelText("m_lblCost"), "消耗10仙石 获得2200银币 今天剩余4次");
    EXPECT_EQ(town->getGoldenCatBadge().label->getString(), "4");
    EXPECT_EQ(avatar().silver, 22200u);
    EXPECT_EQ(account().giftGold, 15u);
    pressBack();
    EXPECT_TRUE(findAll<GoldenCatScene>().empty());
    EXPECT_TRUE(town->isTouchGiven());
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(SilverEggEndToEndTest, TenColourDrawsFillTenBagCells) {
    enter();  // 3000 dragon balls, four items at 100 to 103
    tap(item("m_btnLucyEgg"));
    ASSERT_TRUE(awaitScreen("LuckyEggScene"));
    tap(item("m_btnColorEgg"));
    ask(item("m_btnTenCounts"));
    EXPECT_EQ(avatar().dragonBalls, 500u);
    EXPECT_EQ(labelText("m_lblDragon"), "龙珠:500");
    std::vector<std::uint16_t> drawn;
    for (const SItemInfoToClient& i : GlobalData::sharedData()->getItemList())
        if (i.position >= 104) drawn.push_back(i.position);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::uint16_t>{104, 105, 106, 107, 108, 109, 110, 111, 112, 113}));
    EXPECT_TRUE(serverSaidAlready("drew egg 301003 x 10 for 2500 dragon balls"));
    stepSeconds(2.1);
    EXPECT_EQ(toast(), "抽取魔蛋成功,快去查看您的背包吧!");
}

}  // namespace
