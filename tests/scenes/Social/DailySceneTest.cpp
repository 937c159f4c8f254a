// The seven-day sign-in against a scripted peer: the ladder from the two
// sign-in bytes, the claim and its answers.
#include "scenes/Social/WelfareFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives DailyScene through the avatar record and the game connection, then reads back its labels,
// icons, dialogs and toasts. The sign-in day travels as 100 plus the day number, so 103 is day 3,
// and a separate flag tells whether that day is already taken. Both have to be set before the
// screen runs, which is why runLadder changes the avatar first. A claim goes out as 21/66 and
// stays outstanding until a complete 21/67 arrives whose second byte is 0; the first byte is the
// result, 0 for success and 1 for failure.
class DailySceneTest : public WelfareTest {
protected:
    // Assigns the whole flags value, so any other avatar flag a test set earlier is lost here.
    DailyScene* runLadder(std::uint8_t day, bool taken) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.signInReward = day;
            a.flags = taken ? kAvatarFlagSignInTaken : 0;
        });
        runScreen("DailyScene");
        return screen<DailyScene>();
    }
    // Null unless the day's holder has exactly one child and that child is an ItemIcon. A doubled
    // icon therefore counts as a failure too. grey() dereferences the result without a check.
    static ItemIcon* icon(DailyScene* ladder, int day) {
        engine::Node* holder = ladder->getRewardHolder(day);
        return holder && holder->getChildrenCount() == 1 ? dynamic_cast<ItemIcon*>(holder->getChildAt(0)) : nullptr;
    }
    static bool grey(ItemIcon* i) { return i->getColor() == engine::Color3B(100, 100, 100); }
    static std::vector<std::string> states(DailyScene* ladder) {
        std::vector<std::string> out;
        for (int day = 1; day <= DailyScene::kDays; ++day) out.push_back(ladder->getStateLabel(day)->getString());
        return out;
    }
};

TEST_F(DailySceneTest, TheThirdDayNotTakenIsTheOnlyOneInColour) {
    DailyScene* ladder = runLadder(103, false);
    ASSERT_NE(ladder, nullptr);
    EXPECT_THAT(states(ladder), ElementsAre("已领取 ", "已领取 ", "3天 ", "4天 ", "5天 ", "6天 ", "7天 "));
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        ItemIcon* i = icon(ladder, day);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->getItemID(), GlobalData::sharedData()->getSignAwardInfo(100 + day).RewardType);
        EXPECT_EQ(grey(i), day != 3);
    }
    EXPECT_EQ(labelText("m_lblDays"), "3天 ");
    EXPECT_TRUE(item("m_btnGetReward")->isEnabled());
}

TEST_F(DailySceneTest, TheDayTakenGreysEveryIconAndCountsTheDaysBefore) {
    DailyScene* ladder = runLadder(103, true);
    for (int day = 1; day <= 7; ++day) EXPECT_TRUE(grey(icon(ladder, day))) << day;
    EXPECT_EQ(labelText("m_lblDays"), "2天 ");
    EXPECT_FALSE(item("m_btnGetReward")->isEnabled());

    // The lower end of the count: day 1 taken has no day before it, so the label reads 0.
    runLadder(101, true);
    EXPECT_EQ(labelText("m_lblDays"), "0天 ");
}

TEST_F(DailySceneTest, ASilverDayNeedsNoRoomAndItsClaimFloatsTheSilver) {
    connectGame();
    // Day 1 is 5000 silver; the bag is full.
    GlobalData* data = GlobalData::sharedData();
    // One item for each place, at positions 100, 101 and so on, leaves no room.
    for (std::uint32_t i = 0; i < data->getBackpackNum(); ++i) {
        SItemInfoToClient bagItem{};
        bagItem.itemType = 11400101;
        bagItem.position = static_cast<std::uint16_t>(100 + i);
        data->addItemInfo(bagItem);
    }
    DailyScene* ladder = runLadder(101, false);
    tap(item("m_btnGetReward"));
    EXPECT_THAT(newBodies(1), ElementsAre(request(21, 66, {0})));
    EXPECT_TRUE(ladder->isClaimOutstanding());
    // The welfare panel's or the town's answer is not the ladder's.
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_TRUE(ladder->isClaimOutstanding());
    EXPECT_THAT(rewardTips(), IsEmpty());
    // Short: dropped.
    serverSends(*m_game, game(21, 67).u8(0));
    EXPECT_TRUE(ladder->isClaimOutstanding());

    // The taken flag is pushed before the answer, and the button and count come from that record.
    // The day stays at 101, so the rebuilt count is 0.
    changeAvatar([](SAvatarInfoToClient& a) { a.flags = kAvatarFlagSignInTaken; });
    serverSends(*m_game, game(21, 67).u8(0).u8(0));
    EXPECT_FALSE(ladder->isClaimOutstanding());
    EXPECT_THAT(rewardTips(), ElementsAre("99000000 5000"));
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(item("m_btnGetReward")->isEnabled()) << "the ladder is rebuilt from the pushes";
    EXPECT_EQ(labelText("m_lblDays"), "0天 ");
}

TEST_F(DailySceneTest, AnItemDayWantsABagPlaceAndItsClaimEndsInAToast) {
    connectGame();
    // Day 6 is one lucky stone.
    DailyScene* ladder = runLadder(106, false);
    GlobalData* data = GlobalData::sharedData();
    // The bag is filled after the ladder is already up, so the refusal shows that room is checked
    // at the tap.
    for (std::uint32_t i = 0; i < data->getBackpackNum(); ++i) {
        SItemInfoToClient bagItem{};
        bagItem.itemType = 11400101;
        bagItem.position = static_cast<std::uint16_t>(100 + i);
        data->addItemInfo(bagItem);
    }
    tap(item("m_btnGetReward"));
    EXPECT_THAT(dialogMessages(), ElementsAre("背包格子不够，请清理背包！"));
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_FALSE(ladder->isClaimOutstanding());
    dialogs().front()->dismiss(0, false);
    stepFrames(1);

    // Frees position 100, the first one filled; a single free place is enough for the claim to go
    // out.
    data->deleteItemInfo(100);
    tap(item("m_btnGetReward"));
    newBodies(1);
    serverSends(*m_game, game(21, 67).u8(0).u8(0));
    // The expected name is read from the item table, so the toast check follows the table's data.
    const GLOBAL_ITEM_INFO stone = data->getItemInfo(data->getSignAwardInfo(106).RewardType);
    EXPECT_EQ(toast(), std::string("领取签到奖励成功! \n获得") + stone.Name + "1个　");

    // The loading dialog goes after its fade.
    stepSeconds(1);
    // A second claim is possible because no push set the taken flag after the first answer, and
    // the freed place is still empty.
    tap(item("m_btnGetReward"));
    newBodies(1);
    serverSends(*m_game, game(21, 67).u8(1).u8(0));
    EXPECT_EQ(toast(), "领取签到奖励失败!");
}

TEST_F(DailySceneTest, TheButtonsLeadToTheWelfarePanelAndTheTown) {
    runLadder(101, false);
    tap(item("m_btnOnline"));
    EXPECT_TRUE(awaitScreen("OnlineScene"));
    // The first button has left the ladder, so it is opened again for the second.
    runLadder(101, false);
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
