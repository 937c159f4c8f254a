/*
 * Drives the friend panel over the running town against a scripted peer. A test fills the friend
 * store in GlobalData, opens the panel by the town's button, then plays the server's part with
 * serverSends and takes the client's requests with newBodies. Requests taken once are not seen
 * again, so each expected one has to be taken before the next check. The panel rebuilds its list
 * from the store, so where the real server would push a change, the test writes it there before
 * sending the answer. Answers are obeyed only while their request is out, which several tests
 * check by sending one unasked.
 */
#include <algorithm>
#include <array>
#include <set>

#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class FriendSceneTest : public SocialTest {
protected:
    // Three friends: A (key 3) and C (key 7) online, B (key 5) offline.
    void storeThree() {
        // The store already has A and C online, but the list shows everyone offline until the
        // states arrive. The order of adding is the list order that later checks rely on.
        GlobalData* data = GlobalData::sharedData();
        data->addFriendInfo(friendRecord(3, kFriendA, 11, true));
        data->addFriendInfo(friendRecord(5, kFriendB, 12, false, 5));
        data->addFriendInfo(friendRecord(7, kFriendC, 13, true));
    }
    // The town, then its friend button; the panel's state request is out.
    FriendScene* openPanel() {
        // Skipped when the town is already running, so a test can open the panel a second time.
        // The request that the town sends on entry is taken here, leaving only the panel's own for
        // the check below.
        if (runningScreen() != "MainScene") {
            runTown();
            EXPECT_THAT(newBodies(1), ElementsAre(game(30, 0).bytes()));
        }
        EXPECT_TRUE(town()->isTouchGiven());
        tap(item("m_friendBtn"));
        std::vector<FriendScene*> panels = findAll<FriendScene>();
        // An EXPECT doesn't stop the function, so the count is tested again before the first entry
        // is read. Null tells the caller that no single panel was found.
        EXPECT_EQ(panels.size(), 1u);
        if (panels.size() != 1) return nullptr;
        // Where it stood before any frame moved it.
        m_placedAt = panels[0]->getParent()->getPosition();
        m_dimmedAt = findByName<engine::LayerColor>("m_lyrFriend")->getOpacity();
        // The state request goes out on opening and stays unanswered until a test sends states().
        EXPECT_THAT(newBodies(1), ElementsAre(stateRequest()));
        return panels[0];
    }
    // 0.35 s is enough for the slide to end and the town to be dimmed. The states are still
    // awaited afterwards.
    FriendScene* openPanelAndWait() {
        FriendScene* panel = openPanel();
        stepSeconds(0.35);
        return panel;
    }
    static Bytes stateRequest() { return game(26, 4); }
    // Each entry is key, level and online flag, written as 1 + 2 + 1 bytes after a one-byte count.
    // The default of -1 writes the true number of entries; another value makes a body whose count
    // disagrees with its contents.
    static Body states(const std::vector<std::array<std::uint16_t, 3>>& entries, int count = -1) {
        Body body = game(26, 5);
        body.u8(static_cast<std::uint8_t>(count < 0 ? entries.size() : static_cast<std::size_t>(count)));
        for (const auto& e : entries)
            body.u8(static_cast<std::uint8_t>(e[0])).u16(e[1]).u8(static_cast<std::uint8_t>(e[2]));
        return body;
    }
    // The cells from the list's top down: each friend's name, with "*" when shown online.
    std::vector<std::string> shownList(FriendScene* panel) const {
        // Sorts a copy by height on the stage, since the cell array need not follow the order on
        // screen. World y grows upward, so the larger y comes first. A white portrait is what
        // marks a friend as online.
        std::vector<SVFriendCell*> cells;
        engine::Array* all = panel->getFriendCells();
        for (std::size_t i = 0; i < all->count(); ++i) cells.push_back(all->at<SVFriendCell>(i));
        std::sort(cells.begin(), cells.end(), [](SVFriendCell* a, SVFriendCell* b) {
            return a->convertToWorldSpace(engine::Point()).y > b->convertToWorldSpace(engine::Point()).y;
        });
        std::vector<std::string> out;
        for (SVFriendCell* cell : cells)
            out.push_back(cell->getNameLabel()->getString() +
                          (cell->getPortrait()->getColor() == engine::colors::white ? "*" : ""));
        return out;
    }
    // A cell's tag is its friend's key. Rebuilding the list can replace the cells, so look one up
    // again after an answer. Null when the key is not listed.
    SVFriendCell* cellOf(FriendScene* panel, std::uint8_t key) const {
        engine::Array* all = panel->getFriendCells();
        for (std::size_t i = 0; i < all->count(); ++i)
            if (all->at<SVFriendCell>(i)->getTag() == key) return all->at<SVFriendCell>(i);
        return nullptr;
    }
    engine::TextField* nameField() const { return findByName<engine::TextField>("m_lblSrcName"); }
    // The field is given the keyboard first, so that a test can see the search take it away again.
    void askToAdd(const std::string& name) {
        nameField()->attachWithIME();
        nameField()->setString(name);
        tap(item("m_btnSearch"));
    }
    MainScene* town() const { return MainScene::sharedTown(); }

    // The position of the panel's holder, which is the node that slides, taken before the first
    // frame.
    engine::Point m_placedAt;
    // The opacity of the dimming layer at that same moment.
    std::uint8_t m_dimmedAt = 0;
};

