#include <gtest/gtest.h>

#include "Widgets/ChatLayer.h"
#include "shell/ShellFixture.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

const Point kLine0(8, 55);
const Point kLine1(8, 72);
const Color3B kYellow(255, 255, 0);

class ChatLayerTest : public WidgetTest {
protected:
    // A ticker on a screen shown in the running scene.
    ChatLayer* shownTicker() {
        Layer* screen = runScreen();
        ChatLayer* ticker = ChatLayer::create();
        screen->addChild(ticker);
        return ticker;
    }
    static std::string line(ChatLayer* ticker, int n) { return ticker->getLineLabel(n)->getString(); }
    static void deliver(ChatLayer* ticker, const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
        ticker->onSocketDidReadData(bufferOf(chat));
    }
};

}  // namespace

TEST_F(ChatLayerTest, LinesAreOutlinedYellowLabelsLeftAlignedOnTheirPlaces) {
    ChatLayer* ticker = shownTicker();
    EXPECT_EQ(ticker->getContentSize(), Size(480, 320));
    EXPECT_EQ(ticker->getAnchorPoint(), Point(0, 0));
    for (int n = 0; n < 2; ++n) {
        coreframework::CFLabelStroke* label = ticker->getLineLabel(n);
        EXPECT_EQ(label->getPosition(), n == 0 ? kLine0 : kLine1);
        EXPECT_EQ(label->getFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
        EXPECT_FLOAT_EQ(label->getFontSize(), 14);
        EXPECT_EQ(label->getColor(), kYellow);
        EXPECT_EQ(label->getAnchorPoint(), Point(0, 0.5f));
        EXPECT_FLOAT_EQ(label->getLineWidth(), 1);
        EXPECT_EQ(label->getLineColor(), Color3B(0, 0, 0));
        EXPECT_EQ(label->getString(), "");
    }
    EXPECT_EQ(ticker->getShowing(), 0);
}

TEST_F(ChatLayerTest, TheSystemChannelHasItsPrefixAndOthersNameTheSpeaker) {
    ChatLayer* ticker = shownTicker();
    struct Case {
        std::uint8_t channel;
        const char* expected;
    };
    // Channel 3 gets the fixed prefix and drops the sender's name, although 张三 is sent each time;
    // channels 0 to 2 put the name first.
    for (const Case c : {Case{3, "系统公告：大家好"}, Case{0, "张三说：大家好"}, Case{1, "张三说：大家好"},
                         Case{2, "张三说：大家好"}}) {
        SCOPED_TRACE(int(c.channel));
        deliver(ticker, chatLine(c.channel, "张三", "大家好"));
        EXPECT_EQ(line(ticker, 0), c.expected);
    }
}

TEST_F(ChatLayerTest, ChatTextsAreShownAsTheyAreAndNeverReadPastTheirFields) {
    ChatLayer* ticker = shownTicker();
    deliver(ticker, chatLine(0, "%s%n", "100%d %s"));
    EXPECT_EQ(line(ticker, 0), "%s%n说：100%d %s");
    // A name that fills its field without a terminator stops at the field.
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT full = chatLine(0, "", "hi");
    // Filling the whole arrays leaves no zero byte, so a plain C-string read would run on into the
    // memory after each field; the text has to be cut by the field's size.
    std::memset(full.senderName, 'A', sizeof full.senderName);
    std::memset(full.text, 'B', sizeof full.text);
    deliver(ticker, full);
    EXPECT_EQ(line(ticker, 0), std::string(39, 'A') + "说：" + std::string(150, 'B'));
}

TEST_F(ChatLayerTest, ALineSlidesInHoldsAMinuteAndLeavesAfterSixtyPointFourSeconds) {
    ChatLayer* ticker = shownTicker();
    coreframework::CFLabelStroke* label = ticker->getLineLabel(0);
    deliver(ticker, chatLine(0, "a", "one"));
    EXPECT_EQ(ticker->getShowing(), 1);
    EXPECT_EQ(label->getPosition(), Point(8, 38));
    EXPECT_EQ(label->getOpacity(), 0);
    stepFrames(1);  // starts the clock
    stepFrames(12);
    EXPECT_EQ(label->getPosition(), kLine0);
    EXPECT_EQ(label->getOpacity(), 255);
    // 0.2 s in, 60 s shown, 0.2 s out.
    stepFrames(3600 + 11);
    EXPECT_EQ(line(ticker, 0), "a说：one");
    EXPECT_LT(label->getOpacity(), 255);
    stepFrames(1);
    EXPECT_EQ(line(ticker, 0), "");
    EXPECT_EQ(ticker->getShowing(), 0);
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_EQ(label->getColor(), kYellow);
    EXPECT_TRUE(logged("1"));
    EXPECT_TRUE(logged("0"));
}

TEST_F(ChatLayerTest, ANewLinePushesThePreviousOneUpAndOutAndRestartsTheMinute) {
    ChatLayer* ticker = shownTicker();
    deliver(ticker, chatLine(0, "a", "one"));
    stepFrames(1);
    stepFrames(600);  // 10 s
    deliver(ticker, chatLine(0, "b", "two"));
    coreframework::CFLabelStroke* previous = ticker->getLineLabel(1);
    EXPECT_EQ(previous->getString(), "a说：one");
    EXPECT_EQ(previous->getPosition(), kLine0);
    EXPECT_EQ(previous->getOpacity(), 255);
    EXPECT_EQ(line(ticker, 0), "b说：two");
    stepFrames(1);
    stepFrames(12);
    EXPECT_EQ(previous->getPosition(), kLine1);
    EXPECT_EQ(previous->getOpacity(), 0);
    // The first line's end was cancelled: the second stays 60.4 s.
    stepFrames(3600 + 11);
    EXPECT_EQ(line(ticker, 0), "b说：two");
    EXPECT_EQ(ticker->getShowing(), 1);
    stepFrames(1);
    EXPECT_EQ(line(ticker, 0), "");
    EXPECT_EQ(ticker->getShowing(), 0);
}

TEST_F(ChatLayerTest, OnlyWholeChatLinesOfTheShownScreenAreShown) {
    ChatLayer* ticker = shownTicker();
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat = chatLine(3, "", "short");
    // One byte short of the struct: the packet is refused, and its type name appears in the log.
    ticker->onSocketDidReadData(bufferOf(chat, sizeof chat - 1));
    EXPECT_EQ(line(ticker, 0), "");
    EXPECT_TRUE(loggedContaining("MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT"));
    chat.id = 3;  // a broadcast, not a chat line
    deliver(ticker, chat);
    EXPECT_EQ(line(ticker, 0), "");

    // A ticker on a screen under a pushed one waits; shown again, it repeats
    // the last line the store kept.
    Scene* own = runningScene();
    director()->pushScene(Scene::create());
    stepFrames(1);
    ASSERT_NE(runningScene(), own);
    // The scene below is not running, so the delivered line is not shown. The store holds it, and
    // popping the upper scene makes the ticker enter again and read it back.
    data()->addChatInfo(chatLine(0, "kept", "last"));
    deliver(ticker, chatLine(0, "kept", "last"));
    EXPECT_EQ(line(ticker, 0), "");
    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(line(ticker, 0), "kept说：last");
    // Not on any screen: nothing either.
    RefPtr<ChatLayer> alone(ChatLayer::create());
    deliver(alone.get(), chatLine(0, "x", "y"));
    EXPECT_EQ(alone->getLineLabel(0)->getString(), "");
}

TEST_F(ChatLayerTest, EnteringTheStageRepeatsTheLastKeptLineWithoutSliding) {
    ChatLayer* empty = shownTicker();
    EXPECT_EQ(line(empty, 0), "");
    EXPECT_EQ(line(empty, 1), "");

    data()->addChatInfo(chatLine(0, "first", "1"));
    data()->addChatInfo(chatLine(3, "", "公告"));
    ChatLayer* ticker = shownTicker();
    EXPECT_EQ(line(ticker, 0), "系统公告：公告");
    EXPECT_EQ(line(ticker, 1), "");
    EXPECT_EQ(ticker->getLineLabel(0)->getOpacity(), 255);
    stepFrames(1);
    EXPECT_EQ(ticker->getLineLabel(0)->getPosition(), kLine0);
    // 60 s shown and 0.2 s out.
    stepFrames(3600 + 11);
    EXPECT_EQ(line(ticker, 0), "系统公告：公告");
    stepFrames(1);
    EXPECT_EQ(line(ticker, 0), "");
}

// ------------------------------------------------------ over the connection

namespace {

// A shown screen and a connection to a scripted server.
class ChatLayerNetworkTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_server = connectToPeer();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null connection or screen.
        ASSERT_NE(m_server, nullptr);
        m_screen = Layer::create();
        runNode(m_screen);
    }
    // A ticker on the screen, kept by the screen alone.
    ChatLayer* addTicker() {
        ChatLayer* ticker = ChatLayer::create();
        m_screen->addChild(ticker);
        stepFrames(1);
        return ticker;
    }
    void serverSendsChat() {
        const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat = chatLine(0, "王五", "你好");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&chat);
        // Sends the raw bytes of the struct, the same layout the ticker receives; they are copied
        // into Bytes, so the local packet may go out of scope.
        serverSends(*m_server, loopback::Bytes(bytes, bytes + sizeof chat));
    }

    std::shared_ptr<loopback::Connection> m_server;
    Layer* m_screen = nullptr;
};

}  // namespace

TEST_F(ChatLayerNetworkTest, ATickerHearsTheServersChatLinesWhileItLivesAndNotAfter) {
    ChatLayer* ticker = addTicker();
    serverSendsChat();
    EXPECT_EQ(ticker->getLineLabel(0)->getString(), "王五说：你好");

    // Gone: the next line reaches nobody freed.
    m_screen->removeChild(ticker);
    serverSendsChat();
    stepFrames(2);
}

TEST_F(ChatLayerNetworkTest, ATickerBuiltAsTheOldOneGoesHearsTheServer) {
    // The screen swaps its ticker within one frame; the new one often takes
    // the old one's memory, so the old one's leave must be over at once.
    ChatLayer* old = addTicker();
    m_screen->removeChild(old);
    EXPECT_FALSE(coreframework::CFNetwork::sharedNetwork()->isInRemoveList(old));
    ChatLayer* ticker = ChatLayer::create();
    m_screen->addChild(ticker);

    serverSendsChat();
    EXPECT_EQ(ticker->getLineLabel(0)->getString(), "王五说：你好");
}
