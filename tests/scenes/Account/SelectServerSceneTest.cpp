/*
 * Checks the server selection scene against loopback peers: which saved servers a page shows, what
 * a tap selects, and the exchange of messages that leads from the choice into the game. That
 * exchange uses two connections. The account connection takes the choice and answers with a
 * gateway address; the scene then connects to m_gateway, logs in there and waits for the game
 * data. Tests save their servers and open the account connection before they run the scene, then
 * move it on by sending a message and running frames. GlobalData, SaveData and the loading overlay
 * are shared state that the scene changes and the tests read back.
 */
#include <gmock/gmock.h>

#include "Scenes/Account/SelectServerScene.h"
#include "engine/core/Director.h"
#include "engine/ui/Menu.h"
#include "scenes/ScenesFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::int64_t kAccount = 4242;

class SelectServerSceneTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData::sharedData()->setAccountID(kAccount);
    }

    // `count` saved servers with ids 1 to count, group id = 100 + id.
    static void saveServers(int count) {
        // Cleared first because one test may save servers several times; otherwise the 6 of the
        // second paging case would be added to the 1 of the first.
        SaveData::sharedData()->clearServerList();
        for (int id = 1; id <= count; ++id)
            SaveData::sharedData()->addServerInfo(
                server(static_cast<std::uint8_t>(100 + id), static_cast<std::uint16_t>(id), "S" + std::to_string(id)));
    }
    SelectServerScene* runSelect() {
        runScreen("SelectServerScene");
        EXPECT_NE(select(), nullptr);
        return select();
    }
    SelectServerScene* select() const { return screen<SelectServerScene>(); }
    engine::MenuItem* item(const std::string& name) const { return findByName<engine::MenuItem>(name); }
    engine::MenuItem* slot(int i) const { return item("m_btnServer" + std::to_string(i)); }
    std::string label(const std::string& name) const {
        auto* l = findByName<coreframework::CFLabelStroke>(name);
        return l ? l->getString() : "<none>";
    }
    // The ids shown in the visible slots, in slot order.
    std::vector<int> shownIds() const {
        // A slot's tag holds the id of the server it shows. Hidden slots are skipped, so a page
        // with one server gives one id, not six.
        std::vector<int> ids;
        for (int i = 0; i < SelectServerScene::kSlotCount; ++i)
            if (slot(i)->isVisible()) ids.push_back(slot(i)->getTag());
        return ids;
    }
    // The client on the account connection, as the login screen leaves it.
    std::shared_ptr<loopback::Connection> connectAccount() {
        // The first connection of a test in m_counter.connects, which is why the waits for the
        // gateway connection look for a count above 1.
        coreframework::CFNetwork::sharedNetwork()->connect("127.0.0.1", m_peer.port());
        return awaitClientConnection();
    }
    // One saved server entered: frames run until the gateway login has reached the gateway.
    std::shared_ptr<loopback::Connection> atGateway() {
        saveServers(1);
        // Held by the fixture, not by a local, so the peer's end of the account connection lives
        // on after this helper returns.
        m_account = connectAccount();
        if (!m_account) return nullptr;
        runSelect();
        tap(item("m_enterBtn"));
        serverSends(*m_account, gatewayAddress(kAccount, m_gateway.port()));
        if (!stepUntil([&] { return m_counter.connects > 1; })) return nullptr;
        auto gateway = m_gateway.awaitConnection();
        // Waits for the gateway login itself, so body 0 is already in and the callers can check
        // the next body as index 1, or that the count is still 1.
        if (gateway) awaitBodies(*gateway, 1);
        return gateway;
    }
    // 28 bytes: a 2-byte head, the account in 8, the address text in a 16-byte field and the port
    // in 2. A shorter body or one that names another account is refused by the scene.
    static Bytes gatewayAddress(std::int64_t account, std::uint16_t port) {
        return Body(1, 3).i64(account).text("127.0.0.1", 16).u16(port);
    }
    // createNew 0 lets the scene ask for the game data; 1 sends it to character creation. Without
    // the flag and the 37-byte name the answer is only 10 bytes long and is dropped.
    static Bytes gatewayLoginAnswer(std::uint8_t createNew) {
        return Body(11, 3).i64(kAccount).u8(createNew).text("hero", 37);
    }

    loopback::Peer m_gateway;
    std::shared_ptr<loopback::Connection> m_account;
};