TEST_F(FriendSceneTest, SlidesInOverTheTownWithEveryoneOfflineUntilTheirStatesArrive) {
    storeThree();
    FriendScene* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    engine::Node* holder = panel->getParent();
    EXPECT_EQ(holder->getParent(), town());
    // The holder starts 580 to the right and slides to 0.
    EXPECT_EQ(m_placedAt, engine::Point(580, 0));
    EXPECT_FALSE(town()->isTouchGiven());
    EXPECT_EQ(m_dimmedAt, 0) << "not dimmed while it slides in";
    EXPECT_FALSE(findByName("m_lyrFriControl")->isVisible());
    // A set drops duplicates, so two buttons sharing a tag would leave fewer than six.
    std::set<int> tags;
    for (const char* button : {"m_btnSearch", "m_btnFriend", "m_btnClose", "m_btnPrivate", "m_btnDelete", "m_btnBless"})
        tags.insert(findByName(button)->getTag());
    EXPECT_EQ(tags.size(), 6u) << "the six buttons are told apart by their tags";
    EXPECT_THAT(shownList(panel), ElementsAre(kFriendA, kFriendB, kFriendC)) << "everyone offline, in list order";
    engine::ScrollView* list = panel->getFriendScrollView();
    EXPECT_EQ(list->getParent(), findByName("m_lyrScrollView"));
    EXPECT_EQ(list->getPosition(), engine::Point(324, 25));
    EXPECT_EQ(list->getViewSize(), engine::Size(160, 241));
    // Rows are 68 apart with the last gap of 2 left off: 68 x 3 - 2 = 202.
    EXPECT_EQ(list->getContentSize(), engine::Size(160, 68 * 3 - 2));
    stepSeconds(0.35);
    EXPECT_EQ(holder->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(findByName<engine::LayerColor>("m_lyrFriend")->getOpacity(), 125) << "dimmed once it arrived";

    // A levels up and goes offline, B comes online.
    serverSends(*m_game, states({{3, 21, 0}, {5, 22, 1}, {7, 23, 1}}));
    // Friends online come first, each group keeping its list order: B and C, then A.
    EXPECT_THAT(shownList(panel), ElementsAre(std::string(kFriendB) + "*", std::string(kFriendC) + "*", kFriendA));
    const std::vector<SFriendInfoToClient> stored = GlobalData::sharedData()->getFriendList();
    // Only the cells change places. The store keeps A, B, C, so index 0 is still A and index 1
    // still B.
    EXPECT_EQ(stored[0].level, 21);
    EXPECT_EQ(stored[0].online, 0);
    EXPECT_EQ(stored[1].online, 1);
    EXPECT_EQ(cellOf(panel, 5)->getLevelLabel()->getString(), "LV: 22");

    // The one state request was used up by the answer above, so this second one must not touch the
    // store.
    serverSends(*m_game, states({{3, 30, 1}}));
    EXPECT_EQ(GlobalData::sharedData()->getFriendList()[0].level, 21) << "nothing was asked";
}

TEST_F(FriendSceneTest, TheStatesReorderTheListWithoutMovingIt) {
    GlobalData* data = GlobalData::sharedData();
    for (std::uint8_t key = 0; key < 100; ++key)
        data->addFriendInfo(friendRecord(key, "友" + std::to_string(key), 10, false));
    FriendScene* panel = openPanelAndWait();
    engine::ScrollView* list = panel->getFriendScrollView();
    EXPECT_EQ(panel->getFriendCells()->count(), 100u);
    EXPECT_EQ(list->getContentSize().height, 68.f * 100 - 2);
    // Far from both ends: 100 rows make 6798, so the offset could run down to 241 - 6798 = -6557.
    // A rebuild that reset the list to either end would show.
    list->setContentOffset(engine::Point(0, -3000));
    serverSends(*m_game, states({{99, 10, 1}, {50, 10, 1}}));
    EXPECT_EQ(panel->getFriendScrollView()->getContentOffset(), engine::Point(0, -3000));
    // The answer names 99 before 50, but the list puts 50 first: order among those online comes
    // from the list, not from the answer.
    EXPECT_EQ(shownList(panel)[0], "友50*");
    EXPECT_EQ(shownList(panel)[1], "友99*");
}

TEST_F(FriendSceneTest, StatesShortOfTheirCountAreDroppedWhole) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    // Claims three entries and carries two. The logged size is 10 bytes ahead of the contents, 1
    // for the count and 2 x 4 for the entries, 19 in all.
    serverSends(*m_game, states({{3, 40, 0}, {5, 40, 1}}, 3));
    EXPECT_TRUE(loggedContaining("friend states of 19 bytes for 3 friends dropped"));
    // The length is checked before any entry is applied, so A keeps level 11 although its own
    // entry was complete.
    EXPECT_EQ(GlobalData::sharedData()->getFriendList()[0].level, 11) << "not even the entries that came";
    EXPECT_THAT(shownList(panel), ElementsAre(kFriendA, kFriendB, kFriendC));
}

