// The bag against the development server: the launched application (its
// dispatcher applies the pushes), a player of the shipped world who opens
// the bag from the town, and a relay in front of the gateway that records
// every byte the client sends.
#include "scenes/Items/ItemsFixture.h"
#include "scenes/PlayerEndToEnd.h"

using ::testing::ElementsAre;

namespace {

class ItemsEndToEndTest : public PlayerEndToEndTest {
protected:
    // The shipped world's new character in its bag: 新手礼包 at 100, 青铜剑
    // at 101, 初级幸运石 at 102, 经验丹 at 103; 20000 silver, 100 gift and
    // 50 bought gold, 30 lattices.
    void openBag() {
        m_recordSends = true;
        start();
        enterTown();
        tap(findByName("m_commodityBtn"));
        ASSERT_TRUE(awaitScreen("CommodityScene"));
        stepSeconds(0.5);
    }
    // The bag's requests the client has sent on the gateway so far.
    std::vector<Bytes> bagRequests() {
        std::vector<Bytes> out;
        for (const Bytes& body : gatewaySent())
            if (body.size() >= 2 && body[0] == 21 && body[1] >= 9 && body[1] <= 11) out.push_back(body);
        return out;
    }
    engine::MenuItem* itemButton(std::uint16_t position) const {
        CommodityScene* bag = screen<CommodityScene>();
        if (!bag) return nullptr;
        for (const engine::RefPtr<engine::MenuItem>& button : bag->getItemButtons())
            if (button->getTag() == position) return button.get();
        return nullptr;
    }
    // Opens the item's pop-up and presses one of its buttons.
    void press(std::uint16_t position, const char* popUpButton) {
        ASSERT_NE(itemButton(position), nullptr) << position;
        tap(itemButton(position));
        stepFrames(2);
        std::vector<CommodityInfoScene*> open = shown<CommodityInfoScene>();
        ASSERT_EQ(open.size(), 1u);
        tap(findByName(popUpButton, open.front()));
        stepFrames(1);
    }
    int locks() const {
        int n = 0;
        for (const engine::RefPtr<engine::Layer>& child : screen<CommodityScene>()->getGrid()->getTouchableChildren())
            if (child->getTag() == CommodityScene::kLockTag) ++n;
        return n;
    }
};

TEST_F(ItemsEndToEndTest, TheGiftBoxGivesItsSilverAndPillsWhichFloatOneAndAHalfSecondsApart) {
    openBag();
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblCoin")->getString(), "20000");
    press(100, "m_btnUse");
    ASSERT_TRUE(stepUntil([&] { return !findAll<RewardItemTips>().empty(); }));
    EXPECT_EQ(bagRequests(), std::vector<Bytes>{Body(21, 10).zeros(8).u16(100).bytes()});
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblCoin")->getString(), "25000");
    EXPECT_EQ(findAll<RewardItemTips>().front()->getAmount(), 5000u);
    engine::Node* pills = findByText("获得2个经验丹");
    ASSERT_NE(pills, nullptr);
    EXPECT_EQ(pills->getOpacity(), 0);
    stepSeconds(2.1);
    EXPECT_GT(pills->getOpacity(), 0);
    // The box is gone and the two pills sit beside the one there was.
    EXPECT_EQ(itemButton(100), nullptr);
    EXPECT_NE(itemButton(104), nullptr);
    EXPECT_NE(itemButton(105), nullptr);
    EXPECT_FALSE(loadingShown());
}

TEST_F(ItemsEndToEndTest, TheLuckyStoneSellsForItsHundredSilver) {
    openBag();
    press(102, "m_btnSale");
    ASSERT_TRUE(stepUntil([&] { return findByName<engine::LabelTTF>("m_lblCoin")->getString() == "20100"; }));
    EXPECT_EQ(bagRequests(), std::vector<Bytes>{Body(21, 9).zeros(8).u16(102).bytes()});
    EXPECT_EQ(bagRequests().front().size(), 12u);
    ASSERT_TRUE(stepUntil([&] { return !findAll<RewardItemTips>().empty(); }));
    EXPECT_EQ(findAll<RewardItemTips>().front()->getAmount(), 100u);
    EXPECT_EQ(itemButton(102), nullptr);
}

TEST_F(ItemsEndToEndTest, ALatticeForTwoGoldMovesTheLocksOneOn) {
    openBag();
    EXPECT_EQ(locks(), 66);
    CommodityScene* bag = screen<CommodityScene>();
    drag(bag->getGrid(), engine::Point(-250, 0));
    stepSeconds(0.5);
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblPages")->getString(), "2 / 4");
    for (const engine::RefPtr<engine::Layer>& child : bag->getGrid()->getTouchableChildren())
        if (child->getTag() == CommodityScene::kLockTag) {
            tap(child->getChildAt(0));
            break;
        }
    ASSERT_THAT(dialogMessages(), ElementsAre("是否消耗2个仙石开启一个背包格子？"));
    tap(findByText("是"));
    ASSERT_TRUE(stepUntil([&] { return toast() == "开启背包格子成功!"; }));
    EXPECT_EQ(bagRequests(), std::vector<Bytes>{Body(21, 11).zeros(8).bytes()});
    EXPECT_EQ(bagRequests().front().size(), 10u);
    EXPECT_EQ(locks(), 65);
    EXPECT_EQ(GlobalData::sharedData()->getBackpackNum(), 31u);
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblGold")->getString(), "98");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblPages")->getString(), "2 / 4");
}

}  // namespace
