/*
 * Checks what the VIP screen shows and how it is moved through: the recharge bar, the privilege
 * pages, the offers list and the ways out. A test sets the account, and the table if it needs its
 * own, before running the screen, then steps frames by hand and reads nodes by name. The bar
 * compares the recharged total with the next level's need and grows over frames, so its target and
 * its present width are checked apart. The pages follow a viewed level that starts at the
 * account's own and moves with the buttons until an account push resets it.
 */
#include "scenes/Shops/RechargeFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr float kFullBar = 232.f;  // the bar image's width

class VipSceneTest : public RechargeTest {
protected:
    // Hidden labels are skipped, not returned as empty strings, so the result holds the visible
    // lines from slot 0 to slot 7 in order.
    std::vector<std::string> shownLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "m_lblDesc[" + std::to_string(i) + "]";
            if (shownNode(name.c_str())) lines.push_back(labelText(name));
        }
        return lines;
    }
    int shownStars() const {
        int n = 0;
        // The bool adds 1 for a visible star, giving a count from 0 to 8 that should match the
        // number of lines.
        for (int i = 0; i < 8; ++i) n += shownNode(("m_spStar[" + std::to_string(i) + "]").c_str());
        return n;
    }
    void page(const char* button, int times = 1) {
        // Each tap must succeed, so paging onto a disabled button fails here instead of passing
        // unnoticed.
        for (int i = 0; i < times; ++i) ASSERT_TRUE(tap(item(button)));
    }
};

TEST_F(VipSceneTest, TheBarAndLabelsFollowTheAccount) {
    struct Case {
        std::uint8_t vip;
        std::uint32_t recharged;
        float fraction;
        const char* cost;
    } cases[] = {
        {0, 0, 0.f, "再充值100仙石进阶VIP1"},
        {0, 25, 0.25f, "再充值75仙石进阶VIP1"},
        {3, 1500, 0.75f, "再充值500仙石进阶VIP4"},
        // The server's level lags behind a recharge past the next level's need.
        {1, 700, 1.f, "再充值0仙石进阶VIP2"},
        {5, 9000, 1.f, "您当前已经是最高级的VIP！　"},
        {5, 0, 1.f, "您当前已经是最高级的VIP！　"},
    };
    for (const Case& c : cases) {
        setAccount(c.vip, c.recharged);
        VipScene* vip = runVip();
        ASSERT_NE(vip, nullptr);
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        EXPECT_EQ(labelText("m_lblVipLv"), std::to_string(c.vip));
        EXPECT_EQ(labelText("m_lblNextLvCost"), c.cost) << int(c.vip) << " " << c.recharged;
        EXPECT_FLOAT_EQ(vip->getBarTarget(), kFullBar * c.fraction);
        // The bar starts at 0 and eases to its target within about twenty frames.
        EXPECT_LT(vip->getBarWidth(), kFullBar * c.fraction + 0.01f);
        stepFrames(40);
        EXPECT_FLOAT_EQ(vip->getBarWidth(), kFullBar * c.fraction);
        // The bar is drawn by cropping its texture to the width, so the sprite's rectangle has to
        // follow the number.
        EXPECT_FLOAT_EQ(findByName<engine::Sprite>("m_spExp")->getTextureRect().size.width, kFullBar * c.fraction);
        EXPECT_TRUE(shownNode("m_spExp"));
    }
}

TEST_F(VipSceneTest, TheBarGrowsOverFramesAndSnapsAtTheEnd) {
    setAccount(2, 750);  // three quarters of VIP 3's 1000
    VipScene* vip = runVip();
    ASSERT_NE(vip, nullptr);
    const float target = kFullBar * 0.75f;
    std::vector<float> widths;
    for (int i = 0; i < 30; ++i) {
        stepFrames();
        widths.push_back(vip->getBarWidth());
    }
    // The first frame already moves the bar, and after six it is still short of 174. It may not
    // shrink on the way, and the last width must equal the target, not just come near it.
    EXPECT_GT(widths[0], 0.f);
    EXPECT_LT(widths[5], target);
    for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]);
    EXPECT_FLOAT_EQ(widths.back(), target);
}

