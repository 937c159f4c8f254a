// The activities screen against a scripted peer: which operations it lists
// and in what order, the chosen one's time, progress and claim button, the
// claim against the bag, and the answers it takes.
#include "Scenes/Social/ActivityScene.h"
#include "scenes/Social/EventsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Eleven tab-separated columns. A row handed to useTable with this header needs its values in the
// same order and number, as the row for operation 7 further down has them.
constexpr const char* kOperationHeader =
    "No.\tOperationID\tOperReq\tRewardtype\tForReward\tOperName\tTimetype\tRewardOverview\tOpenMoment\tEndMoment\t"
    "OperInterview";

// The tests write opening times and reward states straight into GlobalData and then have the
// screen build its list from them. A record added after the list is built stays unseen until an
// awaited answer rebuilds it.
class ActivitySceneTest : public EventsTest {
protected:
    // The record starts zeroed, so what is not set here is zero. The texts need not be valid
    // times: one test passes "not a time" on purpose.
    static void addTime(std::uint32_t id, const std::string& opening, const std::string& closing) {
        SSpecialTimeToClient time{};
        time.activityId = id;
        setRecordText(time.startTime, opening);
        setRecordText(time.endTime, closing);
        GlobalData::sharedData()->addOpenActivityInfo(time);
    }
    // State 1 is claimable and 2 is used up. State 0 without an opening time does not get an
    // ordinary operation listed.
    static void addState(std::uint32_t id, std::int32_t progress, std::uint8_t state) {
        GlobalData::sharedData()->addActivityInfo(SSpecialInfoToClient{id, progress, state});
    }
    // The opening times' answer: its records (the dispatcher's, already in
    // the store) and the last-packet byte.
    void openingTimes(std::uint8_t last) { serverSends(*m_game, game(30, 1).u8(0).u8(last)); }
    // Plays the whole opening: the screen asks with (30,0) under the loading dialog, and one final
    // packet answers it. Whatever is to be listed must be in the store before the call. A
    // connection that exists is kept, so a test may call this twice. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value; callers that use the pointer check
    // it for null themselves.
    ActivityScene* openScreen() {
        if (!m_game) connectGame();
        runScreen("ActivityScene");
        auto* s = screen<ActivityScene>();
        EXPECT_TRUE(awaitSent(request(30, 0)));
        EXPECT_TRUE(loadingShown());
        openingTimes(1);
        EXPECT_FALSE(loadingShown());
        stepSeconds(0.3);
        return s;
    }
    // The listed operations, top first.
    static std::vector<std::uint32_t> listed(ActivityScene* s) {
        std::vector<std::uint32_t> out;
        // A cell carries its operation's id as its tag, which is what ties a cell to its record.
        for (engine::Ref* cell : *s->getCells()) out.push_back(static_cast<engine::Node*>(cell)->getTag());
        std::reverse(out.begin(), out.end());  // built from the last up
        return out;
    }
    // Null when the id is not listed. The tests use the result without a check, so they ask only
    // for ids they have listed.
    static engine::MenuItem* cell(ActivityScene* s, std::uint32_t id) {
        for (engine::Ref* c : *s->getCells())
            if (static_cast<std::uint32_t>(static_cast<engine::Node*>(c)->getTag()) == id)
                return static_cast<engine::MenuItem*>(c);
        return nullptr;
    }
    // Leaves the given number of places in a bag that starts empty. Adding free to i, rather than
    // taking it from the bag's size, avoids an unsigned wrap when free is the larger; nothing is
    // added then. Positions count up from 100, so no two items share one, and a test can make room
    // by deleting position 100.
    static void fillBagBut(std::uint32_t free) {
        GlobalData* data = GlobalData::sharedData();
        for (std::uint32_t i = 0; i + free < data->getBackpackNum(); ++i) {
            SItemInfoToClient item{};
            item.itemType = 11400101;
            item.position = static_cast<std::uint16_t>(100 + i);
            data->addItemInfo(item);
        }
    }
};