TEST_F(FriendSceneTest, TheControlPanelOfAFriendAllowsAPrivateChatOnlyWhileHeIsOnline) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    // No states have been answered here and every cell still looks offline. The chat button goes
    // by the flag in the store, which is on for A and off for B.
    struct Case {
        std::uint8_t key;
        const char* name;
        bool online;
    } cases[] = {{3, kFriendA, true}, {5, kFriendB, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(cellOf(panel, c.key));
        EXPECT_EQ(panel->getSelectedKey(), c.key);
        EXPECT_TRUE(findByName("m_lyrFriControl")->isVisible());
        EXPECT_EQ(labelText("m_lblFriName"), c.name);
        EXPECT_EQ(labelText("m_lblSurplus"), "剩余:");
        EXPECT_EQ(item("m_btnPrivate")->isEnabled(), c.online);
        // While the control panel is open, the main menu and the list under it take no touches;
        // closing it gives both back.
        EXPECT_FALSE(findByName<engine::Menu>("m_menuMain")->isEnabled());
        EXPECT_FALSE(panel->getFriendScrollView()->isTouchEnabled());
        tap(item("m_btnClose"));
        EXPECT_FALSE(findByName("m_lyrFriControl")->isVisible());
        EXPECT_TRUE(findByName<engine::Menu>("m_menuMain")->isEnabled());
        EXPECT_TRUE(panel->getFriendScrollView()->isTouchEnabled());
    }
    // The back key closes only the control panel.
    tap(cellOf(panel, 7));
    // The first back press is used up by the control panel, and the friend panel stays on the
    // town.
    pressBack();
    EXPECT_FALSE(findByName("m_lyrFriControl")->isVisible());
    EXPECT_EQ(panel->getParent()->getParent(), town());
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(FriendSceneTest, AddingByNameAsksFirstAndRefusesWhatItCanSee) {
    storeThree();
    openPanelAndWait();
    // An empty name is refused at once, without the question.
    askToAdd("");
    EXPECT_THAT(dialogMessages(), ElementsAre("搜索名字不能为空！"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.2);

    // The question comes first in each case, and the client's own refusal only after the
    // confirmation. Names are compared exactly: a trailing space makes A's name a different one,
    // which is sent.
    struct Case {
        const char* what;
        std::string name;
        const char* refusal;  // nullptr: sent
    } cases[] = {
        {"a friend already", kFriendA, "该玩家已经是你的好友!"},
        {"not quite a friend's name", std::string(kFriendA) + " ", nullptr},
        {"someone new", "新人", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        askToAdd(c.name);
        ASSERT_THAT(dialogMessages(), ElementsAre("是否添加" + c.name + "为好友？"));
        coreframework::CFDialog* question = dialogs()[0];
        EXPECT_EQ(question->getTag(), FriendScene::kAddFriendDialogTag);
        EXPECT_EQ(question->buttonTitle(0), "取消");
        EXPECT_EQ(question->buttonTitle(1), "确定");
        // The search has released the keyboard before the question is up.
        EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr);
        EXPECT_FALSE(findByName<engine::Menu>("m_menuMain")->isEnabled());
        tap(question->getButton(1));
        stepSeconds(0.2);
        EXPECT_TRUE(findByName<engine::Menu>("m_menuMain")->isEnabled());
        // A refusal shows as a second dialog, and the unsent request is as much a part of it as
        // the text.
        if (c.refusal) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.refusal));
            EXPECT_THAT(newBodies(), IsEmpty());
            tap(dialogs()[0]->getButton(0));
            stepSeconds(0.2);
        } else {
            EXPECT_THAT(newBodies(1), ElementsAre(game(26, 0).text(c.name, 37).bytes()));
            EXPECT_TRUE(loadingShown());
            // Ends the request so that the next case can ask again. Result 1 is a refusal, so the
            // store needs no new friend.
            serverSends(*m_game, answer(26, 1, 1));
            stepSeconds(0.2);
        }
    }

    // "取消" leaves the panel as it was.
    askToAdd("新人");
    // Button 0 cancels: the menu comes back and no request is made.
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.2);
    EXPECT_TRUE(findByName<engine::Menu>("m_menuMain")->isEnabled());
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(FriendSceneTest, AHundredFriendsAreTheMostAndANameTakesNoMoreThan36Bytes) {
    GlobalData* data = GlobalData::sharedData();
    for (std::uint8_t key = 0; key < 100; ++key)
        data->addFriendInfo(friendRecord(key, "友" + std::to_string(key), 10, false));
    openPanelAndWait();
    // 13 characters of three bytes: the 13th would make 39.
    EXPECT_FALSE(type(nameField(), "新新新新新新新新新新新新新"));
    // Twelve characters of 3 bytes make exactly 36. The thirteenth is refused as a whole and not
    // cut within its bytes.
    EXPECT_EQ(nameField()->getString(), "新新新新新新新新新新新新");
    tap(item("m_btnSearch"));
    // The limit is checked only after the confirmation, as with a name already in the list.
    tap(dialogs()[0]->getButton(1));
    stepSeconds(0.2);
    EXPECT_THAT(dialogMessages(), ElementsAre("您的好友已经达到上限!"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(FriendSceneTest, TheAnswerToAnAddRebuildsAsksForStatesAndFloatsItsText) {
    // Success comes last because it adds the friend: the refusals before it count on three cells,
    // and once the name is stored another request for it would be refused on the client.
    struct Case {
        std::uint8_t result;
        const char* tip;
    } cases[] = {
        {1, "好友已经存在,不能重复添加!"},
        {2, "好友不在线或不存在此用户!"},
        {5, "操作失败!"},
        {0, "操作成功!"},
    };
    storeThree();
    FriendScene* panel = openPanelAndWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        // Removes the toast of the case before, so that an empty text really means the unasked
        // answer raised none.
        TipsDialog::sharedTipsDialog("")->hide();
        serverSends(*m_game, answer(26, 1, 0));
        EXPECT_EQ(toast(), "") << "nothing was asked";
        askToAdd("新人");
        tap(dialogs()[0]->getButton(1));
        ASSERT_THAT(newBodies(1), ElementsAre(game(26, 0).text("新人", 37).bytes()));
        // The friend push reaches the store before the answer.
        if (c.result == 0) GlobalData::sharedData()->addFriendInfo(friendRecord(9, "新人", 1, true));
        serverSends(*m_game, answer(26, 1, c.result));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), c.tip);
        if (c.result == 0) {
            // The three stored at the start and the one added above. New cells know no states yet,
            // which is why the panel asks for them again.
            EXPECT_EQ(panel->getFriendCells()->count(), 4u) << "rebuilt";
            EXPECT_THAT(newBodies(1), ElementsAre(stateRequest()));
        } else {
            EXPECT_EQ(panel->getFriendCells()->count(), 3u) << "a refusal leaves the list";
            EXPECT_THAT(newBodies(), IsEmpty());
        }
    }
}

