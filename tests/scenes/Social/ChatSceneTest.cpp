/*
 * Runs the chat window against a scripted server and checks what it shows, sends and drops. Lines
 * reach the window in two ways: from the store when the list is built, and from pushes while it is
 * open. Either way a line becomes a block of labels with a name button beside it, and both are
 * read back by the same index. In the other direction, text typed into the input passes a row of
 * checks before a (24,0) goes out. Some state, such as the mask and the visibility of lines,
 * changes only with a frame, which is why frames are stepped before it is checked.
 */
#include <set>

#include "Scenes/Social/SocialMessages.h"
#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Counts pieces and not bytes: 40 times 汉 is 120 bytes. Zero times gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The helpers build the stored lines, the text they should show and the request a typed line
// should produce, so a test can compare whole values.
class ChatSceneTest : public SocialTest {
protected:
    // n world lines "line 1" ... "line n" from one sender in the store.
    static void storeLines(int n, std::uint8_t channel = CHAT_CHANNEL_WORLD) {
        for (int i = 1; i <= n; ++i)
            GlobalData::sharedData()->addChatInfo(chatLine(channel, kFriendA, "line " + std::to_string(i)));
    }
    // The prefix a world line from kFriendA gets on the screen; the text follows the colon
    // directly.
    static std::string worldText(const std::string& text) {
        return std::string("【世界】") + kFriendA + " 说：" + text;
    }
    engine::TextField* input() const { return findByName<engine::TextField>("m_lblInput"); }
    // The (24,0) the client sends for a line.
    static Bytes chatRequest(const std::string& text, const std::string& partner = "") {
        // The length counts the text and its terminator, so "hello" gives 6. The next byte is 1
        // for a private line and 0 otherwise. Name and text then fill fixed fields of 37 and 150
        // bytes, whatever their real length.
        return game(24, 0)
            .u16(static_cast<std::uint16_t>(text.size() + 1))
            .u8(partner.empty() ? 0 : 1)
            .text(partner, 37)
            .text(text, 150);
    }
    // Where the node's lower left corner is on the screen. Unlike a position inside the scrolled
    // container this takes the scroll offset into account, so it shows whether a line has moved
    // for the reader.
    static engine::Point worldOf(engine::Node* node) { return node->convertToWorldSpace(engine::Point(0, 0)); }
};

TEST_F(ChatSceneTest, OpensInTheWorldChannelWithEveryMemberBound) {
    // A count above zero, so that the check for 0 below proves that opening the window clears it.
    GlobalData::sharedData()->setUnreadChatMsg(7);
    ChatScene* chat = runChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_FALSE(findByName("m_lyrPrivate")->isVisible());
    EXPECT_EQ(findByName("m_lyrPrivate")->getZOrder(), 99);
    EXPECT_FALSE(item("m_btnWorld")->isEnabled());
    EXPECT_FALSE(item("m_btnAll")->isEnabled()) << "as the layout has it";
    EXPECT_TRUE(item("m_btnPM")->isEnabled());
    EXPECT_FALSE(findByName("m_lblPrivateChatName")->isVisible());
    // The mask is brought in line with the caption during a frame, so it is checked after one.
    stepFrames(1);
    EXPECT_FALSE(findByName("m_spMask")->isVisible());
    EXPECT_EQ(GlobalData::sharedData()->getUnreadChatMsg(), 0);
    EXPECT_TRUE(logged("loading.....successed!"));
    // A set drops duplicates, so it reaches nine entries only if no two buttons share a tag.
    std::set<int> tags;
    for (const char* button : {"m_btnClose", "m_btnWorld", "m_btnSend", "m_btnPageDown", "m_btnAll", "m_btnPM",
                               "m_btnPrvClose", "m_btnAddFriend", "m_btnClickFriend"})
        tags.insert(item(button)->getTag());
    EXPECT_EQ(tags.size(), 9u) << "the nine buttons are told apart by their tags";

    engine::ScrollView* view = chat->getChatView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), findByName("m_lyrScrollViewLoc"));
    EXPECT_EQ(view->getPosition(), engine::Point(25, 65));
    EXPECT_EQ(view->getViewSize(), engine::Size(426, 200));
    // A starting size that has nothing to do with lines. The first push replaces it with the
    // view's width and the real height of the blocks.
    EXPECT_EQ(view->getContentSize(), engine::Size(500, 400)) << "until the first line";
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::Vertical);
    EXPECT_NE(view->getScrollBarTrack(), nullptr);
    EXPECT_EQ(chat->getLineCount(), 0u);
}

