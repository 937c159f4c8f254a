// The purchase pop-ups: what they show of the good, their checks of bag and
// currency for each shop, the recharge question and their host.
#include "engine/ui/Sprite.h"
#include "scenes/Shops/ShopsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BuyPopUpTest : public ShopsTest {
protected:
    // The search starts at the open pop-up, so a node of the same name in the shop behind it can't
    // be picked up. When the pop-up, the node or its text is missing, the result is a marker such
    // as "<no m_lblName>", which makes the comparison fail with a readable value instead of a
    // crash.
    std::string popUpText(const std::string& member) const {
        engine::Node* node = popUp() ? findByName(member, popUp()) : nullptr;
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : "<no " + member + ">";
    }
};

TEST_F(BuyPopUpTest, TheGoodsPopUpShowsItsNameLevelAndDescriptionAndNoCount) {
    openShop("ShopScene");
    tap(cell(11400101));  // 灵草, quality 3, level 1
    BuyPopUpLayer* open = popUp();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(popUpText("m_lblName"), "灵草");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblName", open)->getColor(), engine::Color3B(199, 61, 51));
    EXPECT_EQ(popUpText("m_lblLevel"), "1");
    EXPECT_EQ(popUpText("m_lblExplain"), GlobalData::sharedData()->getItemInfo(11400101).Overview);
    EXPECT_EQ(popUpText("m_lblBuyNum"), "1") << "the layout's text";
    // A good is bought one at a time here, so both count buttons must be hidden and also disabled.
    // The count label itself still holds its 1.
    for (const char* member : {"m_btnSub", "m_btnAdd"}) {
        engine::MenuItem* button = popUpItem(member);
        ASSERT_NE(button, nullptr) << member;
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(button->isEnabled());
    }
    // The icon is a child added to the holder, not the holder's own picture. The count is asserted
    // first because getChildAt(0) is dereferenced right after, and it also shows that no second
    // icon was stacked on the first.
    engine::Node* holder = findByName("m_spIcon", open);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_THAT(dynamic_cast<engine::Sprite*>(holder->getChildAt(0))->getTexture()->getPath(),
                ::testing::EndsWith("ItemIcon/mat_101.png"));
}

// The pop-up runs on its own, with no shop under it and without a call of setEquipInfo, so these
// checks see only the state its creation leaves: no icon, an empty name and all four tier layers
// hidden.
TEST_F(BuyPopUpTest, BeforeTheGoodComesThePopUpShowsNothingOfIt) {
    engine::Scene* node = BuyEquipScene::scene();
    auto* equip = dynamic_cast<BuyEquipScene*>(node->getChildAt(0));
    ASSERT_NE(equip, nullptr);
    runScene(node);
    EXPECT_EQ(findByName("m_spIcon")->getChildrenCount(), 0u);
    EXPECT_EQ(labelText("m_lblName"), "");
    for (int tier = 1; tier <= 4; ++tier)
        EXPECT_FALSE(findByName("m_lyrStrong" + std::to_string(tier))->isVisible()) << tier;
}

TEST_F(BuyPopUpTest, EquipmentShowsItsStatAndTheTiersItHasWithTheStarsItReached) {
    openShop("ShopScene");
    tap(cell(10010004));  // 青铜剑: attack 35, tiers at 3, 6, 9, 12 (SP, 防御, 速度, HP)
    auto* equip = dynamic_cast<BuyEquipScene*>(popUp());
    ASSERT_NE(equip, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(popUpText("m_lblName"), "青铜剑");
    EXPECT_EQ(popUpText("m_lblLevel"), "") << "level 0";
    EXPECT_EQ(popUpText("m_lblRequestLv"), "1");
    EXPECT_EQ(popUpText("m_lblEffect"), "攻击+35");
    const char* levels[] = {"3", "6", "9", "12"};
    const char* stats[] = {"SP", "防御", "速度", "HP"};
    const char* bonuses[] = {"+4", "+6", "+7", "+9"};
    // The arrays count from 0 and the member names from 1. With t = 1 the members are
    // m_lblStrong2Up, m_lblStrong2Prp and m_lblStrong2PrpUp, and they must show "6", "防御" and
    // "+6".
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t + 1);
        const std::string digit = std::to_string(t + 1);
        EXPECT_TRUE(findByName("m_lyrStrong" + digit, equip)->isVisible());
        EXPECT_EQ(popUpText("m_lblStrong" + digit + "Up"), levels[t]);
        EXPECT_EQ(popUpText("m_lblStrong" + digit + "Prp"), stats[t]);
        EXPECT_EQ(popUpText("m_lblStrong" + digit + "PrpUp"), bonuses[t]);
        EXPECT_EQ(findByName("m_spStar" + digit, equip)->getChildrenCount(), 0u) << "no star lit at level 0";
        EXPECT_EQ(popUpText("m_lblStrong" + digit), "强化到") << "never written";
    }
}

