// The chat window, the friend panel and the mailbox against the development
// server: the launched application (its dispatcher keeps the store current),
// a player of the shipped world with the main city at level 15, two resident
// friends, blessing items and mails, and a relay in front of the gateway that
// keeps every byte the client sends.
#include <fstream>
#include <iostream>

#include "Scenes/Social/SocialMessages.h"
#include "Shell/GameApplication.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "scenes/Relay.h"
#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kPlayer = "云中客";

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SocialEndToEndTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }
    void TearDown() override {
        if (HasFailure()) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            const std::size_t from = m_serverLog.size() > 40 ? m_serverLog.size() - 40 : 0;
            for (std::size_t i = from; i < m_serverLog.size(); ++i) std::cerr << "  server: " << m_serverLog[i] << "\n";
        }
        m_app.reset();
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        m_accountRelay.reset();
        m_gatewayRelay.reset();
        if (m_server) m_server->stop();
        TipsDialog::releaseTipsDialog();
        ScenesTest::TearDown();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }

    // The server, an account with its character on the recommended server,
    // and the application on the login screen.
    void start() {
        std::string world;
        {
            std::ifstream in(FC_DEVSERVER_WORLD);
            world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        world = replacedOnce(world, "<key>BuildingLevel</key>\n\t\t<integer>1</integer>",
                             "<key>BuildingLevel</key><integer>15</integer>");
        world = replacedOnce(world, "<key>Friends</key>\n\t\t<array/>",
                             "<key>Friends</key><array><string>白衣客</string><string>紫霞仙</string></array>");
        world = replacedOnce(world, "<key>BlessingItems</key>\n\t\t<integer>0</integer>",
                             "<key>BlessingItems</key><integer>3</integer>");
        world = replacedOnce(
            world, "<key>Mails</key>\n\t\t<array/>",
            "<key>Mails</key><array>" + mail(0, "欢迎", 0, 0) + mail(12, "银两", 99000000, 5000) + "</array>");
        std::string error;
        ASSERT_TRUE(m_world.loadFromText(world, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        std::int64_t id = 0;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &id), devserver::AccountStore::Registration::Registered);
        ASSERT_TRUE(m_accounts->addCharacter(id, 13, m_world.newCharacter(kPlayer, 1)));
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        options.verbose = true;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_serverLog.push_back(line);
        };
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        m_gatewayRelay = std::make_unique<Relay>(m_server->gatewayPort());
        const std::uint16_t relayPort = m_gatewayRelay->port();
        m_accountRelay = std::make_unique<Relay>(m_server->accountPort(), [relayPort](Bytes& body) {
            if (body.size() == 28 && body[0] == 1 && body[1] == 3) {
                body[26] = static_cast<std::uint8_t>(relayPort & 0xff);
                body[27] = static_cast<std::uint8_t>(relayPort >> 8);
            }
        });
        writeConfig(m_accountRelay->port());
        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);
    }
    static std::string mail(int type, const std::string& text, std::uint32_t attachment, std::uint32_t count) {
        return "<dict><key>Type</key><integer>" + std::to_string(type) +
               "</integer><key>Date</key><string>24-05-01</string><key>Text</key><string>" + text +
               "</string><key>Attachment</key><integer>" + std::to_string(attachment) +
               "</integer><key>Count</key><integer>" + std::to_string(count) + "</integer></dict>";
    }
    MainScene* enterTown() {
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        EXPECT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        EXPECT_TRUE(awaitScreen("MainScene", 3000));
        EXPECT_TRUE(serverSaid("MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_OPENED_ACTIVITY"));
        m_gateway = m_gatewayRelay->awaitConnection();
        stepSeconds(0.3);
        return MainScene::sharedTown();
    }
    bool serverSaid(const std::string& part, int times = 1) {
        return stepUntil([&] {
            std::lock_guard<std::mutex> lock(m_logMutex);
            int n = 0;
            for (const std::string& line : m_serverLog) n += line.find(part) != std::string::npos;
            return n >= times;
        });
    }
    // The bodies the client sent to the gateway of one (category, id).
    std::vector<Bytes> sent(std::uint8_t category, std::uint8_t id) const {
        std::vector<Bytes> out;
        if (!m_gateway) return out;
        for (const Bytes& body : loopback::splitFrames(m_gateway->received()))
            if (body.size() >= 2 && body[0] == category && body[1] == id) out.push_back(body);
        return out;
    }
    template <class Record>
    static Bytes bytesOf(const Record& record) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
        return Bytes(p, p + sizeof record);
    }
    std::string labelText(const std::string& member) const {
        engine::Node* node = findByName(member);
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : std::string("<no " + member + ">");
    }
    engine::MenuItem* item(const std::string& member) const { return findByName<engine::MenuItem>(member); }
    std::string toast() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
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
    SVFriendCell* friendCell(FriendScene* panel, const std::string& name) const {
        engine::Array* cells = panel->getFriendCells();
        for (std::size_t i = 0; i < cells->count(); ++i)
            if (cells->at<SVFriendCell>(i)->getNameLabel()->getString() == name) return cells->at<SVFriendCell>(i);
        return nullptr;
    }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<Relay> m_gatewayRelay;
    std::unique_ptr<Relay> m_accountRelay;
    std::shared_ptr<loopback::Connection> m_gateway;
    std::unique_ptr<GameApplication> m_app;
    std::mutex m_logMutex;
    std::vector<std::string> m_serverLog;
};

