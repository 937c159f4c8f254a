// The raising screens against the development server, on the pet-growth
// tour's world (tools/demo/pet-growth-world.plist): the main city and every
// building at level 30, 5000 martial soul, 小青龙 (pet 1, level 10) with two
// skills and two slots locked, and a book any series may learn at bag
// position 100. A relay in front of the gateway keeps every byte the client
// sends; the server's clock is the test's.
#include "Scenes/Pets/SkillScene.h"
#include "Scenes/Pets/SpiritScene.h"
#include "Scenes/Pets/TalentScene.h"
#include "Scenes/Pets/UpgradeScene.h"
#include "scenes/Pets/PetsFixture.h"
#include "scenes/PlayerEndToEnd.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint16_t kDragon = 1;
constexpr const char* kDragonName = "小青龙";
constexpr std::uint16_t kBookPosition = 100;

class PetGrowthEndToEndTest : public PetScreensHands<PlayerEndToEndTest> {
protected:
    void enter() {
        m_recordSends = true;
        m_serverOnTestClock = true;
        startWorld(std::string(FC_RESOURCES_DIR) + "/../tools/demo/pet-growth-world.plist");
        ASSERT_NE(enterTown(), nullptr);
        // From main-city level 20 the town opens the announcement at entry.
        ASSERT_TRUE(stepUntil([&] { return findByName("m_lyrContent") != nullptr; }));
        tap(item("m_btnClose"));
        ASSERT_TRUE(stepUntil([&] { return findByName("m_lyrContent") == nullptr; }));
    }
    // Taps a button that asks the server and waits until the loading dialog is gone again.
    void ask(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(loadingShown()) << "asked";
        ASSERT_TRUE(awaitLoadingGone());
    }
    // The one dialog shown, answered with its button `index`.
    void answerDialog(const std::string& message, int index) {
        ASSERT_THAT(dialogMessages(), ElementsAre(message));
        tap(dialogs()[0]->getButton(index));
        stepSeconds(0.3);
    }
    bool awaitToast(const std::string& text) {
        return stepUntil([&] { return toast() == text && !loadingShown(); });
    }
    void leaveToTheTown() {
        pressBack();
        ASSERT_TRUE(awaitScreen("MainScene"));
        stepSeconds(0.3);
    }
    // What the client sent the raising screens' way: the skill, training and
    // talent requests and the spirit's.
    std::vector<Bytes> raiseRequests() {
        std::vector<Bytes> out;
        for (const Bytes& body : gatewaySent()) {
            if (body.size() < 2) continue;
            const bool data = body[0] == 21 && ((body[1] >= 30 && body[1] <= 35) || body[1] == 43 || body[1] == 51);
            if (data || body[0] == 36) out.push_back(body);
        }
        return out;
    }
    static SAvatarInfoToClient avatar() { return GlobalData::sharedData()->getAvatarInfo(); }
    static SNPCStateInfoToClient ownPet(std::uint16_t key) {
        for (const SNPCStateInfoToClient& p : GlobalData::sharedData()->getNPCList())
            if (p.key == key) return p;
        return SNPCStateInfoToClient{};
    }
};