// A cut falls at 58 bytes or, when that would split a character, before the character. With
// four-byte characters, 14 make 56 bytes and a 15th would reach 60, so 16 of them give lines of 56
// and 8. One letter and 19 Chinese characters make exactly 58, which leaves the 20th alone with
// its 3 bytes.
TEST_F(ChatSceneTest, DisplayLinesAreCutEvery58BytesAndNeverInsideACharacter) {
    const std::string ascii = repeat("0123456789", 12);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::size_t> lineBytes;
    } cases[] = {
        {"120 ASCII bytes", ascii, {58, 58, 4}},
        {"58 bytes make one line", ascii.substr(0, 58), {58}},
        {"59 bytes make two", ascii.substr(0, 59), {58, 1}},
        // 19 characters are 57 bytes; the 20th straddles the mark and starts the next line.
        {"Chinese", repeat("汉", 40), {57, 57, 6}},
        {"a letter before Chinese", "a" + repeat("汉", 20), {58, 3}},
        {"four-byte characters", repeat("\xF0\x9F\x98\x80", 16), {56, 8}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = ChatScene::getStringArrayLines(c.text);
        std::vector<std::size_t> bytes;
        std::string joined;
        for (const std::string& line : lines) {
            bytes.push_back(line.size());
            joined += line;
            // The length joined so far is also the offset of the cut in the whole text.
            // utf8CharacterStart giving back that same offset means that the cut lies between two
            // characters.
            EXPECT_EQ(engine::utf8CharacterStart(c.text, joined.size()), joined.size()) << "a whole character ends it";
        }
        EXPECT_EQ(bytes, c.lineBytes);
        // Nothing is lost or added at the cuts, not even a space.
        EXPECT_EQ(joined, c.text);
    }
}

// Each display line is 15 high and the blocks are stacked from the bottom, so every position here
// is a multiple of 15.
TEST_F(ChatSceneTest, ALineBlockStacksItsLinesAndCarriesTheSendersNameOverTheFirst) {
    ChatScene* chat = runChat();
    // "【世界】青云子 说：" is 28 bytes; with 100 more, three lines.
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, repeat("x", 100))));
    ASSERT_EQ(chat->getLineCount(), 1u);
    engine::Node* block = chat->getLineBlock(0);
    ASSERT_EQ(block->getChildrenCount(), 3u);
    // 128 bytes are cut into 58, 58 and 12: three labels of 15 make 45.
    EXPECT_EQ(block->getContentSize().height, 45.f);
    EXPECT_EQ(block->getAnchorPoint(), engine::Point(0, 0));
    for (std::size_t i = 0; i < 3; ++i) {
        auto* label = static_cast<engine::LabelTTF*>(block->getChildAt(i));
        // Child 0 is the lowest label, so the children run from the last line of the text up to
        // the first.
        EXPECT_EQ(label->getPosition(), engine::Point(0, 15.f * static_cast<float>(i))) << "the last line at y 0";
        EXPECT_EQ(label->getColor(), engine::Color3B(221, 214, 37)) << "a world line";
        EXPECT_EQ(label->getFontSize(), 15.f);
    }
    engine::Menu* name = chat->getNameButton(0);
    EXPECT_EQ(name->getParent(), chat->getChatView()->getContainer());
    // The sender's name is in the first line, which is the top label of three, hence y 30.
    EXPECT_EQ(name->getPosition(), engine::Point(60, 30));
    auto* button = dynamic_cast<engine::MenuItemSprite*>(name->getChildAt(0));
    ASSERT_NE(button, nullptr);
    auto* label = dynamic_cast<coreframework::CFLabelStroke*>(button->getNormalImage());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), kFriendA);
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 125, 255));
    // The button is as large as the name itself, so a tap beside the name does not hit it.
    EXPECT_EQ(name->getContentSize(), label->getContentSize());
    EXPECT_EQ(chat->getChatView()->getContentSize(), engine::Size(426, 45));

    // A system line has no name to tap.
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_SYSTEM, "", "维护通知")));
    ASSERT_EQ(chat->getLineCount(), 2u);
    EXPECT_EQ(lineTexts(chat)[1], "【系统】：维护通知");
    EXPECT_EQ(chat->getNameButton(1)->getPosition(), engine::Point(60, 0));
    // A block without a sender still gets an entry among the name buttons, which keeps both lists
    // on the same index. What it holds is just not a MenuItemSprite.
    EXPECT_EQ(dynamic_cast<engine::MenuItemSprite*>(chat->getNameButton(1)->getChildAt(0)), nullptr);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(chat->getLineBlock(1)->getChildAt(0))->getColor(),
              engine::Color3B(199, 61, 51));
    EXPECT_EQ(chat->getLineBlock(0)->getPositionY(), 15.f) << "older lines moved up";
    // The name button moves with its block: 30 and the 15 of the new line give 45.
    EXPECT_EQ(chat->getNameButton(0)->getPositionY(), 45.f);
}