TEST_F(SocialEndToEndTest, AWorldLineGoesOutByteForByteAndShowsFromTheServersPush) {
    start();
    enterTown();
    ChatScene* chat = openChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_THAT(lineTexts(chat), ElementsAre("【世界】青云子 说：今晚谁一起去打世界BOSS？",
                                             "【世界】紫霞仙 说：收一只好宠物，价格好商量。",
                                             "【公告】：欢迎来到仙境，祝各位仙友游戏愉快！"));
    EXPECT_EQ(GlobalData::sharedData()->getUnreadChatMsg(), 0);
    say("大家好");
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
    tap(item("m_btnClickFriend"));
    ASSERT_TRUE(stepUntil([&] { return !chat->isHitNameOutstanding(); }));
    std::vector<RewardItemTips*> tips = findAll<RewardItemTips>();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->getItemID(), 99000000u);
    EXPECT_EQ(tips[0]->getAmount(), 2000u);
    EXPECT_EQ(labelText("m_lblCDTimer"), "还有60分钟") << "the cooldown the server pushed";
    EXPECT_FALSE(item("m_btnClickFriend")->isEnabled());
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 22000u);

    stepSeconds(0.3);  // the loading dialog's fade
    tap(item("m_btnAddFriend"));
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("添加好友成功"));
    EXPECT_THAT(sent(26, 0),
                ElementsAre(bytesOf(socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND("青云子"))));
    ASSERT_EQ(GlobalData::sharedData()->getFriendList().size(), 3u);
    EXPECT_EQ(recordText(GlobalData::sharedData()->getFriendList()[2].name), "青云子");
}

TEST_F(SocialEndToEndTest, TheFriendPanelChatsPrivatelyBlessesDeletesAndSlidesOut) {
    start();
    MainScene* town = enterTown();
    tap(item("m_friendBtn"));
    std::vector<FriendScene*> panels = findAll<FriendScene>();
    ASSERT_EQ(panels.size(), 1u);
    FriendScene* panel = panels[0];
    EXPECT_EQ(friendCell(panel, "紫霞仙")->getPortrait()->getColor(), engine::Color3B(125, 125, 125))
        << "offline until the states come";
    ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_FRIEND_STATE"));
    ASSERT_TRUE(
        stepUntil([&] { return friendCell(panel, "紫霞仙")->getPortrait()->getColor() == engine::colors::white; }));
    stepSeconds(0.4);
    EXPECT_GT(friendCell(panel, "紫霞仙")->convertToWorldSpace(engine::Point()).y,
              friendCell(panel, "白衣客")->convertToWorldSpace(engine::Point()).y)
        << "online first";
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
    EXPECT_THAT(sent(24, 0),
                ElementsAre(bytesOf(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT("你好", "紫霞仙"))));
    EXPECT_EQ(lineTexts(chat).back(), std::string("【私聊】") + kPlayer + " 说：你好");
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("MainScene"));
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
    EXPECT_FALSE(item("m_btnPrivate")->isEnabled());
    tap(item("m_btnDelete"));
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("操作成功"));
    EXPECT_EQ(panel->getFriendCells()->count(), 1u);
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);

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
    ASSERT_EQ(mailbox->getShownMails().size(), 2u);
    auto cell = [&](std::uint32_t id) {
        engine::Array* cells = mailbox->getMailCells();
        for (std::size_t i = 0; i < cells->count(); ++i)
            if (cells->at<SVMailCell>(i)->getTag() == static_cast<int>(id)) return cells->at<SVMailCell>(i);
        return static_cast<SVMailCell*>(nullptr);
    };
    tap(cell(1));
    EXPECT_TRUE(cell(1)->getOpenedIcon()->isVisible());
    ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MAIL"));
    ASSERT_TRUE(stepUntil([&] { return GlobalData::sharedData()->getMailList()[0].read == 1; }));
    EXPECT_THAT(sent(25, 1), ElementsAre(Bytes{25, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    tap(cell(2));
    EXPECT_TRUE(findByName("m_lyrReward")->isVisible());
    tap(item("m_btnReceive"));
    ASSERT_TRUE(stepUntil([&] { return toast() == "收取附件成功!"; }));
    stepSeconds(0.3);  // the loading dialog's fade
    EXPECT_EQ(mailbox->getSelectedMail(), 2u);
    EXPECT_EQ(labelText("m_lblDetail"), "银两") << "shown again";
    EXPECT_FALSE(findByName("m_lyrReward")->isVisible()) << "the attachment is gone";
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 25000u);

    tap(cell(1));
    tap(item("m_btnDelete"));
    tap(dialogs()[0]->getButton(1));
    ASSERT_TRUE(stepUntil([&] { return mailbox->getShownMails().size() == 1; }));
    EXPECT_EQ(mailbox->getShownMails()[0].mailId, 2u);
}

}  // namespace