TEST_F(PetGrowthEndToEndTest, TheTourSendsEachRequestByteForByteAndTheStoreEndsAsTheServerKeptIt) {
    enter();

    // A talent from the tech building: its first level costs 100 soul and a tech room of level 1.
    tap(findByName("m_btnTech"));
    ASSERT_TRUE(awaitScreen("TalentScene"));
    stepSeconds(0.5);
    ask(findByTag(1001001, screen<TalentScene>()));
    EXPECT_TRUE(awaitToast("恭喜,升级成功!"));
    EXPECT_EQ(labelText("m_lblHeroSoul"), "4900");
    EXPECT_EQ(GlobalData::sharedData()->getTech(0), 1001001u);
    leaveToTheTown();

    // The skill tab: slot 3 opened for 50 gold (the question's box is ticked,
    // so it is asked once), the book learnt into it, the first skill forgotten.
    tap(item("m_petBtn"));
    ASSERT_TRUE(awaitScreen("PetScene"));
    stepSeconds(0.5);
    tap(item("m_skillBtn"));
    ASSERT_TRUE(awaitScreen("SkillScene"));
    stepSeconds(0.5);
    tap(findByText(kDragonName, listOf<SkillScene>()));
    stepSeconds(0.5);
    EXPECT_THAT(ownPet(kDragon).skill, ElementsAre(2011u, 2012u, 0u, 0u));
    auto* lock = dynamic_cast<IconBase*>(findByName("m_spSkill3Icon")->getChildAt(0));
    ASSERT_NE(lock, nullptr);
    tap(lock->getIcon());
    answerDialog("打开技能格子需要50仙石，确定？", 1);
    ASSERT_TRUE(stepUntil([&] { return dialogMessages() == std::vector<std::string>{"打开技能格子成功"}; }));
    answerDialog("打开技能格子成功", 0);
    EXPECT_THAT(ownPet(kDragon).skill, ElementsAre(2011u, 2012u, 1u, 0u)) << "the push came before the answer";
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled());

    tap(item("m_btnSkill[2]"));
    stepSeconds(0.5);
    tap(findByText("技能书·龙吟魂", screen<SkillScene>()->getItemScrollView()));
    tap(item("m_btnStudy"));
    answerDialog("学习技能需要8000银两，确定？", 1);
    EXPECT_TRUE(awaitToast("恭喜!技能学习成功!"));
    EXPECT_THAT(ownPet(kDragon).skill, ElementsAre(2011u, 2012u, 2014u, 0u));
    EXPECT_THAT(GlobalData::sharedData()->getItemList(), IsEmpty()) << "the book was used";

    stepSeconds(2.5);  // the toast goes
    tap(item("m_btnSkill[0]"));
    tap(item("m_btnForget"));
    ASSERT_TRUE(stepUntil([&] { return dialogMessages() == std::vector<std::string>{"遗忘技能成功"}; }));
    answerDialog("遗忘技能成功", 0);
    EXPECT_THAT(ownPet(kDragon).skill, ElementsAre(1u, 2012u, 2014u, 0u));
    leaveToTheTown();

    // The training building: one empty position; 小青龙 trains for 4 hours
    // (1500 silver at the level-30 house), gets a quick training for 20
    // gold (a fifth of the house's 3000 experience a unit) and, an hour of
    // the server's time later, stops with that hour's quarter of a unit.
    tap(findByName("m_btnTrain"));
    ASSERT_TRUE(awaitScreen("UpgradeScene"));
    stepSeconds(0.5);
    EXPECT_EQ(labelText("m_lblCoinCost"), "1500");
    const std::vector<SVPetCell*> positions = cellsTopDown<UpgradeScene>();
    ASSERT_EQ(positions.size(), 1u);
    tap(positions[0]);
    ASSERT_TRUE(screen<UpgradeScene>()->isChoosing());
    tap(findByText(kDragonName, listOf<UpgradeScene>()));
    tap(item("m_btn4Hour"));
    ask(item("m_btnStartTraining"));
    EXPECT_TRUE(awaitToast("训练开始!"));
    EXPECT_EQ(ownPet(kDragon).trainingState, 1);
    EXPECT_EQ(avatar().silver, 200000u - 8000u - 1500u);
    stepSeconds(2.5);
    ask(item("m_btnFast"));
    EXPECT_EQ(labelText("m_lblFastExp"), "获得600经验");
    EXPECT_EQ(ownPet(kDragon).exp, 600u);
    serverTimePasses(3600);
    ask(item("m_btnStop"));
    EXPECT_EQ(ownPet(kDragon).trainingState, 0);
    EXPECT_EQ(ownPet(kDragon).exp, 600u + 750u);
    EXPECT_FALSE(findByName("m_lyrTrainingMsg")->isVisible());
    EXPECT_TRUE(serverSaidAlready("stopped training after 60 minutes, 750 experience"));
    leaveToTheTown();

    // The pet shrine: the first point costs 100 soul and starts a cooldown
    // of 300 s, which 10 gold clear at once (the spending question is off).
    tap(findByName("m_btnPet"));
    ASSERT_TRUE(awaitScreen("SpiritScene"));
    stepSeconds(0.5);
    ask(item("m_btnStart"));
    EXPECT_TRUE(awaitLabel("m_label[1]", "炼气初期·第2重"));
    EXPECT_EQ(labelText("m_lblSoul"), "武魂: 4800");
    EXPECT_EQ(GlobalData::sharedData()->getBuildingInfo().spirit, 110011u);
    ASSERT_TRUE(stepUntil([&] { return item("m_btnRefresh")->isEnabled(); })) << "the cooldown runs";
    ask(item("m_btnRefresh"));
    EXPECT_TRUE(awaitLabel("m_lblCooldown", "修炼冷却时间：00:00:00"));
    EXPECT_EQ(GlobalData::sharedData()->getAvatarCDInfo().spiritCooldown, 0u);
    leaveToTheTown();

    // Each request once, in the tour's order: its header, the forward field and its fields.
    auto request = [](std::uint8_t category, std::uint8_t id) { return Body(category, id).zeros(8); };
    EXPECT_THAT(raiseRequests(),
                ElementsAre(request(21, 51).u32(1001001).bytes(),                           // the talent
                            request(21, 35).u16(kDragon).bytes(),                           // slot 3 opened
                            request(21, 43).u16(kBookPosition).u16(kDragon).u8(2).bytes(),  // learnt into it
                            request(21, 43).u16(0xffff).u16(kDragon).u8(0).bytes(),         // slot 1 forgotten
                            request(21, 30).u8(0).u16(kDragon).u8(1).bytes(),               // 4 hours at 100 %
                            request(21, 31).u16(kDragon).bytes(),                           // quick training
                            request(21, 32).u16(kDragon).bytes(),                           // stop
                            request(36, 0).bytes(),                                         // a spirit point
                            request(36, 2).bytes()));                                       // its cooldown cleared

    // What the client holds is what the server saved.
    m_server->stop();  // the store is the server thread's while it runs
    const devserver::CharacterState* c = m_accounts->character(devserver::AccountStore::kFirstAccountId, 13);
    ASSERT_NE(c, nullptr);
    GlobalData* data = GlobalData::sharedData();
    EXPECT_EQ(bytesOf(data->getAvatarInfo()), bytesOf(c->avatar));
    EXPECT_EQ(bytesOf(data->getAccountInfo()), bytesOf(c->account));
    EXPECT_EQ(bytesOf(data->getBuildingInfo()), bytesOf(c->buildings));
    EXPECT_EQ(bytesOf(data->getNPCList()), bytesOf(c->npcs));
    EXPECT_EQ(bytesOf(data->getItemList()), bytesOf(c->items));
    int count = 0;
    const std::uint32_t* techs = data->getTechList(count);
    EXPECT_EQ(std::vector<std::uint32_t>(techs, techs + count),
              std::vector<std::uint32_t>(c->tech.begin(), c->tech.end()));
    EXPECT_EQ(data->getAvatarCDInfo().spiritCooldown, c->cooldowns.spiritCooldown);
    EXPECT_EQ(c->spiritCooldownUntil, 0);
    EXPECT_TRUE(c->trainings.empty());
    // And the tour's sums.
    EXPECT_EQ(c->avatar.heroSoul, 5000u - 100u - 100u);
    EXPECT_EQ(c->avatar.silver, 200000u - 8000u - 1500u);
    EXPECT_EQ(std::uint64_t{c->account.giftGold} + c->account.boughtGold, 500u - 50u - 10u - 20u - 10u);
}

}  // namespace