TEST_F(ChatSceneTest, AHistoryOf250ShowsTheLast100AndPushesKeep101) {
    storeLines(250);
    ChatScene* chat = runChat();
    ASSERT_EQ(chat->getLineCount(), 100u);
    EXPECT_EQ(lineTexts(chat).front(), worldText("line 151"));
    EXPECT_EQ(lineTexts(chat).back(), worldText("line 250"));
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "line 251")));
    EXPECT_EQ(chat->getLineCount(), 101u) << "one more than a rebuild shows";
    EXPECT_EQ(lineTexts(chat).front(), worldText("line 151"));
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "line 252")));
    EXPECT_EQ(chat->getLineCount(), 101u);
    EXPECT_EQ(lineTexts(chat).front(), worldText("line 152"));
    EXPECT_EQ(lineTexts(chat).back(), worldText("line 252"));
    // 101 blocks and 101 name buttons. Were a dropped line to leave its button behind, the count
    // would be higher.
    EXPECT_EQ(chat->getChatView()->getContainer()->getChildrenCount(), 202u) << "a name button per block";
}

// Pushes shift the older lines up inside the container. Whether the view moves with them depends
// on where the reader is: away from the bottom the offset makes up for the shift, at the bottom it
// stays 0.
TEST_F(ChatSceneTest, AReaderOfOlderLinesKeepsHisPlaceAndOneAtTheBottomStaysThere) {
    storeLines(20);
    ChatScene* chat = runChat();
    engine::ScrollView* view = chat->getChatView();
    // A rebuild fills the view from the top: the oldest line under its top edge.
    EXPECT_EQ(view->getContentOffset().y, 200.f - 300.f);
    // The view starts at y 65 and is 200 high, so a line of 15 directly under its top edge has its
    // lower corner at 250.
    EXPECT_EQ(worldOf(chat->getLineBlock(0)).y, 65.f + 200.f - 15.f);

    const engine::Point reading = worldOf(chat->getLineBlock(3));
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "new")));
    EXPECT_EQ(worldOf(chat->getLineBlock(3)), reading) << "the lines being read stay put";
    // The new line raised the others by 15, and the offset went from -100 to -115 to cancel that
    // on the screen.
    EXPECT_EQ(view->getContentOffset().y, -115.f);

    tap(item("m_btnPageDown"));
    // The page down button does not have to arrive within the frame of the tap, so some time
    // passes before the offset is read.
    stepSeconds(0.3);
    EXPECT_EQ(view->getContentOffset().y, 0.f);
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "newer")));
    EXPECT_EQ(view->getContentOffset().y, 0.f) << "at the bottom the view stays at the bottom";
    EXPECT_EQ(worldOf(chat->getLineBlock(chat->getLineCount() - 1)).y, 65.f);
}

