// The chat window, the friend panel and the mailbox against the development
// server, on the social tour's world (tools/demo/social-world.plist): the
// main city at level 15, two resident friends, blessing items and mails; a
// relay in front of the gateway keeps every byte the client sends.
#include "Scenes/Social/SocialMessages.h"
#include "scenes/PlayerEndToEnd.h"
#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kPlayer = PlayerEndToEndTest::kPlayerName;

// Each test calls start, then enterTown, and works the real screens by taps. Answers cross real
// sockets, so a test waits with stepUntil, serverSaid or awaitScreen before it looks at their
// effect, then compares the screen, the GlobalData store and the bytes sent.
class SocialEndToEndTest : public PlayerEndToEndTest {
protected:
    // The tour's world with its two friends the other way round, the offline
    // one first, so that the states reorder them.
    void start() {
        // Set before the world starts, so that the recording covers the connection from its
        // beginning.
        m_recordSends = true;
        // The second string is searched for in the world's file with its line break and tabs, so
        // it has to follow that file's layout exactly.
        startWorld(std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/social-world.plist",
                   "<string>紫霞仙</string>\n\t\t\t<string>白衣客</string>",
                   "<string>白衣客</string><string>紫霞仙</string>");
    }
    // The bodies the client sent to the gateway of one (category, id).
    std::vector<Bytes> sent(std::uint8_t category, std::uint8_t id) {
        std::vector<Bytes> out;
        // Keeps every match since the start, in order, so a test that expects one element also
        // proves that nothing was sent twice. Bodies under two bytes have no category and id to
        // compare and are passed over.
        for (const Bytes& body : gatewaySent())
            if (body.size() >= 2 && body[0] == category && body[1] == id) out.push_back(body);
        return out;
    }
    ChatScene* openChat() {
        tap(item("m_chatBtn"));
        EXPECT_TRUE(awaitScreen("ChatScene"));
        return screen<ChatScene>();
    }
    void say(const std::string& text) {
        type(findByName<engine::TextField>("m_lblInput"), text);
        tap(item("m_btnSend"));
    }
    // Looked up by name at each use, because the cells change places with the friends' states.
    // Null if no cell has the name, so a test may ask only for friends it knows to be listed.
    SVFriendCell* friendCell(FriendScene* panel, const std::string& name) const {
        engine::Array* cells = panel->getFriendCells();
        for (std::size_t i = 0; i < cells->count(); ++i)
            if (cells->at<SVFriendCell>(i)->getNameLabel()->getString() == name) return cells->at<SVFriendCell>(i);
        return nullptr;
    }
};

TEST_F(SocialEndToEndTest, AWorldLineGoesOutByteForByteAndShowsFromTheServersPush) {
    start();
    enterTown();
    ChatScene* chat = openChat();
    ASSERT_NE(chat, nullptr);
    // Three lines are there on opening, which is why the tests wait for a fourth after sending
    // one.
    EXPECT_THAT(lineTexts(chat), ElementsAre("【世界】青云子 说：今晚谁一起去打世界BOSS？",
                                             "【世界】紫霞仙 说：收一只好宠物，价格好商量。",
                                             "【公告】：欢迎来到仙境，祝各位仙友游戏愉快！"));
    EXPECT_EQ(GlobalData::sharedData()->getUnreadChatMsg(), 0);
    say("大家好");
    // The line is expected from the server's push, so this wait covers the whole way out and back.
    ASSERT_TRUE(stepUntil([&] { return chat->getLineCount() == 4; }));
    EXPECT_THAT(sent(24, 0), ElementsAre(bytesOf(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT("大家好"))));
    EXPECT_EQ(lineTexts(chat).back(), std::string("【世界】") + kPlayer + " 说：大家好");
    EXPECT_EQ(GlobalData::sharedData()->getChatList().size(), 4u);
}

