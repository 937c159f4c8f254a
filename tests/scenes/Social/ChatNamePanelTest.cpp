/*
 * Drives the panel that opens when a sender's name in the chat window is tapped. Chat lines are
 * put into the store, the screen is run, a name is tapped, and a panel button sends a request that
 * the scripted server reads and answers. The friend request is (26,0), answered by (26,1); the
 * other button sends (21,103), answered by (21,104). For both, an answer counts only while its
 * request is out, so the tests also send answers nobody asked for.
 */
#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The request builders below spell out the expected bytes, so a change to the messages shows up as
// a failed comparison.
class ChatNamePanelTest : public SocialTest {
protected:
    // A chat window showing one world line from each name, oldest first.
    ChatScene* runChatWith(const std::vector<std::string>& senders) {
        // The store is filled before the screen runs, because the window builds its first lines
        // from it. Line i belongs to sender i only if the store was empty; the tests that loop use
        // a single name, so lines left from an earlier round do no harm.
        for (const std::string& sender : senders)
            GlobalData::sharedData()->addChatInfo(chatLine(CHAT_CHANNEL_WORLD, sender, "你好"));
        return runChat();
    }
    // Taps the name button of line i.
    void tapName(ChatScene* chat, std::size_t i) { tap(chat->getNameButton(i)->getChildAt(0)); }
    engine::Node* panel() const { return findByName("m_lyrPrivate"); }
    // The name goes out in a fixed field of 37 bytes, and so it does in the request below.
    static Bytes applyRequest(const std::string& name) { return game(26, 0).text(name, 37); }
    static Bytes hitRequest(const std::string& name) { return game(21, 103).text(name, 37); }
    // The names 友0, 友1 and so on keep the friends distinct. The number is narrowed to one byte, so
    // n must not exceed 256.
    static void storeFriends(int n) {
        for (int i = 0; i < n; ++i)
            GlobalData::sharedData()->addFriendInfo(
                friendRecord(static_cast<std::uint8_t>(i), "友" + std::to_string(i), 10, false));
    }
};