// 100 lines are 1500 high and the view 200, so the offset starts at -1300. Block i lies at (99 -
// i) * 15 in the container: block 30 is then 265 below the view's bottom and shown, block 40 is
// 415 below and hidden. After the page down the offset is 0 and block 0 lies at 1485, far above
// the view's top at 200.
TEST_F(ChatSceneTest, LinesFarOutsideTheViewAreHidden) {
    storeLines(100);
    ChatScene* chat = runChat();
    // Visibility is worked out in a frame, so one has to pass after building the list and again
    // after scrolling.
    stepFrames(1);
    // The top is shown: the newest lines lie far below the view's bottom.
    EXPECT_TRUE(chat->getLineBlock(0)->isVisible());
    EXPECT_TRUE(chat->getLineBlock(30)->isVisible()) << "within 320 below the view";
    EXPECT_FALSE(chat->getLineBlock(40)->isVisible());
    EXPECT_FALSE(chat->getLineBlock(99)->isVisible());
    // A name button is hidden together with its block.
    EXPECT_FALSE(chat->getNameButton(99)->isVisible());
    tap(item("m_btnPageDown"));
    stepSeconds(0.3);
    stepFrames(1);
    EXPECT_TRUE(chat->getLineBlock(99)->isVisible());
    EXPECT_FALSE(chat->getLineBlock(0)->isVisible()) << "more than 30 above the view's top";
}

// The first four messages must add no line: one cut short by a byte, one without text, an
// announcement with its flag at 0 and one too short to reach its text. The two announcements after
// them do add lines, so the count of 0 is checked in between.
TEST_F(ChatSceneTest, ShortPushesAndEmptyLinesAreDroppedAnAnnouncementOnlyWithItsFlag) {
    ChatScene* chat = runChat();
    const Bytes whole = chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "hello"));
    serverSends(*m_game, Bytes(whole.begin(), whole.end() - 1));
    EXPECT_TRUE(loggedContaining("chat line of 236 bytes dropped"));
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "")));
    EXPECT_TRUE(logged("Recived empty message!!!!!"));
    serverSends(*m_game, game(24, 2).u8(0).zeros(2).text("不显示", 20));
    // Ten bytes come before the body, and flag and filler make 12. A second filler byte would be
    // needed before any text could begin.
    serverSends(*m_game, game(24, 2).u8(1).zeros(1));
    EXPECT_TRUE(loggedContaining("announcement of 12 bytes dropped"));
    EXPECT_EQ(chat->getLineCount(), 0u);

    // The text runs to its terminator or the message's end, cut to its field.
    serverSends(*m_game, game(24, 2).u8(1).zeros(2).text(repeat("a", 200), 200));
    // The text fills its 6 bytes without a terminator, so the end of the message has to end it.
    serverSends(*m_game, game(24, 2).u8(1).zeros(2).text("维护", 6));
    EXPECT_THAT(lineTexts(chat), ElementsAre("【公告】：" + repeat("a", 149), "【公告】：维护"));
    EXPECT_EQ(dynamic_cast<engine::MenuItemSprite*>(chat->getNameButton(1)->getChildAt(0)), nullptr);
}

// The filter works on both ways in: turning it on rebuilds the list from the private lines in the
// store, and afterwards pushes of other channels are ignored while private ones are added.
TEST_F(ChatSceneTest, ThePrivateFilterShowsPrivateLinesOnlyAndIgnoresTheOthers) {
    GlobalData* data = GlobalData::sharedData();
    data->addChatInfo(chatLine(CHAT_CHANNEL_WORLD, kFriendA, "w1"));
    data->addChatInfo(chatLine(CHAT_CHANNEL_PRIVATE, kFriendB, "p1"));
    data->addChatInfo(chatLine(CHAT_CHANNEL_SYSTEM, "", "s1"));
    data->addChatInfo(chatLine(CHAT_CHANNEL_PRIVATE, kFriendB, "p2"));
    ChatScene* chat = runChat();
    EXPECT_EQ(chat->getLineCount(), 4u);
    tap(item("m_btnPM"));
    EXPECT_TRUE(chat->isPrivateOnly());
    EXPECT_FALSE(item("m_btnPM")->isEnabled());
    EXPECT_TRUE(item("m_btnAll")->isEnabled());
    const std::string b = std::string("【私聊】") + kFriendB + " 说：";
    EXPECT_THAT(lineTexts(chat), ElementsAre(b + "p1", b + "p2"));
    for (std::uint8_t channel : {CHAT_CHANNEL_WORLD, CHAT_CHANNEL_SYSTEM, CHAT_CHANNEL_ANNOUNCEMENT})
        serverSends(*m_game, chatPush(chatLine(channel, kFriendA, "not here")));
    // Announcements arrive as a message of their own and must pass the same filter.
    serverSends(*m_game, game(24, 2).u8(1).zeros(2).text("公告", 10));
    EXPECT_EQ(chat->getLineCount(), 2u);
    serverSends(*m_game, chatPush(chatLine(CHAT_CHANNEL_PRIVATE, kFriendB, "p3")));
    EXPECT_EQ(chat->getLineCount(), 3u);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(chat->getLineBlock(2)->getChildAt(0))->getColor(),
              engine::Color3B(95, 204, 198));

    tap(item("m_btnAll"));
    EXPECT_FALSE(chat->isPrivateOnly());
    EXPECT_EQ(chat->getLineCount(), 4u) << "the store's lines: the pushes above went to no store here";
}

