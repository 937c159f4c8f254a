// The shops against the development server: the purchase request as it
// leaves the client, the server's pushes applied by the dispatcher before the
// shop hears the answer, and what the shop shows then.
#include "scenes/PlayerEndToEnd.h"
#include "scenes/Shops/ShopsFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class ShopsEndToEndTest : public PlayerEndToEndTest {
protected:
    static std::string shopsWorld() { return std::string(FC_RESOURCES_DIR) + "/../tools/demo/shops-world.plist"; }

    // The town's shop button, then a tab of the stones mall.
    void openShop(const char* tab, const char* screen) {
        tap(item("m_shopBtn"));
        ASSERT_TRUE(awaitScreen("MallScene"));
        if (!tab) return;
        tap(item(tab));
        ASSERT_TRUE(awaitScreen(screen));
    }
    SVCommodityCell* cell(std::uint32_t itemType) const {
        for (SVCommodityCell* c : findAll<SVCommodityCell>())
            if (static_cast<std::uint32_t>(c->getTag()) == itemType) return c;
        return nullptr;
    }
    // Taps the good, then buy on its pop-up, and waits for the answer's toast.
    void buy(std::uint32_t itemType) {
        ASSERT_NE(cell(itemType), nullptr) << itemType;
        tap(cell(itemType));
        engine::MenuItem* buyButton = nullptr;
        for (BuyPopUpLayer* popUp : findAll<BuyPopUpLayer>())
            if (popUp->isRunning()) buyButton = findByName<engine::MenuItem>("m_btnBuy", popUp);
        ASSERT_NE(buyButton, nullptr);
        tap(buyButton);
        ASSERT_TRUE(stepUntil([&] { return !toast().empty(); }));
    }
    static Bytes buyRequest(std::uint8_t shop, std::uint16_t row, std::uint16_t index) {
        return Body(21, 8).zeros(8).u8(shop).u16(row).u16(index).u16(1);
    }
    static std::vector<std::uint16_t> bagPositionsOf(std::uint32_t itemType) {
        std::vector<std::uint16_t> positions;
        for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList())
            if (item.itemType == itemType) positions.push_back(item.position);
        return positions;
    }
};

TEST_F(ShopsEndToEndTest, ASilverPurchaseGoesOutByteForByteAndTheShopShowsItsOutcome) {
    m_recordSends = true;
    start();  // 20000 silver, four items in the bag at 100 to 103
    enterTown();
    openShop("m_btnCoinMall", "ShopScene");
    EXPECT_EQ(labelText("m_lblMoney"), "20000");
    buy(11400101);
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(labelText("m_lblMoney"), "19700");
    EXPECT_TRUE(serverSaidAlready("bought 1 of item 11400101 from row 101 for 300"));
    EXPECT_THAT(gatewaySent(), Contains(buyRequest(0, 101, 2)));
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 19700u);
    EXPECT_THAT(bagPositionsOf(11400101), ElementsAre(104));
    EXPECT_FALSE(loadingShown());
}

TEST_F(ShopsEndToEndTest, StonesArePaidFromGiftGoldFirst) {
    startWorld(shopsWorld());  // 20 gift and 100 bought stones
    enterTown();
    openShop(nullptr, nullptr);
    buy(12300001);  // 50 stones
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(labelText("m_lblGlod"), "0");
    EXPECT_EQ(labelText("m_lblPayGlod"), "70");
    EXPECT_THAT(bagPositionsOf(12300001), ElementsAre(104));
}

TEST_F(ShopsEndToEndTest, TheDiscountMallChargesThePriceItsCellShowsAndThePopUpChecked) {
    // Exactly the 24 stones a 30-stone good costs at 80 percent.
    startWorld(shopsWorld(), "<key>BoughtGold</key>\n\t\t<integer>100</integer>",
               "<key>BoughtGold</key>\n\t\t<integer>4</integer>");
    enterTown();
    openShop("m_btnDiscountMall", "DiscountMallScene");
    EXPECT_EQ(cell(12600001)->getPriceLabel()->getString(), "24仙石");
    buy(12600001);
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_TRUE(serverSaidAlready("bought 1 of item 12600001 from row 50001 for 24"));
    EXPECT_EQ(labelText("m_lblGlod"), "0");
    EXPECT_EQ(labelText("m_lblPayGlod"), "0");
}

TEST_F(ShopsEndToEndTest, AGlamourPurchasePaysTheRowsPriceAndTheBalanceFollows) {
    startWorld(shopsWorld());  // 1000 prestige
    enterTown();
    openShop("m_btnGlamourMall", "GlamourShopScene");
    EXPECT_EQ(labelText("m_lblGlamour"), "1000");
    buy(10024004);  // 350 in its row, 100 in the item table
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(labelText("m_lblGlamour"), "650");
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().charmPoints, 650u);
    EXPECT_THAT(bagPositionsOf(10024004), ElementsAre(104));
}

TEST_F(ShopsEndToEndTest, AGoodAboveTheVipLevelSendsNothing) {
    m_recordSends = true;
    startWorld(shopsWorld());
    enterTown();
    openShop(nullptr, nullptr);
    tap(cell(12140003));  // row 10003: VIP level 3
    EXPECT_THAT(dialogMessages(), ElementsAre("需要VIP等级3才能购买该物品!"));
    stepSeconds(0.5);
    for (const Bytes& body : gatewaySent()) EXPECT_FALSE(body.size() >= 2 && body[0] == 21 && body[1] == 8);
    EXPECT_FALSE(serverSaidAlready("BUY_ITEM"));
}

}  // namespace