TEST_F(SelectServerSceneTest, BindsItsLayout) {
    saveServers(3);
    runSelect();
    EXPECT_TRUE(logged("loading.....successed!"));
    EXPECT_TRUE(messageBoxes().empty());
    // 99 is the flag's value until a gateway login answer brings one.
    EXPECT_EQ(select()->getCreateFlag(), 99);
    ASSERT_NE(select()->getSelectionMark(), nullptr);
    EXPECT_TRUE(select()->getSelectionMark()->isVisible());
}

TEST_F(SelectServerSceneTest, PagesShowSixServersHighestIdFirst) {
    struct Case {
        int count;
        // The ids shown on each page. The counts lie on both sides of a full page: 6 fits one
        // page, 7 spills a single server onto the second, 13 needs a third.
        std::vector<std::vector<int>> pages;
    } cases[] = {
        {1, {{1}}},
        {6, {{6, 5, 4, 3, 2, 1}}},
        {7, {{7, 6, 5, 4, 3, 2}, {1}}},
        {12, {{12, 11, 10, 9, 8, 7}, {6, 5, 4, 3, 2, 1}}},
        {13, {{13, 12, 11, 10, 9, 8}, {7, 6, 5, 4, 3, 2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        saveServers(c.count);
        runSelect();
        EXPECT_EQ(label("m_lblRecommend"), "S" + std::to_string(c.count));
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(select()->getCurrentPage(), static_cast<int>(page));
            EXPECT_EQ(shownIds(), c.pages[page]);
            // With 13 servers page 1 starts with 7, so the label is S7, the selected id 7 and the
            // group 107.
            const int first = c.pages[page][0];
            EXPECT_EQ(label("m_lblServerName0"), "S" + std::to_string(first));
            EXPECT_EQ(select()->getSelectedServerID(), first) << "each page selects its first slot";
            EXPECT_EQ(select()->getSelectedGroupID(), 100 + first);
            EXPECT_EQ(select()->getSelectionMark()->getPosition(), slot(0)->getPosition());
            EXPECT_EQ(findByName("m_lblServerState0")->isVisible(), page == 0) << "only the highest id is marked";
            for (int i = 1; i < SelectServerScene::kSlotCount; ++i)
                EXPECT_FALSE(findByName("m_lblServerState" + std::to_string(i))->isVisible());
            if (page + 1 < c.pages.size()) tap(item("m_pageDownBtn"));
        }
        EXPECT_THAT(dialogMessages(), IsEmpty());
        tap(item("m_pageDownBtn"));
        EXPECT_THAT(dialogMessages(), ElementsAre("已经是最后一页"));
        EXPECT_EQ(select()->getCurrentPage(), static_cast<int>(c.pages.size() - 1));
        // The dialog has to go before the paging back: the check for the first-page message
        // expects exactly one dialog.
        dialogs()[0]->dismiss(0, false);
        stepFrames(10);
        for (std::size_t page = c.pages.size() - 1; page > 0; --page) tap(item("m_pageUpBtn"));
        EXPECT_EQ(shownIds(), c.pages[0]);
        tap(item("m_pageUpBtn"));
        EXPECT_THAT(dialogMessages(), ElementsAre("已经是第一页"));
        dialogs()[0]->dismiss(0, false);
        stepFrames(10);
    }
}

TEST_F(SelectServerSceneTest, ServersOfOneIdKeepTheirSavedOrderAndTheLaterGroupWins) {
    SaveData::sharedData()->addServerInfo(server(1, 5, "first"));
    SaveData::sharedData()->addServerInfo(server(2, 9, "top"));
    SaveData::sharedData()->addServerInfo(server(3, 5, "second"));
    runSelect();
    EXPECT_EQ(shownIds(), (std::vector<int>{9, 5, 5}));
    EXPECT_EQ(label("m_lblServerName1"), "first");
    EXPECT_EQ(label("m_lblServerName2"), "second");
    tap(slot(1));
    EXPECT_EQ(select()->getSelectedServerID(), 5);
    // Slot 1 shows the entry saved with group 1, yet group 3 is selected: the group is found by
    // server id, and of two entries with id 5 the later one counts.
    EXPECT_EQ(select()->getSelectedGroupID(), 3);
    EXPECT_TRUE(logged("Select ServerID: 5, Select GroupID: 3"));
    EXPECT_EQ(SaveData::sharedData()->getServerList()[0].serverID, 5) << "the saved order is left alone";
}

TEST_F(SelectServerSceneTest, TheLastUsedServersLabel) {
    saveServers(3);
    SaveData::sharedData()->setLastUsedServer(2);
    runSelect();
    EXPECT_EQ(label("m_lblLastUsed"), "S2");

    SaveData::sharedData()->setLastUsedServer(0);
    select()->updateSeverList(0);
    EXPECT_EQ(label("m_lblLastUsed"), "");

    // The label is empty by now, so a marker text is set; without it a label left alone would look
    // the same as one cleared.
    findByName<coreframework::CFLabelStroke>("m_lblLastUsed")->setString("kept");
    SaveData::sharedData()->setLastUsedServer(77);
    select()->updateSeverList(0);
    EXPECT_EQ(label("m_lblLastUsed"), "kept") << "an id not in the list leaves the label";
}

TEST_F(SelectServerSceneTest, ASlotIsToldFromTheOtherItemsByIdentity) {
    // Server ids equal to the paging, enter and back items' layout tags.
    SaveData::sharedData()->addServerInfo(server(7, 1, "one"));
    SaveData::sharedData()->addServerInfo(server(8, 2, "two"));
    SaveData::sharedData()->addServerInfo(server(9, 4, "four"));
    runSelect();
    ASSERT_EQ(shownIds(), (std::vector<int>{4, 2, 1}));
    tap(slot(1));  // tag 2, the page-down item's tag
    EXPECT_EQ(select()->getSelectedServerID(), 2);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "no paging";
    tap(slot(0));  // tag 4, the back item's tag
    EXPECT_EQ(select()->getStep(), SelectServerScene::Step::Choosing) << "no leaving";
    // This item's tag is 2, so a handler that went by tag would select server 2 here instead of
    // keeping 4.
    tap(item("m_pageDownBtn"));
    EXPECT_EQ(select()->getSelectedServerID(), 4) << "the paging item selects nothing";
}

TEST_F(SelectServerSceneTest, EnterWithNothingSelectedDoesNothing) {
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    EXPECT_EQ(select()->getSelectedServerID(), -1);
    tap(item("m_enterBtn"));
    stepFrames(10);
    EXPECT_TRUE(bodies(*account).empty());
    EXPECT_FALSE(loadingShown());
}

TEST_F(SelectServerSceneTest, EnteringTheGameOverTheGateway) {
    writeConfig(m_peer.port(), "<key>SERVER_VERSION</key><integer>-1</integer>");
    saveServers(13);
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    tap(slot(2));  // server 11, group 111
    tap(item("m_enterBtn"));
    EXPECT_TRUE(loadingShown());
    // Two head bytes and the 8-byte account put the version at bytes 10 to 17, which are then
    // overwritten; group 111 and server 11 follow as 1 and 2 bytes.
    Bytes choice = Body(1, 14).i64(kAccount).zeros(8).u8(111).u16(11);
    std::fill(choice.begin() + 10, choice.begin() + 18, 0xff);  // version -1, widened with its sign
    EXPECT_THAT(awaitBodies(*account, 1), ElementsAre(choice));
    EXPECT_EQ(GlobalData::sharedData()->getServerID(), 11);
    EXPECT_EQ(GlobalData::sharedData()->getServerGroup(), 111);
    // The store is restarted and loaded again, so the 11 comes from saved data and not from what
    // memory still held.
    restartStore();
    SaveData::sharedData()->load();
    EXPECT_EQ(SaveData::sharedData()->getLastUsedServer(), 11u) << "saved at once";

    // The gateway address must name the logged-in account.
    serverSends(*account, gatewayAddress(kAccount + 1, m_gateway.port()));
    stepFrames(10);
    EXPECT_EQ(m_gateway.connectionCount(), 0u);
    EXPECT_EQ(GlobalData::sharedData()->getGatewayIP(), nullptr);
    // 20 bytes instead of 28. A refused address leaves the scene waiting, so the whole one sent
    // next is still taken.
    serverSends(*account, Body(1, 3).i64(kAccount).text("127.0.0.1", 10));  // short
    serverSends(*account, gatewayAddress(kAccount, m_gateway.port()));
    EXPECT_EQ(GlobalData::sharedData()->getGatewayIP()->getString(), "127.0.0.1");
    EXPECT_EQ(GlobalData::sharedData()->getGatewayPort(), m_gateway.port());
    EXPECT_TRUE(logged("szIP: 127.0.0.1"));

    std::shared_ptr<loopback::Connection> gateway;
    ASSERT_TRUE(stepUntil([&] { return m_counter.connects > 1; }));
    gateway = m_gateway.awaitConnection();
    ASSERT_TRUE(gateway);
    EXPECT_THAT(awaitBodies(*gateway, 1), ElementsAre(Body(11, 0).i64(kAccount).bytes()));

    serverSends(*gateway, gatewayLoginAnswer(0));
    EXPECT_EQ(select()->getCreateFlag(), 0);
    // Bodies add up per connection: index 0 is the gateway login, index 1 the request for the game
    // data.
    EXPECT_THAT(awaitBodies(*gateway, 2)[1], Body(11, 1).bytes());
    EXPECT_TRUE(loadingShown()) << "the overlay stays while the game data streams in";
    EXPECT_TRUE(logged("szPlayerName: hero"));

    serverSends(*gateway, Body(21, 84).zeros(8));
    ASSERT_TRUE(awaitScreen("MainScene"));
    EXPECT_FALSE(loadingShown());
}

TEST_F(SelectServerSceneTest, EggsOpenPetCatchingFirst) {
    auto gateway = atGateway();
    ASSERT_TRUE(gateway);
    serverSends(*gateway, gatewayLoginAnswer(0));
    // The pet is added before the message that ends the data, since that message makes the scene
    // pick where to go.
    GlobalData::sharedData()->addPetInfo(2004001);
    serverSends(*gateway, Body(21, 84).zeros(8));
    ASSERT_TRUE(awaitScreen("CatchPetScene"));
}

TEST_F(SelectServerSceneTest, AnAccountWithoutACharacterGoesToCreation) {
    auto gateway = atGateway();
    ASSERT_TRUE(gateway);
    serverSends(*gateway, gatewayLoginAnswer(1));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("CreateScene"));
    EXPECT_EQ(bodies(*gateway).size(), 1u) << "nothing after the gateway login";
}

TEST_F(SelectServerSceneTest, AShortGatewayLoginAnswerIsLoggedAndDropped) {
    auto gateway = atGateway();
    ASSERT_TRUE(gateway);
    serverSends(*gateway, Body(11, 3).i64(kAccount));
    stepFrames(10);
    EXPECT_TRUE(loggedContaining("gateway login answer of 10 bytes dropped"));
    EXPECT_EQ(select()->getStep(), SelectServerScene::Step::AwaitingGatewayLogin);
    EXPECT_EQ(select()->getCreateFlag(), SelectServerScene::kCreateFlagUnknown);
    EXPECT_EQ(bodies(*gateway).size(), 1u);
    EXPECT_TRUE(loadingShown());
    serverSends(*gateway, gatewayLoginAnswer(0));
    EXPECT_THAT(awaitBodies(*gateway, 2)[1], Body(11, 1).bytes()) << "the whole answer is still taken";
}

TEST_F(SelectServerSceneTest, AnswersNoOneAskedForAreIgnored) {
    saveServers(2);
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    // These three would move a waiting scene on; here nothing was chosen, so no gateway connection
    // is made and the flag stays 99 though an answer carries 1.
    serverSends(*account, gatewayAddress(kAccount, m_gateway.port()));
    serverSends(*account, gatewayLoginAnswer(1));
    serverSends(*account, Body(21, 84).zeros(8));
    stepFrames(20);
    EXPECT_EQ(runningScreen(), "SelectServerScene");
    EXPECT_EQ(m_gateway.connectionCount(), 0u);
    EXPECT_EQ(select()->getCreateFlag(), 99);
}

TEST_F(SelectServerSceneTest, MessagesWhileAnotherSceneRunsAreIgnored) {
    saveServers(1);
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    // Taken before the push: the pushed scene covers this one, which stays alive beneath it and is
    // read through this pointer.
    SelectServerScene* screen = select();
    tap(item("m_enterBtn"));
    director()->pushScene(engine::Scene::create());
    stepFrames(2);
    serverSends(*account, gatewayAddress(kAccount, m_gateway.port()));
    stepFrames(10);
    EXPECT_EQ(GlobalData::sharedData()->getGatewayIP(), nullptr);
    EXPECT_EQ(screen->getStep(), SelectServerScene::Step::AwaitingGateway);
}

TEST_F(SelectServerSceneTest, ARefusalClosesTheOverlayAndTheChoiceCanBeMadeAgain) {
    saveServers(2);
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    tap(item("m_enterBtn"));
    awaitBodies(*account, 1);
    serverSends(*account, Body(1, 15).u8(2));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(select()->getStep(), SelectServerScene::Step::Choosing);
    stepFrames(10);
    tap(item("m_enterBtn"));
    EXPECT_EQ(awaitBodies(*account, 2).size(), 2u);
}

TEST_F(SelectServerSceneTest, ARefusalTooShortOrOfAnotherReasonIsDroppedAndTheChoiceStaysOut) {
    saveServers(2);
    auto account = connectAccount();
    ASSERT_TRUE(account);
    runSelect();
    tap(item("m_enterBtn"));
    awaitBodies(*account, 1);
    // No reason byte, reason 0 and reason 9: none of them ends the wait, so the gateway address
    // sent afterwards still counts.
    for (const Bytes& refusal : {Body(1, 15).bytes(), Body(1, 15).u8(0).bytes(), Body(1, 15).u8(9).bytes()}) {
        serverSends(*account, refusal);
        EXPECT_TRUE(loadingShown());
        EXPECT_EQ(select()->getStep(), SelectServerScene::Step::AwaitingGateway);
    }
    EXPECT_TRUE(logged("SelectServerScene: refusal of 2 bytes dropped"));
    EXPECT_TRUE(logged("SelectServerScene: refusal with reason 9 dropped"));
    serverSends(*account, gatewayAddress(kAccount, m_gateway.port()));
    EXPECT_EQ(select()->getStep(), SelectServerScene::Step::AwaitingGatewayLogin) << "its answer is still taken";
}

TEST_F(SelectServerSceneTest, BackSendsTheNoticeAndLeavesOnceItIsWritten) {
    // Both ways out run through the same checks, the back key first. Each pass opens its own
    // account connection, because the login screen closes the one it is left.
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        saveServers(2);
        auto account = connectAccount();
        ASSERT_TRUE(account);
        runSelect();
        if (key)
            pressBack();
        else
            tap(item("m_backBtn"));
        EXPECT_TRUE(GlobalData::sharedData()->getSwitchAccount());
        // Out before the login screen closes the connection (frames here are far shorter than real time).
        ASSERT_TRUE(account->awaitReceived(4));
        EXPECT_THAT(bodies(*account), ElementsAre(Body(2, 1).bytes()));
        ASSERT_TRUE(awaitScreen("LoginScene"));
        EXPECT_FALSE(GlobalData::sharedData()->getIgnoreCloseSocket());
        // The login screen closes the connection it was left: no lost-connection
        // dialog from the inactivity timeout, nor from the server's close.
        EXPECT_TRUE(account->awaitClientClosed());
        stepSeconds(40);
        EXPECT_THAT(dialogMessages(), IsEmpty());
        // Reset so that the second pass shows the flag being set again and does not read the first
        // pass's value.
        GlobalData::sharedData()->setSwitchAccount(false);
    }
}

}  // namespace