// The first check that fails decides the dialog. The third row breaks three rules at once, with
// its word, level 2 and 40 characters, and gets the answer for the word. The length rows fit a
// count of one per letter and two per longer character, with a limit of 35: 17 Chinese characters
// and a letter make 35 and pass, 18 make 36 and do not. Bytes do not decide it, since 17 four-byte
// characters are 68 bytes and pass.
TEST_F(ChatSceneTest, SendingChecksWordsThenTheCityThenEmptinessThenLength) {
    struct Case {
        const char* what;
        std::uint32_t cityLevel;
        std::string text;
        const char* dialog;  // nullptr: sent
    } cases[] = {
        {"a sensitive word", 15, "oh fuck", "您的输入包含敏感词，请重新输入！"},
        {"one with spaces between its bytes", 15, "f u c k", "您的输入包含敏感词，请重新输入！"},
        {"a sensitive word wins below level 15 and over length", 2, repeat("法轮", 20),
         "您的输入包含敏感词，请重新输入！"},
        {"below level 15", 14, "hello", "主城15级后才发表内容！"},
        {"empty", 15, "", "请输入内容！"},
        {"35 letters", 15, repeat("a", 35), nullptr},
        {"36 letters", 15, repeat("a", 36), "聊天内容不能超过17个汉字或35个英文！"},
        {"17 Chinese", 15, repeat("汉", 17), nullptr},
        {"18 Chinese", 15, repeat("汉", 18), "聊天内容不能超过17个汉字或35个英文！"},
        {"17 Chinese and a letter", 15, repeat("汉", 17) + "a", nullptr},
        {"18 two-byte characters", 15, repeat("é", 18), "聊天内容不能超过17个汉字或35个英文！"},
        {"17 four-byte characters", 15, repeat("\xF0\x9F\x98\x80", 17), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each row before the screen opens, so no row inherits the level of the one
        // before.
        setBuildingLevel(c.cityLevel);
        runChat();
        // The input has the keyboard before sending, so the check for no owner after a sent line
        // means that sending released it.
        input()->attachWithIME();
        input()->setString(c.text);
        tap(item("m_btnSend"));
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "提示");
            EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
            EXPECT_THAT(newBodies(), IsEmpty());
            EXPECT_EQ(input()->getString(), c.text) << "a refused line stays";
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            // The request must arrive exactly once and be a world line, as no partner is set.
            EXPECT_THAT(newBodies(1), ElementsAre(chatRequest(c.text)));
            EXPECT_EQ(input()->getString(), "");
            EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr);
            EXPECT_FALSE(loadingShown());
            EXPECT_EQ(screen<ChatScene>()->getLineCount(), 0u) << "shown when the server sends it back";
        }
    }
}