TEST_F(SocialEndToEndTest, ANameInTheChatGivesHitNameMoneyAndAFriend) {
    start();
    enterTown();
    ChatScene* chat = openChat();
    ASSERT_NE(chat, nullptr);
    tap(chat->getNameButton(0)->getChildAt(0));
    EXPECT_EQ(labelText("m_lblName"), "青云子");
    EXPECT_EQ(labelText("m_lblCDTimer"), "");
    // Taken before the tap, so that the time allowed for the cooldown's count includes the whole
    // exchange.
    const double asked = clockTime();
    tap(item("m_btnClickFriend"));
    ASSERT_TRUE(stepUntil([&] { return !chat->isHitNameOutstanding(); }));
    std::vector<RewardItemTips*> tips = findAll<RewardItemTips>();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->getItemID(), 99000000u);
    EXPECT_EQ(tips[0]->getAmount(), 2000u);
    // The hour the server pushed, less what the store's one-second clock (its phase left by
    // earlier frames) counted while the answer crossed the sockets; the label took the store's
    // value with the answer, at most a tick before now.
    const std::uint32_t left = GlobalData::sharedData()->getAvatarCDInfo().chatFriendCooldown;
    expectCountdownFrom(std::int64_t{left} * 1000, 3600 * 1000, asked);
    // The minutes are rounded down, so one tick can change the text: with 3599 seconds left it
    // says 59 minutes, while a label set at 3600 says 60. Both are accepted.
    auto minutes = [](std::uint32_t seconds) { return "还有" + std::to_string(seconds / 60) + "分钟"; };
    const std::string shown = labelText("m_lblCDTimer");
    EXPECT_TRUE(shown == minutes(left) || shown == minutes(left + 1)) << shown << ": the cooldown the server pushed";
    EXPECT_FALSE(item("m_btnClickFriend")->isEnabled());
    // The 2000 just floated are already in the stored silver, which the server keeps.
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 22000u);

    stepSeconds(0.3);  // the loading dialog's fade
    tap(item("m_btnAddFriend"));
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("添加好友成功"));
    EXPECT_THAT(sent(26, 0),
                ElementsAre(bytesOf(socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND("青云子"))));
    // The two residents and the new friend, who is added at the end of the list.
    ASSERT_EQ(GlobalData::sharedData()->getFriendList().size(), 3u);
    EXPECT_EQ(recordText(GlobalData::sharedData()->getFriendList()[2].name), "青云子");
}

TEST_F(SocialEndToEndTest, TheFriendPanelChatsPrivatelyBlessesDeletesAndSlidesOut) {
    start();
    MainScene* town = enterTown();
    tap(item("m_friendBtn"));
    // The panel lies over the town instead of being a screen of its own, so it is searched for
    // among the nodes.
    std::vector<FriendScene*> panels = findAll<FriendScene>();
    ASSERT_EQ(panels.size(), 1u);
    FriendScene* panel = panels[0];
    EXPECT_EQ(friendCell(panel, "紫霞仙")->getPortrait()->getColor(), engine::Color3B(125, 125, 125))
        << "offline until the states come";
    ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_FRIEND_STATE"));
    ASSERT_TRUE(
        stepUntil([&] { return friendCell(panel, "紫霞仙")->getPortrait()->getColor() == engine::colors::white; }));
    // Gives the cells time to move to their new places before their heights are compared.
    stepSeconds(0.4);
    // Compared in world space, where a greater y is higher on the screen.
    EXPECT_GT(friendCell(panel, "紫霞仙")->convertToWorldSpace(engine::Point()).y,
              friendCell(panel, "白衣客")->convertToWorldSpace(engine::Point()).y)
        << "online first";
    // Two cells of 68 less 2 make 134, so the offset is 241 - 134 = 107: the list is shorter than
    // its view and hangs from the top, and the reordering must not move it.
    EXPECT_EQ(panel->getFriendScrollView()->getContentOffset().y, 241.f - (68 * 2 - 2)) << "where it was";

    // A private chat with the one online.
    tap(friendCell(panel, "紫霞仙"));
    ASSERT_TRUE(item("m_btnPrivate")->isEnabled());
    tap(item("m_btnPrivate"));
    ASSERT_TRUE(awaitScreen("ChatScene"));
    ChatScene* chat = screen<ChatScene>();
    EXPECT_EQ(labelText("m_lblPrivateChatName"), "与紫霞仙进行私聊中");
    say("你好");
    ASSERT_TRUE(stepUntil([&] { return chat->getLineCount() == 4; }));
    // The friend's name as a second argument makes the line private; the world line in the first
    // test is built without it.
    EXPECT_THAT(sent(24, 0),
                ElementsAre(bytesOf(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT("你好", "紫霞仙"))));
    EXPECT_EQ(lineTexts(chat).back(), std::string("【私聊】") + kPlayer + " 说：你好");
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("MainScene"));
    // The town must not take touches while the panel lies over it, even after a trip to the chat
    // and back.
    EXPECT_FALSE(town->isTouchGiven()) << "the panel is still open";

    // A blessing, then the offline friend deleted.
    tap(friendCell(panel, "紫霞仙"));
    EXPECT_EQ(labelText("m_lblBless"), "3");
    tap(item("m_btnBless"));
    ASSERT_TRUE(stepUntil([&] { return toast() == "送祝福成功!"; }));
    EXPECT_EQ(labelText("m_lblBless"), "2");
    stepSeconds(0.3);  // the loading dialog's fade
    tap(item("m_btnClose"));
    tap(friendCell(panel, "白衣客"));
    // The one deleted is offline, so a private chat is not offered.
    EXPECT_FALSE(item("m_btnPrivate")->isEnabled());
    tap(item("m_btnDelete"));
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("操作成功"));
    EXPECT_EQ(panel->getFriendCells()->count(), 1u);
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);

    // A tap here slides the panel out; once the movement is over it must be gone from the tree and
    // the town must have its touches back.
    tapAt(engine::Point(150, 160));
    stepSeconds(0.4);
    EXPECT_TRUE(findAll<FriendScene>().empty());
    EXPECT_TRUE(town->isTouchGiven());
    tap(findByName("m_btnMain"));
    EXPECT_TRUE(awaitScreen("BuildingScene")) << "the town takes touches again";
}