TEST_F(ChatNamePanelTest, TappingAnotherPlayersNameOpensThePanelForHimButOnesOwnNameNothing) {
    ChatScene* chat = runChatWith({kName, kFriendA});
    tapName(chat, 0);
    EXPECT_FALSE(panel()->isVisible()) << "one's own name";
    EXPECT_EQ(chat->getPickedName(), "");
    tapName(chat, 1);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(labelText("m_lblName"), kFriendA);
    EXPECT_EQ(chat->getPickedName(), kFriendA);
    // The list behind the panel must not scroll while the panel is up; closing the panel turns
    // scrolling on again.
    EXPECT_FALSE(chat->getChatView()->isScrollEnabled());
    EXPECT_EQ(chat->getPrivatePartner(), "") << "the panel starts no private chat";
    EXPECT_TRUE(item("m_btnSend")->isEnabled());

    tap(item("m_btnPrvClose"));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(chat->getPickedName(), "");
    EXPECT_TRUE(chat->getChatView()->isScrollEnabled());
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(ChatNamePanelTest, AnotherNameTappedWhileThePanelIsUpTakesItsPlace) {
    ChatScene* chat = runChatWith({kFriendA, kFriendB});
    tapName(chat, 0);
    tapName(chat, 1);
    EXPECT_EQ(labelText("m_lblName"), kFriendB);
    EXPECT_EQ(chat->getPickedName(), kFriendB);
}

// Seconds are divided by 60 and rounded down: 3599 gives 59, and 59 gives 0. The button goes by
// the seconds and not by the label, so it is still off at 还有0分钟 and comes on at zero, when the
// label is empty.
TEST_F(ChatNamePanelTest, TheCooldownShowsWholeMinutesAndHoldsTheButton) {
    struct Case {
        std::uint32_t seconds;
        const char* label;
        bool enabled;
    } cases[] = {
        {3599, "还有59分钟", false},
        {60, "还有1分钟", false},
        {59, "还有0分钟", false},
        {1, "还有0分钟", false},
        {0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Set before the name is tapped, since opening the panel is what shows the cooldown.
        setCooldown(c.seconds);
        ChatScene* chat = runChatWith({kFriendA});
        tapName(chat, 0);
        EXPECT_EQ(labelText("m_lblCDTimer"), c.label);
        EXPECT_EQ(item("m_btnClickFriend")->isEnabled(), c.enabled);
    }
}

// The button goes off with the tap itself, before any answer. A result of 0 then brings a tip of
// 2000 of item 99000000, added to the scene, and the panel takes up the cooldown from the store.
TEST_F(ChatNamePanelTest, HitNameMoneyShowsTheSilverTipAndTheCooldownTheStoreHolds) {
    ChatScene* chat = runChatWith({kFriendA});
    tapName(chat, 0);
    tap(item("m_btnClickFriend"));
    EXPECT_THAT(newBodies(1), ElementsAre(hitRequest(kFriendA)));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(item("m_btnClickFriend")->isEnabled());
    // The cooldown push comes before the answer; the store's clock counts it down.
    setCooldown(3659);
    serverSends(*m_game, answer(21, 104, 0));
    EXPECT_FALSE(loadingShown());
    // Stops the test here when there is no tip, since the lines below index the first one.
    ASSERT_EQ(rewardTips().size(), 1u);
    EXPECT_EQ(rewardTips()[0]->getItemID(), 99000000u);
    EXPECT_EQ(rewardTips()[0]->getAmount(), 2000u);
    EXPECT_EQ(rewardTips()[0]->getParent(), chat);
    EXPECT_EQ(labelText("m_lblCDTimer"), "还有60分钟");
    EXPECT_FALSE(item("m_btnClickFriend")->isEnabled());

    serverSends(*m_game, answer(21, 104, 0));
    EXPECT_EQ(rewardTips().size(), 1u) << "nothing was asked";
}

// A result of 1 ends the loading but shows neither tip nor dialog. The answer does not turn the
// button on again; the next tap on a name sets it afresh from the cooldown.
TEST_F(ChatNamePanelTest, ARefusedHitNameMoneyLeavesTheButtonOff) {
    ChatScene* chat = runChatWith({kFriendA});
    tapName(chat, 0);
    tap(item("m_btnClickFriend"));
    ASSERT_THAT(newBodies(1), ElementsAre(hitRequest(kFriendA)));
    serverSends(*m_game, answer(21, 104, 1));
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(rewardTips(), IsEmpty());
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_FALSE(item("m_btnClickFriend")->isEnabled());
    stepSeconds(0.2);  // the loading dialog's fade
    tapName(chat, 0);
    EXPECT_TRUE(item("m_btnClickFriend")->isEnabled()) << "until the next tap on a name";
}

// The limit is checked on the client before anything is sent: with 99 friends the request goes
// out, with 100 a dialog takes its place.
TEST_F(ChatNamePanelTest, AFriendIsAskedForWith99FriendsButNotWith100) {
    storeFriends(99);
    for (int friends : {99, 100}) {
        SCOPED_TRACE(friends);
        // The 99 friends of the first round are still in the store, so one more makes 100.
        if (friends == 100) GlobalData::sharedData()->addFriendInfo(friendRecord(99, "友99", 10, false));
        ChatScene* chat = runChatWith({kFriendA});
        tapName(chat, 0);
        tap(item("m_btnAddFriend"));
        if (friends == 99) {
            EXPECT_THAT(newBodies(1), ElementsAre(applyRequest(kFriendA)));
            EXPECT_TRUE(loadingShown());
            EXPECT_TRUE(chat->isApplyOutstanding());
        } else {
            EXPECT_THAT(dialogMessages(), ElementsAre("您的好友已经达到上限!"));
            EXPECT_THAT(newBodies(), IsEmpty());
        }
        // Unlike the other button, this one stays enabled after a tap.
        EXPECT_TRUE(item("m_btnAddFriend")->isEnabled());
    }
}

// Results 0, 1 and 2 have texts of their own, and 9 gets the general failure text. Each round runs
// a new screen, so no panel or request is left over from the one before.
TEST_F(ChatNamePanelTest, TheAnswerToAFriendRequestShowsItsDialogAndOnlySuccessClosesThePanel) {
    struct Case {
        std::uint8_t result;
        const char* dialog;
    } cases[] = {
        {0, "添加好友成功"},
        {1, "好友已经存在，不能重复添加！"},
        {2, "好友不在线或不存在此用户"},
        {9, "操作失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        ChatScene* chat = runChatWith({kFriendA});
        serverSends(*m_game, answer(26, 1, 0));
        EXPECT_THAT(dialogMessages(), IsEmpty()) << "nothing is out yet";
        tapName(chat, 0);
        tap(item("m_btnAddFriend"));
        ASSERT_THAT(newBodies(1), ElementsAre(applyRequest(kFriendA)));
        serverSends(*m_game, answer(26, 1, c.result));
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(chat->isApplyOutstanding());
        ASSERT_THAT(dialogMessages(), ElementsAre(c.dialog));
        coreframework::CFDialog* dialog = dialogs()[0];
        // The tag sets the success dialog apart from the others, whose tag stays unset. Pressing
        // its button closes the panel; the button of a failure dialog leaves the panel up and the
        // list locked.
        EXPECT_EQ(dialog->getTag(), c.result == 0 ? ChatScene::kFriendAddedTag : engine::Node::kInvalidTag);
        tap(dialog->getButton(0));
        // Gives the closed dialog time to go, so that the last check of the round finds none.
        stepSeconds(0.2);
        EXPECT_EQ(panel()->isVisible(), c.result != 0);
        EXPECT_EQ(chat->getChatView()->isScrollEnabled(), c.result == 0);
        EXPECT_EQ(chat->getPickedName(), kFriendA) << "kept until the next tap or close";
        serverSends(*m_game, answer(26, 1, c.result));
        EXPECT_THAT(dialogMessages(), IsEmpty()) << "a second answer is nobody's";
    }
}

// No answer can come over a closed connection, so a request still marked as out would wait for
// good.
TEST_F(ChatNamePanelTest, ARequestOutWhenTheConnectionGoesDownIsOver) {
    ChatScene* chat = runChatWith({kFriendA});
    tapName(chat, 0);
    tap(item("m_btnAddFriend"));
    ASSERT_THAT(newBodies(1), ElementsAre(applyRequest(kFriendA)));
    m_game->abort();
    // The client notices the closed connection some frames later, so the test steps until the mark
    // is gone.
    ASSERT_TRUE(stepUntil([&] { return !chat->isApplyOutstanding(); }));
}

}  // namespace