// Three groups follow one another: 9001 as the limited one, then 4 and 2 with state 1, then 1,
// which has an opening time and no state. 4 stands before 2 because its state was added first, so
// ids do not decide the order. 3 drops out for its state, and 6 for having neither state 1 nor a
// time.
TEST_F(ActivitySceneTest, LimitedTimeFirstThenClaimableGiftsThenOpenOnesAndOtherStatesLeftOut) {
    addTime(1, "13:05:20:10:00:00", "13:05:27:10:00:00");     // no state: open
    addTime(3, "13:05:20:10:00:00", "13:05:27:10:00:00");     // state 2: used up, not listed
    addTime(9001, "13:05:20:10:30:00", "13:05:20:22:00:00");  // limited, whatever its state
    addState(3, 0, 2);
    // The same state that keeps 3 off the list. Here it only disables the claim button, and the
    // progress of 4 is what the label shows before the slash.
    addState(9001, 4, 2);
    addState(4, 0, 1);  // claimable ordinary gifts, by the state list
    addState(2, 0, 1);
    addState(6, 0, 0);  // an ordinary state without an opening time
    ActivityScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_THAT(listed(s), ElementsAre(9001, 4, 2, 1));
    EXPECT_EQ(s->getChosenOperation(), 9001u) << "the first is chosen";
    EXPECT_TRUE(cell(s, 9001)->isSelected());
    // The chosen cell is disabled while it is chosen, and choosing another one enables it again.
    EXPECT_FALSE(cell(s, 9001)->isEnabled());
    EXPECT_TRUE(cell(s, 4)->isEnabled());
    EXPECT_EQ(labelText("m_lblTitle"), "限时挑战");
    // Hours and minutes are printed without padding, so 22:00 reads 22时0分.
    EXPECT_EQ(labelText("m_lblTime"), "每天10时30分-22时0分");
    EXPECT_EQ(labelText("m_lblProgress"), "4／10");
    EXPECT_TRUE(findByName("m_lblProgress")->isVisible());
    EXPECT_TRUE(findByName("m_lblProgressTitle")->isVisible());
    EXPECT_FALSE(item("m_btnGetReward")->isEnabled()) << "its state is not 1";

    tap(cell(s, 4));
    EXPECT_EQ(s->getChosenOperation(), 4u);
    EXPECT_TRUE(cell(s, 4)->isSelected());
    EXPECT_FALSE(cell(s, 9001)->isSelected());
    EXPECT_TRUE(cell(s, 9001)->isEnabled());
    EXPECT_TRUE(item("m_btnGetReward")->isEnabled());
    EXPECT_FALSE(findByName("m_lblProgress")->isVisible()) << "an ordinary gift has no progress";
    EXPECT_FALSE(findByName("m_lblProgressTitle")->isVisible());
    EXPECT_EQ(labelText("m_lblTime"), "每天10时30分-22时0分") << "no time of its own: the label keeps its text";
}

// A time is six numbers between colons: year, month, day, hour, minute, second. Type 2 gives daily
// hours and minutes, while the rows with 0 and 1 give month, day and hour. An opening with five
// fields, seven fields or a letter in it yields an empty text. An unreadable closing still leaves
// the opening, followed by 开始.
TEST_F(ActivitySceneTest, TheTimeTextByTheTimeType) {
    const struct {
        const char* opening;
        const char* closing;
        std::uint32_t timeType;
        const char* text;
    } cases[] = {
        {"13:05:20:10:30:00", "13:05:20:22:00:00", 2, "每天10时30分-22时0分"},
        {"13:05:20:10:30:00", "13:05:20:22:00:00", 0, "5月20日10时-5月20日22时"},
        {"13:05:20:10:30:00", "", 1, "5月20日10时开始"},
        {"13:05:20:10:30:00", "soon", 2, "每天10时30分开始"},
        {"13:05:20:10:30", "13:05:20:22:00:00", 2, ""},
        {"13:05:20:10:30:00:00", "13:05:20:22:00:00", 2, ""},
        {"13:05:20:1x:30:00", "13:05:20:22:00:00", 2, ""},
        {"", "", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActivityScene::timeText(c.opening, c.closing, c.timeType), c.text) << c.opening << " " << c.closing;
}

// 1201 is chosen first and gives the label its text; the year is not shown, so 99:12:31 reads
// 12月31日. Choosing 1 then brings the claim button back, while its unreadable opening yields no
// text to replace the old one.
TEST_F(ActivitySceneTest, AnOperationWithoutTargetsHidesTheClaimButtonAndABadTimeLeavesTheLabel) {
    addTime(1201, "24:01:01:00:00:00", "99:12:31:23:59:59");  // OperReq 0: no target
    addTime(1, "not a time", "13:05:27:10:00:00");
    ActivityScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(item("m_btnGetReward")->isVisible());
    EXPECT_EQ(labelText("m_lblTime"), "1月1日0时-12月31日23时");
    tap(cell(s, 1));
    EXPECT_TRUE(item("m_btnGetReward")->isVisible());
    EXPECT_EQ(labelText("m_lblTime"), "1月1日0时-12月31日23时") << "a time that is not six numbers shows nothing new";
}

// The ids and amounts are parallel lists split at $: one 10010004, one 11400101 and 500 of
// 99000000. The claim is refused with one free place and goes out with two, so the currency needs
// no place in the bag.
TEST_F(ActivitySceneTest, TwoItemsAndACurrencyAreCountedAgainstTheBag) {
    useTable(
        "operation.txt", kOperationHeader,
        {"1\t7\t1\t10010004$11400101$99000000\t1$1$500\t礼包\t1\t奖励\t00:00:00:00:00:00\t00:00:00:00:00:00\t说明"});
    addState(7, 0, 1);
    // One place is free, one fewer than the two items need.
    fillBagBut(1);
    ActivityScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getChosenOperation(), 7u);
    tap(item("m_btnGetReward"));
    EXPECT_THAT(dialogMessages(), ElementsAre("背包格子不够，请清理背包！"));
    EXPECT_THAT(newBodies(), IsEmpty());
    // The dialog has to be gone before the claim button is tapped again.
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);
    ASSERT_THAT(dialogs(), IsEmpty());

    // Position 100 is the first one fillBagBut filled.
    GlobalData::sharedData()->deleteItemInfo(100);  // two places free
    ASSERT_FALSE(GlobalData::sharedData()->checkBackPackFull(2));
    tap(item("m_btnGetReward"));
    // The body is the operation id as four bytes, lowest first, so 7 becomes 7, 0, 0, 0.
    EXPECT_THAT(newBodies(1), ElementsAre(request(30, 4, {7, 0, 0, 0})));
    EXPECT_TRUE(loadingShown());
}