TEST_F(FriendSceneTest, DeletingSendsAtOnceAndTheAnswerRebuildsTheList) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    // The failure goes first, since the friend has to be there still for the second round.
    for (std::uint8_t result : {1, 0}) {
        SCOPED_TRACE(int(result));
        tap(cellOf(panel, 5));
        tap(item("m_btnDelete"));
        EXPECT_THAT(dialogMessages(), IsEmpty()) << "no question";
        EXPECT_THAT(newBodies(1), ElementsAre(game(26, 2).u8(5).bytes()));
        EXPECT_TRUE(loadingShown());
        EXPECT_FALSE(findByName("m_lyrFriControl")->isVisible());
        EXPECT_TRUE(findByName<engine::Menu>("m_menuMain")->isEnabled());
        // The list is rebuilt from the store, so the friend must be gone from it before the answer
        // arrives.
        if (result == 0) GlobalData::sharedData()->deleteFriendInfo(5);
        serverSends(*m_game, answer(26, 3, result));
        EXPECT_FALSE(loadingShown());
        EXPECT_THAT(dialogMessages(), ElementsAre(result == 0 ? "操作成功" : "操作失败"));
        // Only a successful deletion rebuilds the list and asks for states; after a failure the
        // cells stay as they were.
        if (result == 0) {
            EXPECT_THAT(newBodies(1), ElementsAre(stateRequest()));
            EXPECT_EQ(panel->getFriendCells()->count(), 2u);
        }
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.2);
    }
    // The same answer as the last round's, sent after its request has ended.
    serverSends(*m_game, answer(26, 3, 0));
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "nothing was asked";
}