// The partner stays set until the world button clears him, and the request shows which mode is on
// by its private byte and the name field.
TEST_F(ChatSceneTest, PrivateModeSendsToThePartnerUntilTheWorldButton) {
    ChatScene* chat = runChat();
    // With false as the second argument the name panel stays closed; the touch test further down
    // passes true and finds the picked name on the screen.
    chat->setPrivateMode(kFriendB, false);
    EXPECT_EQ(labelText("m_lblPrivateChatName"), std::string("与") + kFriendB + "进行私聊中");
    EXPECT_TRUE(findByName("m_lblPrivateChatName")->isVisible());
    EXPECT_TRUE(item("m_btnWorld")->isEnabled());
    EXPECT_FALSE(findByName("m_lyrPrivate")->isVisible());
    stepFrames(1);
    EXPECT_TRUE(findByName("m_spMask")->isVisible()) << "shown with the caption";
    input()->setString("在吗");
    tap(item("m_btnSend"));
    EXPECT_THAT(newBodies(1), ElementsAre(chatRequest("在吗", kFriendB)));

    tap(item("m_btnWorld"));
    EXPECT_EQ(chat->getPrivatePartner(), "");
    EXPECT_FALSE(findByName("m_lblPrivateChatName")->isVisible());
    EXPECT_FALSE(item("m_btnWorld")->isEnabled());
    stepFrames(1);
    EXPECT_FALSE(findByName("m_spMask")->isVisible());
    input()->setString("大家好");
    tap(item("m_btnSend"));
    EXPECT_THAT(newBodies(1), ElementsAre(chatRequest("大家好")));
}

// Both texts are cut so that a terminator still fits and no character is split. Twelve characters
// of three bytes fill the name's 36 bytes exactly.
TEST_F(ChatSceneTest, ALongPartnerNameIsCutAtAWholeCharacter) {
    // 13 characters of three bytes: 39 bytes, more than the field's 36.
    const std::string name = repeat("长", 13);
    socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT line("hi", name);
    EXPECT_EQ(recordText(line.target), repeat("长", 12));
    EXPECT_EQ(line.target[36], '\0');
    socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT world(repeat("汉", 60));
    EXPECT_EQ(recordText(world.text), repeat("汉", 49)) << "147 bytes: the 50th would pass 149";
    // The 147 bytes that were kept and the terminator, not the 180 bytes that were passed in.
    EXPECT_EQ(world.length, 148);
    EXPECT_EQ(world.privately, 0);
}

// Both ways out are played with a new screen each, since leaving ends the one before.
TEST_F(ChatSceneTest, TheCloseButtonAndTheBackKeyReturnToTheTownWithTheBadgeCleared) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        runChat();
        // Set after the window has opened. Opening clears the count as well, so a value set
        // earlier would not show that leaving does it.
        GlobalData::sharedData()->setUnreadChatMsg(3);
        if (back)
            pressBack();
        else
            tap(item("m_btnClose"));
        EXPECT_EQ(GlobalData::sharedData()->getUnreadChatMsg(), 0);
        EXPECT_TRUE(awaitScreen("MainScene"));
    }
}

// Whether the keyboard stays depends on where the touch ends: on the input or the picked name it
// stays, elsewhere it closes.
TEST_F(ChatSceneTest, ATouchEndingOutsideTheInputAndThePickedNameClosesTheKeyboard) {
    ChatScene* chat = runChat();
    // Passing true brings up the picked name, which is tapped below.
    chat->setPrivateMode(kFriendA, true);
    tap(input());
    ASSERT_TRUE(input()->isAttachedWithIME());
    tap(input());
    EXPECT_TRUE(input()->isAttachedWithIME()) << "a touch in the field keeps it";
    tap(findByName("m_lblName"));
    EXPECT_TRUE(input()->isAttachedWithIME()) << "so does one on the picked name";
    // A point on neither the input nor the name.
    tapAt(engine::Point(240, 300));
    EXPECT_FALSE(input()->isAttachedWithIME());
}

// The width is checked before a letter is added and not after. At 7.5 a letter, 37 take 277.5 of
// 280, so one more is accepted although it ends at 285. With 285 already there, the next is
// refused.
TEST_F(ChatSceneTest, TheInputTakesNoMoreOnceItsTextFillsTheField) {
    runChat();
    input()->attachWithIME();
    // 37 letters are 277.5 wide in the 280-wide field; 38 are 285.
    input()->setString(repeat("a", 37));
    input()->insertText("b");
    EXPECT_EQ(input()->getString(), repeat("a", 37) + "b");
    // The length logged is the one before the new letter.
    EXPECT_TRUE(logged("Chat lenth: 37"));
    input()->insertText("c");
    EXPECT_EQ(input()->getString(), repeat("a", 37) + "b") << "refused";
    // The return key is handled although the field is full; were it refused like a letter, the
    // keyboard could not be closed with it.
    input()->insertText("\n");
    EXPECT_FALSE(input()->isAttachedWithIME()) << "the return key still closes the keyboard";
}

}  // namespace