TEST_F(VipSceneTest, PagesShowTheNextLevelsPrivilegesAndFourAndFiveBothShowVipFive) {
    setAccount(0, 0);
    VipScene* vip = runVip();
    ASSERT_NE(vip, nullptr);
    // A page shows the level after the viewed one, so level 0 shows VIP1 and level 3 shows VIP4.
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP1特权：　");
    EXPECT_THAT(shownLines(), ElementsAre("每日可购买体力2次", "每日可摇钱6次"));
    EXPECT_EQ(shownStars(), 2);
    EXPECT_FALSE(item("m_btnPreviousLv")->isEnabled());
    EXPECT_TRUE(item("m_btnNextLv")->isEnabled());
    // RedMark 1 is red, else the plain colour.
    EXPECT_EQ(findByName("m_lblDesc[0]")->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(findByName("m_lblDesc[1]")->getColor(), engine::Color3B(95, 204, 198));

    page("m_btnNextLv", 3);
    EXPECT_EQ(vip->getViewedLevel(), 3);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP4特权：　");
    EXPECT_TRUE(item("m_btnPreviousLv")->isEnabled());
    page("m_btnNextLv");
    EXPECT_EQ(vip->getViewedLevel(), 4);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP5特权：　");
    EXPECT_THAT(shownLines(), ElementsAre("每日可购买体力4次", "每日可摇钱10次", "开启高级训练", "训练时间延长至24小时"));
    // Level 4 is the last page that can be reached by paging on, as its next level, VIP5, is the
    // highest.
    EXPECT_FALSE(item("m_btnNextLv")->isEnabled());
    page("m_btnPreviousLv", 4);
    EXPECT_EQ(vip->getViewedLevel(), 0);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP1特权：　");
    EXPECT_FALSE(item("m_btnPreviousLv")->isEnabled());
}

TEST_F(VipSceneTest, AtVipFiveThePreviousPageIsThree) {
    setAccount(5, 6000);
    VipScene* vip = runVip();
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->getViewedLevel(), 5);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP5特权：　");
    EXPECT_EQ(shownStars(), 4);
    EXPECT_FALSE(item("m_btnNextLv")->isEnabled());
    // Viewed levels 5 and 4 both show VIP5, so going back by one would seem to do nothing. The
    // button skips to 3, which shows VIP4.
    page("m_btnPreviousLv");
    EXPECT_EQ(vip->getViewedLevel(), 3);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP4特权：　");
    EXPECT_THAT(shownLines(), ElementsAre("每日可购买体力4次", "每日可摇钱9次", "开启高级训练"));
}

TEST_F(VipSceneTest, ARowOfMoreThanEightLinesShowsItsFirstEight) {
    std::string text, marks;
    std::vector<std::string> lines;
    // Nine lines joined by "$", with marks running 1, 0, 1 and so on. The eighth mark is 0, which
    // is why the last visible line is expected in the plain colour.
    for (int i = 1; i <= 9; ++i) {
        lines.push_back("特权" + std::to_string(i));
        text += (i > 1 ? "$" : "") + lines.back();
        marks += (i > 1 ? "$" : "") + std::string(i % 2 ? "1" : "0");
    }
    // The long row is given to level 1 because an account at level 0 views the privileges of the
    // next level.
    useTable("vip.txt",
             "No.\tVIPLv\tPayGoldReq\tText\tRedMark\r\n1\t0\t0\t无\t0\r\n2\t1\t100\t" + text + "\t" + marks + "\r\n");
    setAccount(0, 0);
    ASSERT_NE(runVip(), nullptr);
    lines.pop_back();
    EXPECT_THAT(shownLines(), ElementsAreArray(lines));
    EXPECT_EQ(shownStars(), 8);
    EXPECT_EQ(findByName("m_lblDesc[7]")->getColor(), engine::Color3B(95, 204, 198));
}

TEST_F(VipSceneTest, AnAccountPushRestartsTheBarAndGoesBackToTheAccountsPage) {
    setAccount(1, 300);
    VipScene* vip = runVip();
    ASSERT_NE(vip, nullptr);
    // Moves the view from level 1 to 3, so that the return to 1 after the push can be seen.
    page("m_btnNextLv", 2);
    stepFrames(40);
    // 300 of the 500 needed for VIP 2.
    EXPECT_FLOAT_EQ(vip->getBarWidth(), kFullBar * 0.6f);
    // A gold balance changed, not the level (the application applies it first).
    GlobalData::sharedData()->updateAccountInfo(UPDATE_ACCOUNT_BOUGHT_GOLD, 999);
    serverSends(*m_game, game(21, 86).u8(UPDATE_ACCOUNT_BOUGHT_GOLD).u32(999));
    EXPECT_EQ(vip->getViewedLevel(), 1);
    EXPECT_EQ(labelText("m_lblPrivilege"), "VIP2特权：　");
    // The target has not changed, so a smaller width shows that the bar was started again.
    EXPECT_LT(vip->getBarWidth(), kFullBar * 0.6f);
    stepFrames(40);
    EXPECT_FLOAT_EQ(vip->getBarWidth(), kFullBar * 0.6f);
    // Size counts the 10-byte header, the kind byte and the 32-bit value.
    EXPECT_TRUE(loggedContaining("Recivied Message: Catagory 21, Protocol 86, Size 15"));
}