TEST_F(FriendSceneTest, ABlessingNeedsABlessingItemAndTheCountFollowsTheAvatarPush) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    EXPECT_EQ(labelText("m_lblBless"), "0");
    tap(cellOf(panel, 3));
    tap(item("m_btnBless"));
    // The refusal comes from the stored count of 0, before a request is made.
    ASSERT_THAT(dialogMessages(), ElementsAre("已无祝福道具!"));
    EXPECT_EQ(dialogs()[0]->buttonTitle(0), "确定");
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.2);

    changeAvatar([](SAvatarInfoToClient& a) { a.flowers = 2; });
    // The store is set first and this body then announces the change with the same count of 2,
    // upon which the label has to follow.
    serverSends(*m_game, game(21, 85).u8(37).u32(2));
    EXPECT_EQ(labelText("m_lblBless"), "2");
    // The test doesn't lower the stored count after the first blessing, so the second tap is
    // allowed as well.
    for (std::uint8_t result : {0, 4}) {
        // The control panel has stayed open for A since the tap before the loop, so no cell is
        // tapped again and the request carries key 3.
        tap(item("m_btnBless"));
        EXPECT_THAT(newBodies(1), ElementsAre(game(26, 6).u8(3).bytes()));
        EXPECT_TRUE(loadingShown());
        EXPECT_TRUE(findByName("m_lyrFriControl")->isVisible()) << "the control panel stays";
        serverSends(*m_game, answer(26, 7, result));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), result == 0 ? "送祝福成功!" : "操作失败!");
        stepSeconds(0.2);
    }
}

