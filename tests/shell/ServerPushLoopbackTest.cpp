/*
 * Checks server messages end to end: a scripted peer sends frames over a real connection, the
 * client handles them, and the tests look at the reply bytes, the dialogs, the store and the
 * running scene. Each test connects first and then sends. Button taps and scene changes need time
 * to pass, so the tests step the clock between an action and the check of its result. The store
 * behind m_data is the same one that the screen delegate reads through GlobalData::sharedData().
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ControlButton.h"
#include "network/NetSocket.h"
#include "shell/PushFixture.h"

using coreframework::CFDialog;
using coreframework::CFMessageWriter;
using coreframework::CFNetwork;

namespace {

// A screen: a later delegate that reads the store when a message arrives.
class ScreenEar : public coreframework::CFNetworkDelegate {
public:
    // Delegates are called in the order they joined, so the size noted here is the store after the
    // application has handled the same message. A message the application drops still adds an
    // entry.
    void onSocketDidReadData(engine::ByteBuffer*) override {
        itemsSeen.push_back(GlobalData::sharedData()->getItemList().size());
    }
    std::vector<std::size_t> itemsSeen;
};

// The pushes over a real connection to a scripted peer.
class ServerPushLoopbackTest : public PushTest {
protected:
    static CFNetwork* net() { return CFNetwork::sharedNetwork(); }
    coreframework::CFDialog* returnDialog() {
        // Found by tag rather than by position, so other open dialogs do not matter. The result is
        // null while no such dialog is up, which lets a caller poll for it.
        for (CFDialog* d : dialogs())
            if (d->getTag() == GameApplication::kReturnToLoginTag) return d;
        return nullptr;
    }
};

TEST_F(ServerPushLoopbackTest, TheHeartbeatIsAnsweredWithExactlyItsAcknowledgement) {
    auto connection = connectToPeer();
    serverSends(*connection, CFMessageWriter(12, 0).data());
    EXPECT_EQ(sentBodies(*connection), (std::vector<Bytes>{{12, 1}}));
    // sentBodies() accumulates, so the second beat has to show up as a second two-byte entry
    // behind the first.
    serverSends(*connection, CFMessageWriter(12, 0).data());
    EXPECT_EQ(sentBodies(*connection), (std::vector<Bytes>{{12, 1}, {12, 1}}));
    EXPECT_TRUE(net()->isConnected());
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ServerPushLoopbackTest, AKickClosesTheConnectionAndShowsTheDialogThatReturnsToLogin) {
    auto connection = connectToPeer();
    // The mission and the busy overlay are there to be removed: the overlay must go when the kick
    // arrives, the mission when the button is tapped.
    m_data->addMissionInfo(mission(1, 100001, 0, 1));
    LoadingDialog::sharedDialog()->show(runningScene(), engine::Point(0, 0), true);
    serverSends(*connection, CFMessageWriter(13, 0).data());
    EXPECT_FALSE(net()->isConnected());
    // isConnected() is the client's own view; this waits until the peer sees the close as well.
    EXPECT_TRUE(connection->awaitClientClosed());
    ASSERT_EQ(dialogs().size(), 1u);
    CFDialog* dialog = dialogs()[0];
    EXPECT_EQ(messageOf(dialog), "你已经在别处登陆");
    EXPECT_EQ(dialog->getTag(), GameApplication::kReturnToLoginTag);
    EXPECT_EQ(dialog->getDelegate(), m_app.get());
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
    ASSERT_EQ(dialog->getNumberOfButtons(), 1);
    EXPECT_EQ(dialog->buttonTitle(0), "OK");
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing()) << "the busy overlay went first";

    stepSeconds(0.5);  // popped in
    ASSERT_TRUE(tap(dialog->getButton(0)));
    // The state is dropped by the tap itself, while the scene change still needs the step below.
    EXPECT_TRUE(m_data->getMissionList().empty()) << "the player's state is dropped";
    stepSeconds(0.15);
    EXPECT_EQ(runningScreen(), "LoginScene");
}

TEST_F(ServerPushLoopbackTest, AKickWhileAMissionClaimIsOutStillLeadsBackToLogin) {
    auto connection = connectToPeer();
    runPlaceholder("MainScene");
    m_data->addMissionInfo(mission(4, 100004, 1, 1));  // completed, not yet claimed
    // The completed mission has to be in the store before this call, because it is what makes
    // leaving the scene start a claim.
    SceneManager::sharedManager()->replaceScene("MailScene", true);
    ASSERT_TRUE(SceneManager::sharedManager()->isClaiming());

    // The answer never comes: the session ends first.
    serverSends(*connection, CFMessageWriter(13, 0).data());
    CFDialog* dialog = returnDialog();
    ASSERT_NE(dialog, nullptr);
    stepSeconds(0.5);
    ASSERT_TRUE(tap(dialog->getButton(0)));
    stepSeconds(0.15);
    EXPECT_EQ(runningScreen(), "LoginScene");
    // A claim left open would go on waiting for the answer of a session that has ended.
    EXPECT_FALSE(SceneManager::sharedManager()->isClaiming());
}

TEST_F(ServerPushLoopbackTest, ALostConnectionAfterThePushesLeadsBackToLoginWithTheStateDropped) {
    auto connection = connectToPeer();
    SItemInfoToClient item{};
    item.itemType = 20000001;
    item.position = 100;
    serverSends(*connection, CFMessageWriter(21, 20).record(item).data());
    ASSERT_EQ(m_data->getItemList().size(), 1u);

    connection->abort();
    // The client learns of the abort through its socket at some later step, so the test polls for
    // the dialog.
    ASSERT_TRUE(stepUntil([this] { return returnDialog() != nullptr; }));
    EXPECT_EQ(messageOf(returnDialog()), "连接服务器失败！");
    EXPECT_FALSE(net()->isConnected());
    EXPECT_EQ(m_data->getItemList().size(), 1u) << "kept until the player confirms";
    stepSeconds(0.5);
    ASSERT_TRUE(tap(returnDialog()->getButton(0)));
    EXPECT_TRUE(m_data->getItemList().empty());
    stepSeconds(0.15);
    EXPECT_EQ(runningScreen(), "LoginScene");
}

TEST_F(ServerPushLoopbackTest, TheEndOfTheLoginDataIsAnsweredWithTheClientsConfiguration) {
    auto connection = connectToPeer();
    serverSends(*connection, CFMessageWriter(21, 84).data());
    const std::vector<Bytes> sent = sentBodies(*connection);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& body = sent[0];
    // Two leading bytes and 71 more: empty facts leave their fields at zero but do not shorten the
    // message.
    ASSERT_EQ(body.size(), 73u);
    EXPECT_EQ(body[0], 21);
    EXPECT_EQ(body[1], 0);
    // Without the Java side the device facts are empty: every further byte is 0.
    for (std::size_t i = 2; i < body.size(); ++i) EXPECT_EQ(body[i], 0) << "byte " << i;
    EXPECT_TRUE(m_data->getGameDataLoaded());
}

TEST_F(ServerPushLoopbackTest, ARefusedLoginKeepsTheConnection) {
    auto connection = connectToPeer();
    serverSends(*connection, CFMessageWriter(1, 15).u8(2).data());
    EXPECT_TRUE(net()->isConnected());
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(messageOf(dialogs()[0]), "服务器维护中");
}

TEST_F(ServerPushLoopbackTest, PushesInOneChunkReachTheStoreInOrderBeforeTheScreensAndShortOnesAreDropped) {
    ScreenEar screen;
    net()->addDelegate(&screen);  // as a screen joins, after the application
    auto connection = connectToPeer();
    SItemInfoToClient item{};
    item.itemType = 20000001;
    item.position = 100;
    // Adds an item at 100, sends a change cut short (10 + 2 + 1 = 13 bytes), moves the item from
    // 100 to 120 and removes what is at 120. The removal finds its item only once the move is
    // applied, so a wrong order would leave the store non-empty.
    const std::vector<Bytes> bodies = {CFMessageWriter(21, 20).record(item).data(),
                                       CFMessageWriter(21, 19).u16(100).u8(0).data(),
                                       CFMessageWriter(21, 19).u16(100).u8(UPDATE_ITEM_POSITION).u16(120).data(),
                                       CFMessageWriter(21, 21).u16(120).data()};
    const int before = m_reads.count;
    ASSERT_TRUE(connection->send(loopback::frames(bodies)));
    ASSERT_TRUE(stepUntil([&] { return m_reads.count >= before + 4; }));
    net()->removeDelegate(&screen, true);
    EXPECT_TRUE(m_data->getItemList().empty());
    // The second entry belongs to the short change: it reaches the screen although it altered
    // nothing and posted nothing.
    EXPECT_EQ(screen.itemsSeen, (std::vector<std::size_t>{1, 1, 1, 0}));
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"ITEMINFO", "2"}, {"ITEMINFO", "1"}, {"ITEMINFO", "3"}}));
    EXPECT_TRUE(
        loggedContaining("MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_ITEM (21,19): 13 bytes, needs 15; dropped"));
}

}  // namespace