TEST_F(BuyPopUpTest, ATierNotNeededStaysHiddenAnUnknownStatKeepsItsLabelAndReachedTiersLightTheirStar) {
    // Built without a shop, because the detail has to be altered by hand before setEquipInfo
    // receives it.
    engine::Scene* node = BuyEquipScene::scene();
    auto* equip = dynamic_cast<BuyEquipScene*>(node->getChildAt(0));
    runScene(node);
    SItemInfoToClient owned{};
    owned.itemType = 10010004;
    // Level 6 against tiers at 3, 6, 9 and 12 puts the item exactly on the second tier, so the
    // star check below also proves that a level equal to the tier's counts as reached.
    owned.strengthenLevel = 6;
    GLOBAL_ITEM_DETAIL_INFO detail = GlobalData::sharedData()->getItemDetailInfo(owned);
    detail.bonus[2].level = 0;  // tier 3 needs nothing: no tier
    detail.bonus[3].kind = 7;   // a kind outside the five
    // A known text is planted before setEquipInfo runs. Finding it unchanged afterwards proves
    // that an unknown kind writes nothing to the label, while the tier's layer still becomes
    // visible.
    findByName<engine::LabelTTF>("m_lblStrong4Prp")->setString("layout");
    equip->setEquipInfo(detail, CONSUMPTION_TYPE_COIN);
    EXPECT_EQ(labelText("m_lblLevel"), "+6");
    EXPECT_TRUE(findByName("m_lyrStrong1")->isVisible());
    EXPECT_TRUE(findByName("m_lyrStrong2")->isVisible());
    EXPECT_FALSE(findByName("m_lyrStrong3")->isVisible());
    EXPECT_TRUE(findByName("m_lyrStrong4")->isVisible());
    EXPECT_EQ(labelText("m_lblStrong4Prp"), "layout");
    // Tiers 1 and 2 need 3 and 6, both within level 6. Each star node gets one lit sprite as its
    // child, anchored at its lower left corner so that it starts at the holder's origin.
    for (int tier : {1, 2}) {
        engine::Node* star = findByName("m_spStar" + std::to_string(tier));
        ASSERT_EQ(star->getChildrenCount(), 1u) << tier;
        auto* lit = dynamic_cast<engine::Sprite*>(star->getChildAt(0));
        EXPECT_EQ(lit->getDisplayFrameName(), "BES_Light_Star.png");
        EXPECT_EQ(lit->getAnchorPoint(), engine::Point(0, 0));
    }
    EXPECT_EQ(findByName("m_spStar4")->getChildrenCount(), 0u) << "level 12 is not reached";
}