TEST_F(VipSceneTest, TheOffersListRunsFromTheDearestPackDownAndThenTheLargeOnes) {
    ASSERT_NE(runVip(), nullptr);
    openOffers();
    EXPECT_TRUE(shownNode("m_lyrReplenish"));
    EXPECT_FALSE(shownNode("m_lyrVipRight"));
    VipScene* vip = screen<VipScene>();
    engine::ScrollView* view = vip->getOffersView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), engine::Size(429, 139));
    EXPECT_EQ(view->getPosition(), engine::Point(25, 30));
    // Nine rows of 45 and eight gaps of 2 make 421.
    const float height = 45.f * 9 + 2.f * 8;
    EXPECT_EQ(view->getContentSize(), engine::Size(429, height));
    // Positions count upwards from the bottom, so 139 - 421 = -282 brings the top of the list to
    // the top of the view.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 139 - height));
    ASSERT_EQ(vip->getOfferMenus().size(), 9u);
    ASSERT_EQ(view->getTouchableChildren().size(), 9u);

    // Top first: each button's row from the top, in the fixed order.
    const std::uint32_t order[] = {10006, 10005, 10004, 10003, 10002, 10001, 10007, 10008, 10009};
    for (int i = 0; i < 9; ++i) {
        engine::MenuItem* button = offerButton(order[i]);
        ASSERT_NE(button, nullptr) << order[i];
        engine::Node* menu = button->getParent();
        EXPECT_EQ(menu->getZOrder(), 99);
        EXPECT_EQ(menu->getTag(), -1);
        // The row's centre: the first offer sits at 360 + 22.5 + 16 = 398.5, half a row below the
        // top at 421, and the last at 22.5.
        EXPECT_FLOAT_EQ(menu->getPosition().y, 45.f * (8 - i) + 22.5f + 2.f * (8 - i)) << order[i];
        EXPECT_FLOAT_EQ(menu->getPosition().x, 429.f - 0.7f * 80.f);
    }
    // A pack with coupons shows three lines; one without, its name in the middle.
    ASSERT_NE(findByText("3280仙石"), nullptr);
    EXPECT_EQ(findByText("3280仙石")->getPosition(), engine::Point(10, 0.7f * 45));
    EXPECT_NE(findByText("赠送150礼券"), nullptr);
    EXPECT_NE(findByText("328元　"), nullptr);
    EXPECT_EQ(findByText("10仙石")->getPosition(), engine::Point(10, 22.5f));

    // Opening the panel again builds the list anew.
    const engine::RefPtr<engine::ScrollView> old(view);
    ASSERT_TRUE(tap(item("m_btnBack")));
    EXPECT_TRUE(shownNode("m_lyrVipRight"));
    openOffers();
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_NE(vip->getOffersView(), old.get());
    EXPECT_EQ(vip->getOfferMenus().size(), 9u);
}

TEST_F(VipSceneTest, CloseAndTheBackKeyPopTheScreen) {
    // The town is run first so that there is a screen underneath to return to.
    runTown();
    SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("VipScene"));
    ASSERT_TRUE(tap(item("m_btnClose")));
    ASSERT_TRUE(awaitScreen("MainScene"));
    SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("VipScene"));
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(VipSceneTest, WhileTheSmsPanelShowsOnlyItsButtonsAndTheBackKeyWork) {
    runTown();
    SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("VipScene"));
    VipScene* vip = screen<VipScene>();
    // The panel is shown by hand, without an order, to test the panel's own effect on the buttons.
    findByName("m_lyrMessageLayer")->setVisible(true);
    const int level = vip->getViewedLevel();
    // The handler is called directly, since a tap might be stopped by a disabled menu before
    // reaching it. The handler itself has to ignore these buttons.
    for (const char* button : {"m_btnNextLv", "m_btnReplenish", "m_btnClose"})
        vip->pressedButton(findByName(button));
    // Gives a wrongly started page, panel or screen change time to show before the checks.
    stepFrames(30);
    EXPECT_EQ(vip->getViewedLevel(), level);
    EXPECT_FALSE(shownNode("m_lyrReplenish"));
    EXPECT_EQ(runningScreen(), "VipScene");
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