TEST_F(SocialEndToEndTest, TheMailboxReadsCollectsAndDeletes) {
    start();
    enterTown();
    tap(item("m_emailBtn"));
    ASSERT_TRUE(awaitScreen("MailScene"));
    MailScene* mailbox = screen<MailScene>();
    stepSeconds(0.5);
    ASSERT_EQ(mailbox->getShownMails().size(), 3u);
    // Finds a cell by its tag, the mail's id, anew at each call, as the list changes while mails
    // are read and deleted. The null is cast because a lambda's returns must all have one type.
    auto cell = [&](std::uint32_t id) {
        engine::Array* cells = mailbox->getMailCells();
        for (std::size_t i = 0; i < cells->count(); ++i)
            if (cells->at<SVMailCell>(i)->getTag() == static_cast<int>(id)) return cells->at<SVMailCell>(i);
        return static_cast<SVMailCell*>(nullptr);
    };
    tap(cell(1));
    EXPECT_TRUE(cell(1)->getOpenedIcon()->isVisible());
    ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MAIL"));
    // Waits for the server's update in the store; the opened icon checked above does not depend on
    // it.
    ASSERT_TRUE(stepUntil([&] { return GlobalData::sharedData()->getMailList()[0].read == 1; }));
    // The last four bytes are the mail's id, 1, with the lowest byte first.
    EXPECT_THAT(sent(25, 1), ElementsAre(Bytes{25, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    tap(cell(2));
    EXPECT_TRUE(findByName("m_lyrReward")->isVisible());
    tap(item("m_btnReceive"));
    ASSERT_TRUE(stepUntil([&] { return toast() == "收取附件成功!"; }));
    stepSeconds(0.3);  // the loading dialog's fade
    // Collecting must keep the mail selected and show it again, now without its reward.
    EXPECT_EQ(mailbox->getSelectedMail(), 2u);
    EXPECT_EQ(labelText("m_lblDetail"), "紫霞仙送来祝福与银两。") << "shown again";
    EXPECT_FALSE(findByName("m_lyrReward")->isVisible()) << "the attachment is gone";
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 25000u);

    tap(cell(1));
    tap(item("m_btnDelete"));
    // Deleting asks first, and button 1 of that dialog confirms it.
    tap(dialogs()[0]->getButton(1));
    ASSERT_TRUE(stepUntil([&] { return mailbox->getShownMails().size() == 2; }));
    // Mail 2 was read when it was opened and mail 3 never was, so 3 comes first although its id is
    // higher.
    EXPECT_EQ(mailbox->getShownMails()[0].mailId, 3u) << "the unread one first";
    EXPECT_EQ(mailbox->getShownMails()[1].mailId, 2u);
}

}  // namespace