TEST_F(FriendSceneTest, ATouchOutsideThePanelSlidesItOutAndGivesTheTownItsTouches) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    // Held by a reference of the test's own, because sliding out removes the holder from the town
    // and it is still asked for its parent afterwards.
    engine::RefPtr<engine::Node> holder(panel->getParent());
    // x = 310 is within the panel and x = 150 to the left of it.
    tapAt(engine::Point(310, 10));
    EXPECT_FALSE(panel->isClosing()) << "inside the panel";
    nameField()->attachWithIME();
    tapAt(engine::Point(150, 160));
    EXPECT_TRUE(panel->isClosing());
    // The dimming goes at once, while the touches return only when the slide is over.
    EXPECT_EQ(findByName<engine::LayerColor>("m_lyrFriend")->getOpacity(), 0);
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr);
    EXPECT_FALSE(town()->isTouchGiven()) << "until it has slid out";
    stepSeconds(0.2);
    // On its way after 0.2 s and still attached; after 0.35 s in all it is removed.
    EXPECT_GT(holder->getPositionX(), 0.f);
    EXPECT_EQ(holder->getParent(), town());
    stepSeconds(0.15);
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_TRUE(findAll<FriendScene>().empty());
    EXPECT_TRUE(town()->isTouchGiven());
    EXPECT_TRUE(findByName<engine::ControlButton>("m_btnMain")->isTouchEnabled());

    // The close tab does the same.
    panel = openPanelAndWait();
    // The town never stopped running, so the second opening skips loading it and comes straight to
    // the button.
    tap(item("m_btnFriend"));
    stepSeconds(0.35);
    EXPECT_TRUE(findAll<FriendScene>().empty());
    EXPECT_TRUE(town()->isTouchGiven());
}

TEST_F(FriendSceneTest, APrivateChatStartsFromThePanelWhichStaysOpenOnTheTown) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    tap(cellOf(panel, 7));
    tap(item("m_btnPrivate"));
    ASSERT_TRUE(awaitScreen("ChatScene"));
    ChatScene* chat = screen<ChatScene>();
    EXPECT_EQ(chat->getPrivatePartner(), kFriendC);
    EXPECT_EQ(labelText("m_lblPrivateChatName"), std::string("与") + kFriendC + "进行私聊中");
    EXPECT_EQ(panel->getParent()->getParent(), town()) << "still on the cached town";

    // The chat's own friend request: its answer is not the panel's.
    GlobalData::sharedData()->addChatInfo(chatLine(CHAT_CHANNEL_WORLD, "新人", "hi"));
    // The line went into the store directly, so the view has to be built again before its name
    // button exists.
    chat->createChatView(false);
    tap(chat->getNameButton(0)->getChildAt(0));
    tap(item("m_btnAddFriend"));
    // The same body as the panel's own request to add a friend, and its answer has the same
    // numbers too.
    ASSERT_THAT(newBodies(1), ElementsAre(game(26, 0).text("新人", 37).bytes()));
    // The chat and the panel are both alive to hear this. Only the chat has a request out, so it
    // shows its dialog, while the panel neither rebuilds nor asks for states.
    serverSends(*m_game, answer(26, 1, 0));
    EXPECT_THAT(dialogMessages(), ElementsAre("添加好友成功"));
    EXPECT_THAT(newBodies(), IsEmpty()) << "the panel asks for no states";
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.2);

    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("MainScene"));
    // Leaving for the chat and coming back made no second panel and didn't lose the first.
    EXPECT_EQ(findAll<FriendScene>().size(), 1u);
    EXPECT_FALSE(town()->isTouchGiven()) << "the open panel still covers the town";
    EXPECT_FALSE(findByName<engine::ControlButton>("m_btnMain")->isTouchEnabled());
    // Closing still works after the round trip and gives the town its touches.
    tapAt(engine::Point(150, 160));
    stepSeconds(0.35);
    EXPECT_TRUE(town()->isTouchGiven());
}

TEST_F(FriendSceneTest, RequestsOutWhenTheConnectionGoesDownAreOver) {
    storeThree();
    FriendScene* panel = openPanelAndWait();
    tap(cellOf(panel, 5));
    tap(item("m_btnDelete"));
    ASSERT_THAT(newBodies(1), ElementsAre(game(26, 2).u8(5).bytes()));
    ASSERT_TRUE(panel->isAwaitingAnswer());
    // Two requests are out at this point: the deletion and the states asked for on opening, which
    // were never answered.
    m_game->abort();
    ASSERT_TRUE(stepUntil([&] { return !panel->isAwaitingAnswer(); }));
    connectGame();
    // The new connection counts its bodies from the beginning, so the number seen on the old one
    // no longer applies.
    m_seenBodies = 0;
    // Both bodies would have been obeyed on the old connection. Now neither a dialog nor a new
    // level for A may result, since the requests ended with it.
    serverSends(*m_game, answer(26, 3, 0));
    serverSends(*m_game, states({{3, 50, 1}}));
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_EQ(GlobalData::sharedData()->getFriendList()[0].level, 11);
}

}  // namespace
