// The pet list and the formation against the development server: the
// launched application (its dispatcher applies the pushes), a player of the
// shipped world who enters the town, and a relay in front of the gateway
// that records every byte the client sends.
#include "Shell/GameApplication.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "engine/ui/TextField.h"
#include "scenes/Pets/PetsFixture.h"
#include "scenes/Relay.h"

using ::testing::ElementsAre;

namespace {

constexpr const char* kPlayer = "云中客";
constexpr const char* kDragonName = "小青龙";
constexpr std::uint16_t kDragon = 1;

class PetsEndToEndTest : public PetScreensHands<ScenesTest> {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }
    void TearDown() override {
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

    // The server on the shipped world with a character on the server the
    // client recommends, relays in front of both ports, the application on
    // the login screen.
    void start() {
        std::string error;
        ASSERT_TRUE(m_world.load(FC_DEVSERVER_WORLD, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        std::int64_t id = 0;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &id), devserver::AccountStore::Registration::Registered);
        ASSERT_TRUE(m_accounts->addCharacter(id, 13, m_world.newCharacter(kPlayer, 1)));
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        options.log = [](const std::string&) {};
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        m_gatewayRelay = std::make_unique<Relay>(m_server->gatewayPort());
        // The gateway address the account server gives goes through the gateway's relay.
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
    // Logs in, enters the recommended server and opens the pet list from the town.
    void openPets() {
        ASSERT_EQ(runningScreen(), "LoginScene");
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        ASSERT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        ASSERT_TRUE(awaitScreen("MainScene", 3000));
        m_gateway = m_gatewayRelay->awaitConnection();
        ASSERT_TRUE(m_gateway);
        stepSeconds(0.5);
        tap(findByName("m_petBtn"));
        ASSERT_TRUE(awaitScreen("PetScene"));
        stepSeconds(0.5);
    }
    // The pet requests the client has sent on the gateway so far.
    std::vector<Bytes> petRequests() const {
        std::vector<Bytes> out;
        for (const Bytes& body : bodies(*m_gateway))
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 26 || body[1] == 27 || body[1] == 34))
                out.push_back(body);
        return out;
    }
    bool awaitPetRequests(std::size_t count) {
        return stepUntil([&] { return petRequests().size() >= count; });
    }
    static Bytes game(std::uint8_t id) { return Body(21, id).zeros(8); }
    std::string toast() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
    }
    void closeDialog() {
        ASSERT_EQ(dialogs().size(), 1u);
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.3);
    }
    static const SNPCStateInfoToClient* findPet(const std::vector<SNPCStateInfoToClient>& pets, std::uint16_t key) {
        for (const SNPCStateInfoToClient& pet : pets)
            if (pet.key == key) return &pet;
        return nullptr;
    }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<Relay> m_gatewayRelay;
    std::unique_ptr<Relay> m_accountRelay;
    std::shared_ptr<loopback::Connection> m_gateway;
    std::unique_ptr<GameApplication> m_app;
};

TEST_F(PetsEndToEndTest, APetInTheFormationIsReleasedOnceTheFormationRestsIt) {
    start();
    openPets();
    EXPECT_THAT(listedNames<PetScene>(), ElementsAre(kPlayer, kDragonName));
    tap(findByText(kDragonName, listOf<PetScene>()));
    EXPECT_EQ(screen<PetScene>()->getSelectedPetID(), kDragon);
    tap(findByName("m_btnRelease"));
    EXPECT_THAT(dialogMessages(), ElementsAre("正在出战的宠物不能放生！"));
    closeDialog();

    // The formation tab: the middle rests, and the pet tab sends the formation.
    tap(findByName("m_embattleBtn"));
    ASSERT_TRUE(awaitScreen("EmbattleScene"));
    stepSeconds(0.5);
    tap(findByName("m_btnMiddle"));
    tap(findByName("m_btnRest"));
    tap(findByName("m_petBtn"));
    EXPECT_EQ(runningScreen(), "EmbattleScene") << "the switch waits for the answer";
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(awaitScreen("PetScene"));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitPetRequests(1));
    EXPECT_EQ(petRequests()[0], Body(21, 26).zeros(8).u16(0).u16(0xffff).u16(0xffff).bytes());
    const std::vector<SNPCStateInfoToClient> rested = GlobalData::sharedData()->getNPCList();
    ASSERT_NE(findPet(rested, kDragon), nullptr);
    EXPECT_EQ(findPet(rested, kDragon)->formationPos, 0) << "the push came before the answer";

    // Now it goes.
    stepSeconds(0.5);
    tap(findByText(kDragonName, listOf<PetScene>()));
    tap(findByName("m_btnRelease"));
    ASSERT_TRUE(stepUntil([&] { return listedNames<PetScene>().size() == 1; }));
    ASSERT_TRUE(awaitPetRequests(2));
    EXPECT_EQ(petRequests()[1], Body(21, 27).zeros(8).u16(kDragon).bytes());
    EXPECT_EQ(findPet(GlobalData::sharedData()->getNPCList(), kDragon), nullptr);
    EXPECT_THAT(listedNames<PetScene>(), ElementsAre(kPlayer));
    EXPECT_EQ(screen<PetScene>()->getEmptyCellCount(), 2);
    EXPECT_FALSE(loadingShown());
}

TEST_F(PetsEndToEndTest, ABoughtSlotCostsFiftyGoldAndShowsOneMoreEmptyCell) {
    start();
    openPets();
    EXPECT_EQ(screen<PetScene>()->getEmptyCellCount(), 1);
    tapBuyCell();
    EXPECT_THAT(dialogMessages(), ElementsAre("是否消费50个仙石购买？"));
    tap(dialogs()[0]->getButton(1));
    ASSERT_TRUE(stepUntil([&] { return toast() == "购买成功!"; }));
    EXPECT_EQ(petRequests(), std::vector<Bytes>{game(34)});
    EXPECT_EQ(screen<PetScene>()->getEmptyCellCount(), 2);
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().petSlotsBought, 1);
    EXPECT_EQ(GlobalData::sharedData()->getNPCSlotNum(), 4u);
    EXPECT_EQ(GlobalData::sharedData()->getTotalGlod(), 100u) << "gift gold paid";
    EXPECT_FALSE(loadingShown());

    // The next costs 100, all that is left; the spending question was turned off.
    stepSeconds(2.5);
    tapBuyCell();
    ASSERT_TRUE(stepUntil([&] { return toast() == "购买成功!" && screen<PetScene>()->getEmptyCellCount() == 3; }));
    EXPECT_EQ(GlobalData::sharedData()->getTotalGlod(), 0u);
    stepSeconds(2.5);
    tapBuyCell();
    EXPECT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    closeDialog();
    EXPECT_EQ(petRequests().size(), 2u) << "nothing more was sent";

    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