// Each currency is tried at exactly the price and at one below it. Coupons and stones are added
// together: 20 + 30 = 50 buys the mall's good, 20 + 29 = 49 does not. The discounted good costs
// 24, which coupons alone can pay. In the row with a full bag and no silver both checks would
// fail, and the bag's message alone proves which one runs first.
TEST_F(BuyPopUpTest, BuyChecksTheBagFirstThenTheShopsCurrency) {
    struct Case {
        const char* what;
        const char* shop;
        std::uint32_t good;
        std::uint32_t silver, gift, bought, prestige;
        bool bagFull;
        const char* dialog;  // nullptr: bought
        Bytes request;
    } cases[] = {
        {"silver equal", "ShopScene", 11400101, 300, 0, 0, 0, false, nullptr, buyRequest(0, 101, 2)},
        {"silver short", "ShopScene", 11400101, 299, 0, 0, 0, false, "银两不够！", {}},
        {"stones equal", "MallScene", 12300001, 0, 20, 30, 0, false, nullptr, buyRequest(1, 10001, 0)},
        {"stones short", "MallScene", 12300001, 0, 20, 29, 0, false, "您的仙石不足,是否充值？ ", {}},
        {"discounted equal", "DiscountMallScene", 12600001, 0, 24, 0, 0, false, nullptr, buyRequest(2, 50001, 2)},
        {"discounted short", "DiscountMallScene", 12600001, 0, 0, 23, 0, false, "您的仙石不足,是否充值？ ", {}},
        {"prestige equal", "GlamourShopScene", 10024004, 0, 0, 0, 350, false, nullptr, buyRequest(3, 10001, 1)},
        {"prestige short", "GlamourShopScene", 10024004, 0, 0, 0, 349, false, "您的声望值不足! ", {}},
        {"bag full and silver short", "ShopScene", 11400101, 0, 0, 0, 0, true, "背包格子不够，请清理背包！", {}},
        {"bag full, stones enough", "MallScene", 12300001, 0, 100, 100, 0, true, "背包格子不够，请清理背包！", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bag, the balances and the avatar live in shared data that outlasts a row, so each
        // row sets all of them again before its shop opens.
        emptyBag();
        if (c.bagFull) fillBag();
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.silver = c.silver;
            a.charmPoints = c.prestige;
        });
        setGold(c.gift, c.bought);
        GlobalData::sharedData()->setDiscountMallOpened(true);
        openShop(c.shop);
        tap(cell(c.good));
        ASSERT_NE(popUp(), nullptr);
        tap(popUpItem("m_btnBuy"));
        // A purchase that passes the checks sends its request and closes the pop-up at once; the
        // loop body sends no server answer before looking. The remaining checks are for refusals,
        // hence the continue.
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(c.request));
            EXPECT_EQ(popUp(), nullptr);
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        EXPECT_THAT(newBodies(), IsEmpty());
        EXPECT_NE(popUp(), nullptr) << "the pop-up stays open";
        // The shop gets its touches back only when the pop-up closes, so a refusal that leaves the
        // pop-up open must leave them withheld.
        EXPECT_FALSE(shop()->isTouchGiven());
        coreframework::CFDialog* dialog = dialogs()[0];
        EXPECT_EQ(dialog->getParent(), popUp()) << "shown over the pop-up";
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
        // Copied into a std::string so that == compares the text; on two const char pointers it
        // would compare addresses.
        const std::string message = c.dialog;
        if (message == "您的仙石不足,是否充值？ ") {
            EXPECT_EQ(dialog->getTag(), 701);
            ASSERT_EQ(dialog->getNumberOfButtons(), 2);
            EXPECT_EQ(dialog->buttonTitle(0), "否 ");
            EXPECT_EQ(dialog->buttonTitle(1), "是 ");
        } else {
            // A plain refusal has one button and no delegate, so pressing it can trigger nothing
            // further. Its title differs by message: the prestige refusal has its own text with a
            // trailing space.
            ASSERT_EQ(dialog->getNumberOfButtons(), 1);
            EXPECT_EQ(dialog->buttonTitle(0), message == "您的声望值不足! " ? "确定 " : "OK");
            EXPECT_EQ(dialog->getDelegate(), nullptr);
        }
        // Button 0 is the single button of a refusal or the "否 " of the recharge question. Either
        // way the pop-up must still be there once the dialog has had time to go.
        tap(dialog->getButton(0));
        stepSeconds(0.2);
        EXPECT_NE(popUp(), nullptr);
    }
}

TEST_F(BuyPopUpTest, YesToTheRechargeQuestionOpensTheVipScreenOverAnOpenPopUp) {
    // With no coupons and no stones the purchase is certain to end in the recharge question.
    setGold(0, 0);
    openShop("MallScene");
    tap(cell(12300001));
    tap(popUpItem("m_btnBuy"));
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(0));  // "否 "
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "MallScene");
    EXPECT_NE(popUp(), nullptr);

    // Declining must leave the pop-up usable, so the same button has to raise the question a
    // second time.
    tap(popUpItem("m_btnBuy"));
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(1));  // "是 "
    ASSERT_TRUE(awaitScreen("VipScene"));
    // Popping the VIP screen must bring back the same mall with its pop-up, which works only if
    // the VIP screen was pushed over the mall and did not replace it.
    SceneManager::sharedManager()->popScene(true, nullptr);
    ASSERT_TRUE(awaitScreen("MallScene"));
    EXPECT_NE(popUp(), nullptr) << "back to the open pop-up";
    EXPECT_FALSE(shop()->isTouchGiven());
    EXPECT_THAT(newBodies(), IsEmpty());
    // Closing the pop-up is what returns the touches to the shop, after the recharge detour as
    // well.
    tap(popUpItem("m_btnClose"));
    EXPECT_TRUE(shop()->isTouchGiven());
}

TEST_F(BuyPopUpTest, APopUpOverSomethingThatIsNoShopDoesNothing) {
    engine::Scene* node = BuyCommodityScene::scene();
    auto* goods = dynamic_cast<BuyCommodityScene*>(node->getChildAt(0));
    // A plain layer takes the place a shop would have as the pop-up's parent, so host() has
    // nothing to find and returns null.
    engine::Layer* other = engine::Layer::create();
    other->addChild(node);
    runNode(other);
    SItemInfoToClient owned{};
    owned.itemType = 11400101;
    // The good is set all the same, because the log line checked at the end names its id.
    goods->setItemInfo(GlobalData::sharedData()->getItemDetailInfo(owned), CONSUMPTION_TYPE_COIN);
    EXPECT_EQ(goods->host(), nullptr);
    tap(findByName("m_btnBuy"));
    tap(findByName("m_btnClose"));
    pressBack();
    EXPECT_EQ(node->getParent(), other) << "nothing happens";
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_TRUE(loggedContaining("no shop to buy 11400101 from"));
}

}  // namespace