// With no records in the store the answer still ends the loading, but no list view is made and
// nothing is chosen. The claim then stops at a dialog and sends nothing.
TEST_F(ActivitySceneTest, AnEmptyListLeavesThePanelEmptyAndTheClaimAsksForAChoice) {
    ActivityScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getListView(), nullptr);
    EXPECT_EQ(labelText("m_lblTitle"), "");
    EXPECT_EQ(labelText("m_lblExplain"), "");
    EXPECT_EQ(labelText("m_lblReward"), "");
    tap(item("m_btnGetReward"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请选择要领取的礼包！"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

// The opening is played by hand because openScreen sends the last packet at once, leaving no
// moment to look in between.
TEST_F(ActivitySceneTest, OnlyTheLastPacketOfTheOpeningTimesBuildsTheList) {
    addState(2, 0, 1);
    connectGame();
    runScreen("ActivityScene");
    auto* s = screen<ActivityScene>();
    ASSERT_TRUE(awaitSent(request(30, 0)));
    openingTimes(0);
    EXPECT_TRUE(loadingShown()) << "more packets follow";
    EXPECT_EQ(s->getListView(), nullptr);
    // One byte short: ten bytes come before the body, and the body needs two. The dropped packet
    // does not end the wait, so the loading dialog stays up for the real last one.
    serverSends(*m_game, game(30, 1).u8(0));
    EXPECT_TRUE(loggedContaining("ActivityScene: opening times of 11 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    openingTimes(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(listed(s), ElementsAre(2));
    // Not asked now: a later packet changes nothing.
    addState(4, 0, 1);
    openingTimes(1);
    EXPECT_THAT(listed(s), ElementsAre(2));
}

TEST_F(ActivitySceneTest, TheClaimsAnswerRebuildsTheListWithItsToastOnlyWhileItIsOut) {
    addState(2, 0, 1);
    addState(4, 0, 1);
    ActivityScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    serverSends(*m_game, game(30, 5).u8(0));
    stepFrames(2);
    EXPECT_EQ(toast(), "") << "nobody asked";

    tap(item("m_btnGetReward"));
    EXPECT_THAT(newBodies(1), ElementsAre(request(30, 4, {2, 0, 0, 0})));
    // Without its result byte the answer is just the ten leading bytes. It is dropped and the
    // claim stays outstanding.
    serverSends(*m_game, game(30, 5));
    EXPECT_TRUE(loggedContaining("ActivityScene: claim answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    // The server's state push came first.
    GlobalData::sharedData()->updateSpecialInfo(SSpecialInfoToClient{2, 0, 2});
    serverSends(*m_game, game(30, 5).u8(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "领取的礼包成功!");
    EXPECT_THAT(listed(s), ElementsAre(4)) << "the cells of the last build are gone";
    EXPECT_EQ(s->getCells()->count(), 1u);
    EXPECT_EQ(s->getChosenOperation(), 4u);

    stepSeconds(2.5);
    tap(item("m_btnGetReward"));
    // Lets the second claim go out before it is answered.
    newBodies(1);
    // A refusal ends the request as well. The store still has 4 at state 1, so the list stays as
    // it was.
    serverSends(*m_game, game(30, 5).u8(1));
    EXPECT_EQ(toast(), "领取的礼包失败!");
    EXPECT_THAT(listed(s), ElementsAre(4));
    EXPECT_FALSE(s->isRequestOutstanding());
}

// The second openScreen runs the screen again over the connection the first one made.
TEST_F(ActivitySceneTest, BackAndCloseReturnToTheTown) {
    openScreen();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    openScreen();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
