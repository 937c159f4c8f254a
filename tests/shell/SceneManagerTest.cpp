/*
 * Checks how SceneManager changes screens: the short delay, the delegate calls around a change,
 * the mask that carries it, and the claim of a finished main-line mission that can come first. A
 * request goes to replaceScene, pushScene or popScene; the tests then step time and look at the
 * running screen, the scene stack and the recorded events. MissionClaimTest adds a loopback server
 * connection and a completed mission, so a request is held until the server answers. Screens are
 * told apart by the class name of their first child.
 */
#include <gmock/gmock.h>

#include <climits>
#include <memory>

#include "Widgets/AnimateEffect.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/core/Director.h"
#include "engine/ui/Label.h"
#include "shell/ShellFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Writes each callback as "<event> <first child's class name>", with the
// name of the screen running at that moment for a created scene.
class RecordingDelegate final : public SceneManagerDelegate {
public:
    // The tag goes in front of each event, so the events of two delegates in one test can be told
    // apart.
    explicit RecordingDelegate(std::string tag = "") : m_tag(std::move(tag)) {}
    std::vector<std::string> events;

    void onPrevScenePop(engine::Scene* scene) override { events.push_back(m_tag + "pop " + nameOf(scene)); }
    void onNextSceneCreate(engine::Scene* scene) override {
        // The new scene is not running yet at this point, so the second name is the screen being
        // left, as in "create MailScene over LoginScene".
        events.push_back(m_tag + "create " + nameOf(scene) + " over " +
                         nameOf(engine::Director::getInstance()->getRunningScene()));
    }

private:
    static std::string nameOf(engine::Scene* scene) {
        // A null scene and a scene without children both read as "none".
        return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : "none";
    }
    std::string m_tag;
};

class SceneManagerTest : public ShellTest {
protected:
    // The base fixture is set up first, and only then are the two screens registered over it. Each
    // function keeps a copy of the name pointer, which stays valid after the loop because it
    // points to a string literal.
    void SetUp() override {
        ShellTest::SetUp();
        // The screens these tests change between stand in as placeholders,
        // whose creations the log counts, whether or not they are built.
        for (const char* name : {"MailScene", "ChatScene"})
            SceneRegistry::add(name, [name] { return PlaceholderScene::scene(name); });
    }
    static SceneManager* manager() { return SceneManager::sharedManager(); }
    // Counts whole log lines, so a call to clearLog() starts the count again from zero.
    int created(const std::string& name) const {
        int n = 0;
        for (const std::string& line : logLines())
            if (line == name + ": placeholder screen created") ++n;
        return n;
    }
};

// The order matters here: the names are compared with the registry position by position.
const char* const kAllScreens[] = {
    "MainScene",
    "WorldMapScene",
    "EmbattleScene",
    "EquipScene",
    "MainLineBattleScene",
    "PetScene",
    "RndBattleScene",
    "SkillScene",
    "OnlineScene",
    "ActivityScene",
    "ArtificeInfoScene",
    "ArtificeScene",
    "AthleticsScene",
    "BattleScene",
    "BossBattleScene",
    "BossDetailScene",
    "BuildingScene",
    "CatchPetScene",
    "ChatScene",
    "CommodityScene",
    "CreateScene",
    "CureScene",
    "CustodianDetailScene",
    "CustodianScene",
    "DailyScene",
    "DragonBallScene",
    "DragonLandScene",
    "FirstChargeScene",
    "GlodenScene",
    "InheritScene",
    "LuckyEggScene",
    "MailScene",
    "MallScene",
    "MissionScene",
    "MyCustodianScene",
    "OgreDetailScene",
    "OgreFormulaScene",
    "OgrePutScene",
    "RewardScene",
    "ResBattleScene",
    "SelBattleScene",
    "SelectPetScene",
    "SelectServerScene",
    "SettingScene",
    "ShopScene",
    "StrengthenScene",
    "TalentScene",
    "TradeEggScene",
    "TradePetScene",
    "TradeSaleScene",
    "UpgradeScene",
    "VipScene",
    "DiscountMallScene",
    "SpiritScene",
    "TeamBattleScene",
    "AlchemyScene",
    "HuntingLifeScene",
    "SmeltScene",
    "LoginScene",
    "GlamourShopScene",
};

TEST_F(SceneManagerTest, TheRegistryHoldsTheSixtyScreensInOrder) {
    // The fixture has registered MailScene and ChatScene a second time, so this also shows that
    // doing so neither moves a name nor lists it twice.
    EXPECT_THAT(SceneRegistry::names(), ElementsAreArray(kAllScreens));
    for (const char* name : kAllScreens) {
        // Names the screen in a failure message, which the loop would otherwise leave open.
        SCOPED_TRACE(name);
        engine::Scene* scene = manager()->getSceneByName(name);
        ASSERT_NE(scene, nullptr);
        ASSERT_GE(scene->getChildrenCount(), 1u);
        EXPECT_EQ(scene->getChildAt(0)->getClassName(), name) << "the first child is the screen's layer";
    }
    // An unknown name gives null and not some placeholder; later tests rely on this name being
    // unregistered.
    EXPECT_EQ(manager()->getSceneByName("GlodenCatScene"), nullptr);
    EXPECT_EQ(manager()->getSceneByName(""), nullptr);
}

TEST_F(SceneManagerTest, OnlyTheTownAndTheWorldMapAreCachedAndBothAreBuiltUpFront) {
    // Nothing may have asked for the manager before this line, since creating it is what builds
    // both screens.
    EXPECT_EQ(MainScene::sharedTown(), nullptr);
    EXPECT_EQ(WorldMapScene::sharedMap(), nullptr);
    manager();
    MainScene* town = MainScene::sharedTown();
    EXPECT_NE(town, nullptr);
    WorldMapScene* map = WorldMapScene::sharedMap();
    EXPECT_NE(map, nullptr);
    // Two calls return the same scene for a cached screen. The loop below expects the opposite, a
    // new scene for each call.
    EXPECT_EQ(manager()->getSceneByName("MainScene"), manager()->getSceneByName("MainScene"));
    EXPECT_EQ(manager()->getSceneByName("WorldMapScene"), manager()->getSceneByName("WorldMapScene"));
    EXPECT_EQ(MainScene::sharedTown(), town) << "built once";
    EXPECT_EQ(WorldMapScene::sharedMap(), map) << "built once";
    for (const char* name : {"PetScene", "EquipScene", "OnlineScene", "LoginScene", "BattleScene"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(manager()->getSceneByName(name), manager()->getSceneByName(name));
    }
}

TEST_F(SceneManagerTest, AReplaceShowsTheNewScreenATenthOfASecondLaterWithTheDelegateToldAroundIt) {
    runPlaceholder("LoginScene");
    RecordingDelegate delegate;
    manager()->replaceScene("MailScene", true, &delegate);
    // The pop is told inside the request itself, before any time has passed.
    EXPECT_THAT(delegate.events, ElementsAre("pop LoginScene"));

    // 0.09 s is just short of the delay, and the new screen has not even been created. Another
    // 0.03 s makes 0.12 s, just past it.
    stepSeconds(0.09);
    EXPECT_EQ(runningScreen(), "LoginScene");
    EXPECT_EQ(created("MailScene"), 0);
    stepSeconds(0.03);
    EXPECT_EQ(runningScreen(), "MailScene");
    EXPECT_THAT(delegate.events, ElementsAre("pop LoginScene", "create MailScene over LoginScene"));
    EXPECT_EQ(manager()->getDelegate(), nullptr) << "the delegate is forgotten after the change";
    // The old scene was replaced, not left underneath.
    EXPECT_EQ(director()->sceneStackSize(), 1u);
}

TEST_F(SceneManagerTest, TheLatestOfTwoQuickRequestsWinsAndBothDelegatesHearThePop) {
    runPlaceholder("MainScene");
    RecordingDelegate first("1:"), second("2:");
    manager()->replaceScene("MailScene", false, &first);
    // Half of the first request's delay, so its change is still waiting when the second request
    // arrives.
    stepSeconds(0.05);
    manager()->replaceScene("ChatScene", false, &second);
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "ChatScene");
    // The overtaken screen is never built, which is why its delegate hears of no creation.
    EXPECT_EQ(created("MailScene"), 0);
    EXPECT_EQ(created("ChatScene"), 1);
    EXPECT_THAT(first.events, ElementsAre("1:pop MainScene"));
    EXPECT_THAT(second.events, ElementsAre("2:pop MainScene", "2:create ChatScene over MainScene"));
}

TEST_F(SceneManagerTest, PushDoesNotTellThePopAndPopDoesNotTellACreation) {
    runPlaceholder("MainScene");
    RecordingDelegate delegate;
    manager()->pushScene("VipScene", true, &delegate);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "VipScene");
    EXPECT_EQ(director()->sceneStackSize(), 2u);
    // The old screen stays on the stack below the new one, so no pop is reported for it.
    EXPECT_THAT(delegate.events, ElementsAre("create VipScene over MainScene"));

    delegate.events.clear();
    // The delegate is passed again because the manager forgot it once the push was done.
    manager()->popScene(true, &delegate);
    EXPECT_THAT(delegate.events, ElementsAre("pop VipScene"));
    stepFrames(1);  // the pop runs on the next frame ...
    stepFrames(1);  // ... and the director shows its result at the start of the one after
    EXPECT_EQ(runningScreen(), "MainScene");
    EXPECT_EQ(director()->sceneStackSize(), 1u);
    EXPECT_THAT(delegate.events, ElementsAre("pop VipScene"));
    EXPECT_EQ(manager()->getDelegate(), nullptr);
}

TEST_F(SceneManagerTest, ADelegateSetBeforehandServesARequestWithoutOne) {
    runPlaceholder("MainScene");
    RecordingDelegate delegate;
    manager()->setDelegate(&delegate);
    // Leaving the argument out keeps the delegate set before instead of clearing it.
    manager()->replaceScene("ShopScene", false);
    stepSeconds(0.12);
    EXPECT_THAT(delegate.events, ElementsAre("pop MainScene", "create ShopScene over MainScene"));
    EXPECT_EQ(manager()->getDelegate(), nullptr);
}

TEST_F(SceneManagerTest, ADelegateThatGoesBeforeItsChangeRunsIsForgotten) {
    runPlaceholder("MainScene");
    auto delegate = std::make_unique<RecordingDelegate>();
    manager()->replaceScene("ShopScene", false, delegate.get());
    EXPECT_THAT(delegate->events, ElementsAre("pop MainScene"));
    // The manager's pointer has to be cleared by this, or the creation would be reported to a
    // destroyed object.
    delegate.reset();  // its screen went meanwhile
    EXPECT_EQ(manager()->getDelegate(), nullptr);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "ShopScene");
}

TEST_F(SceneManagerTest, TheChangeRunsOnAnInvisibleMaskAtTheTopThatFollowsToTheNewScreen) {
    engine::Scene* town = runPlaceholder("MainScene");
    manager()->replaceScene("MailScene", true);
    engine::LayerColor* mask = manager()->getMaskLayer();
    EXPECT_EQ(mask->getParent(), town);
    // The highest possible order, so no other child of the scene can lie above the mask.
    EXPECT_EQ(mask->getZOrder(), INT_MAX);
    EXPECT_FALSE(mask->isVisible());
    EXPECT_TRUE(manager()->isChangeScheduled());

    // Past the 0.1 s delay, the mask must have moved along to the new scene, because its own
    // removal is still to come.
    stepSeconds(0.12);
    EXPECT_EQ(mask->getParent(), runningScene());
    EXPECT_FALSE(manager()->isChangeScheduled());
    // About 0.82 s after the request, so 0.72 s after the change and just short of the 0.75 s. The
    // next step of 0.1 s goes past it.
    stepSeconds(0.7);
    EXPECT_NE(mask->getParent(), nullptr);
    stepSeconds(0.1);
    EXPECT_EQ(mask->getParent(), nullptr) << "taken away 0.75 s after the change";
}

TEST_F(SceneManagerTest, ANameNothingRegistersRaisesTheAssertBoxAndChangesNothing) {
    runPlaceholder("MainScene");
    engine::Scene* before = runningScene();
    RecordingDelegate delegate;
    // The name is looked up only when the delayed change runs. The delegate therefore hears the
    // pop at once, although no new screen ever follows.
    manager()->replaceScene("GlodenCatScene", true, &delegate);
    stepSeconds(0.2);
    EXPECT_EQ(runningScene(), before);
    // The delegate is forgotten after a failed change as well.
    EXPECT_EQ(manager()->getDelegate(), nullptr);
    EXPECT_THAT(delegate.events, ElementsAre("pop MainScene"));
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].title, "Assert error");
    EXPECT_THAT(messageBoxes()[0].message, HasSubstr("Classes/Shell/SceneManager.cpp function:replaceSceneCallback line:"));
    EXPECT_TRUE(loggedContaining("GlodenCatScene"));

    // Emptied so that the single box counted next can only come from the push.
    clearMessageBoxes();
    manager()->pushScene("NoSuchScene", false);
    stepSeconds(0.2);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_THAT(messageBoxes()[0].message, HasSubstr("function:pushSceneCallback"));
    EXPECT_EQ(director()->sceneStackSize(), 1u);
}

TEST_F(SceneManagerTest, WithoutACompletedMainMissionNothingIsClaimed) {
    auto conn = connectToPeer();
    runPlaceholder("MainScene");
    // The order of these three records is the point: the first main-line record decides. It is
    // number 2, which is not completed, so the completed number 3 behind it leads to no claim.
    GlobalData::sharedData()->addMissionInfo(mission(1, 200001, 1, 2));  // completed, but not the main line
    GlobalData::sharedData()->addMissionInfo(mission(2, 100002, 0, 1));  // main line, not completed
    GlobalData::sharedData()->addMissionInfo(mission(3, 100003, 1, 1));  // a later main-line record is not looked at
    manager()->replaceScene("MailScene", true);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "MailScene");
    EXPECT_TRUE(sentBodies(*conn).empty());
}

// Starts each test on the main screen, connected, with completed main-line mission 4 waiting to be
// claimed.
class MissionClaimTest : public SceneManagerTest {
protected:
    void SetUp() override {
        SceneManagerTest::SetUp();
        m_conn = connectToPeer();
        runPlaceholder("MainScene");
        GlobalData::sharedData()->addMissionInfo(mission(4, 100004, 1, 1));
        // Set to true so that an accepted claim, which turns it to false, can be told from a
        // refused one, which leaves it alone.
        GlobalData::sharedData()->setMovieShown(true);
    }
    // The count covers all claims sent on this connection so far, not just those since the last
    // check.
    void awaitClaims(std::size_t count) { ASSERT_EQ(sentBodies(*m_conn).size(), count) << "one claim each"; }
    bool loadingShown() {
        LoadingDialog* dialog = LoadingDialog::sharedDialog();
        // The dialog is shared, so being shown is not enough; it must also sit on the scene that
        // is running now.
        return dialog->isShowing() && dialog->getParent() == runningScene();
    }
    // The currencies floating up on the running screen, by their icons.
    std::vector<std::string> rewardTipIcons() {
        std::vector<std::string> icons;
        for (RewardItemTips* tip : findAll<RewardItemTips>())
            if (tip->getIcon()) icons.push_back(tip->getIcon()->getDisplayFrameName());
        return icons;
    }
    // Takes the icon name from the item table, so the tests do not repeat it.
    static std::string iconOf(std::uint32_t itemId) { return GlobalData::sharedData()->getItemInfo(itemId).Icon_for; }
    std::shared_ptr<loopback::Connection> m_conn;
};

TEST_F(MissionClaimTest, ACompletedMainMissionIsClaimedFirstAndTheChangeWaitsForTheAnswer) {
    RecordingDelegate delegate;
    manager()->replaceScene("MailScene", true, &delegate);
    // The claim goes out within the request itself and names mission 4.
    EXPECT_THAT(sentBodies(*m_conn), ElementsAre(claimRequest(4)));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(manager()->isClaiming());
    EXPECT_TRUE(delegate.events.empty()) << "nothing happens until the answer";
    // Twenty times the usual delay, so the change is really held and not merely slow.
    stepSeconds(2);
    EXPECT_EQ(runningScreen(), "MainScene");

    // 0 stands for an accepted claim; another test sends 3 for a refused one.
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([] { return !manager()->isClaiming(); }));
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing());
    EXPECT_FALSE(GlobalData::sharedData()->getMovieShown()) << "the story cutscene of this point is due";
    // The usual 0.1 s delay begins only after the answer.
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "MailScene");
    EXPECT_THAT(delegate.events, ElementsAre("pop MainScene", "create MailScene over MainScene"));
    // Its two currency rewards float up one after the other, and the effect plays over the new screen.
    EXPECT_EQ(rewardTipIcons(), (std::vector<std::string>{iconOf(99000000), iconOf(99000001)}));
    AnimateEffect* effect = manager()->getFinishEffect();
    // The effect belongs to the manager and is placed on the new scene, so it must not have been
    // left on the old one.
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getParent(), runningScene());
    EXPECT_EQ(effect->getPosition(), engine::Point(240, 230));
    EXPECT_EQ(effect->getAnchorPoint(), engine::Point(0.5f, 0.5f));
    EXPECT_GT(effect->getPlayer()->numberOfRunningActions(), 0u);
    stepSeconds(3);
    EXPECT_EQ(effect->getParent(), nullptr) << "played once";
}

TEST_F(MissionClaimTest, AnItemRewardIsToldByTheToast) {
    // Drops mission 4 from the set-up; otherwise it would be the first main-line record and be
    // claimed instead of mission 9.
    GlobalData::sharedData()->clear();
    GlobalData::sharedData()->addMissionInfo(mission(9, 100010, 1, 1));
    manager()->replaceScene("MailScene", true);
    EXPECT_THAT(sentBodies(*m_conn), ElementsAre(claimRequest(9)));
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "MailScene"; }));
    const std::string name = GlobalData::sharedData()->getItemInfo(10031004).Name;
    // An empty name would let the text comparison below pass even if the item were missing from
    // the table.
    ASSERT_FALSE(name.empty());
    const std::vector<TipsDialog*> toasts = findAll<TipsDialog>();
    // One toast for three rewards: the two currencies appear as floating tips and only the item is
    // named in the toast.
    ASSERT_EQ(toasts.size(), 1u);
    TipsDialog* toast = toasts[0];
    EXPECT_EQ(toast->getTipsLabel()->getString(), "任务完成！获得" + name + " 1个！");
    EXPECT_EQ(rewardTipIcons(), (std::vector<std::string>{iconOf(99000000), iconOf(99000001)}));

    // The next change shows nothing again, and its request takes the effect away at once.
    ASSERT_EQ(manager()->getFinishEffect()->getParent(), runningScene());
    clearLog();
    manager()->replaceScene("ChatScene", true);
    // Checked before any time is stepped: the effect goes with the request, not with the change of
    // screen.
    EXPECT_EQ(manager()->getFinishEffect()->getParent(), nullptr);
    stepSeconds(0.12);
    EXPECT_TRUE(rewardTipIcons().empty()) << "the last claim's tips are taken away";
    EXPECT_EQ(manager()->getFinishEffect()->getParent(), nullptr);
}

TEST_F(MissionClaimTest, ABattleNeverWaitsForAClaim) {
    // Mission 4 is completed and unclaimed here, so any other screen would have been held.
    manager()->replaceScene("BattleScene", false);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "BattleScene");
    EXPECT_TRUE(sentBodies(*m_conn).empty());
}

TEST_F(MissionClaimTest, ARefusedClaimDropsTheChangeShowsNoRewardsAndIsNotSentAgain) {
    manager()->replaceScene("MailScene", true);
    awaitClaims(1);
    serverSends(*m_conn, claimAnswer(3));
    ASSERT_TRUE(stepUntil([] { return !manager()->isClaiming(); }));
    // Twice the usual delay, so a change that was still scheduled would have happened by now.
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "MainScene") << "the held change is dropped";
    EXPECT_TRUE(GlobalData::sharedData()->getMovieShown());

    // The mission still reads as completed: the player is not held again.
    manager()->replaceScene("ChatScene", true);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "ChatScene");
    // Still one claim in total: the second request went through without sending another.
    awaitClaims(1);
    EXPECT_TRUE(rewardTipIcons().empty()) << "the last claim's tips are taken away";
    EXPECT_EQ(manager()->getFinishEffect()->getParent(), nullptr);
}

TEST_F(MissionClaimTest, AnAnsweredMissionIsNotClaimedTwiceWhileItsRecordStillReadsCompleted) {
    manager()->replaceScene("MailScene", true);
    awaitClaims(1);
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "MailScene"; }));
    // Record 4 is still in the list and still completed, so the manager has to remember by itself
    // that it was answered.
    manager()->replaceScene("ChatScene", true);
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "ChatScene");
    awaitClaims(1);

    // The next main-line mission is claimed in its turn.
    GlobalData::sharedData()->deleteMissionInfo(4);
    GlobalData::sharedData()->addMissionInfo(mission(5, 100005, 1, 1));
    // A pop is held for a claim just like a replace, and mission 5 is not covered by the answer to
    // mission 4.
    manager()->popScene(false);
    EXPECT_THAT(sentBodies(*m_conn), ElementsAre(claimRequest(4), claimRequest(5)));
}

TEST_F(MissionClaimTest, ADelegateThatGoesWhileAClaimHoldsItsChangeIsNotToldWhenTheChangeRuns) {
    auto delegate = std::make_unique<RecordingDelegate>();
    manager()->replaceScene("MailScene", true, delegate.get());
    awaitClaims(1);
    // The delegate goes while its change is held and not yet scheduled, so it has to be forgotten
    // in that state too.
    delegate.reset();
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "MailScene"; }));
    EXPECT_EQ(manager()->getDelegate(), nullptr);
}

TEST_F(MissionClaimTest, OnceTheConnectionIsDownTheNextRequestGivesTheClaimUpAndGoesThrough) {
    manager()->replaceScene("MailScene", true);
    awaitClaims(1);
    // No answer can arrive any more, and without a way out the player would be stuck behind the
    // loading dialog.
    coreframework::CFNetwork::sharedNetwork()->disconnect();  // as a kick does
    manager()->replaceScene("ChatScene", true);
    // The second request itself gives the claim up; no frame has been stepped in between.
    EXPECT_FALSE(manager()->isClaiming());
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing());
    EXPECT_TRUE(loggedContaining("the mission claim is given up"));
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "ChatScene");
    EXPECT_EQ(created("MailScene"), 0) << "the held change is dropped";
}

TEST_F(MissionClaimTest, RequestsWhileAClaimIsOutOnlyReplaceTheHeldChange) {
    RecordingDelegate first("1:"), second("2:");
    // Four requests in a row while one claim is out. Each takes the place of the one before, so
    // only the last, the push of VipScene, is carried out. Even BattleScene, which does not wait
    // for a claim on its own, is held here.
    manager()->replaceScene("MailScene", true, &first);
    manager()->pushScene("VipScene", false, &second);
    manager()->replaceScene("BattleScene", false);
    manager()->pushScene("VipScene", false, &second);
    awaitClaims(1);
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "MainScene");

    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([] { return !manager()->isClaiming(); }));
    stepSeconds(0.12);
    EXPECT_EQ(runningScreen(), "VipScene");
    // Two scenes on the stack show that the held request was run as a push, not as a replace.
    EXPECT_EQ(director()->sceneStackSize(), 2u);
    // Not even the pop is told for a held change that was replaced, unlike for one overtaken
    // during the ordinary delay.
    EXPECT_TRUE(first.events.empty());
    EXPECT_THAT(second.events, ElementsAre("2:create VipScene over MainScene"));
    EXPECT_EQ(created("BattleScene"), 0);
}

TEST_F(MissionClaimTest, OtherAndShortMessagesLeaveTheClaimOut) {
    manager()->replaceScene("MailScene", true);
    awaitClaims(1);
    // This message is long enough but differs from the next one in its second byte. The next one
    // stops after four bytes and is the one named in the log.
    serverSends(*m_conn, {27, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    serverSends(*m_conn, {27, 4, 0, 0});
    stepSeconds(0.3);
    EXPECT_TRUE(manager()->isClaiming());
    EXPECT_TRUE(loggedContaining("a mission answer of 4 bytes is too short"));
    // A proper answer still completes the claim after both messages were passed over.
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "MailScene"; }));
}

TEST_F(MissionClaimTest, TheManagerHearsTheServerOnlyWhileClaiming) {
    manager()->replaceScene("MailScene", true);
    awaitClaims(1);
    serverSends(*m_conn, claimAnswer(0));
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "MailScene"; }));

    // A stray answer later changes nothing.
    GlobalData::sharedData()->setMovieShown(true);
    // The flag set to true just above is the probe: an answer that was still listened to would
    // turn it to false.
    serverSends(*m_conn, claimAnswer(0));
    stepSeconds(0.3);
    EXPECT_TRUE(GlobalData::sharedData()->getMovieShown());
    EXPECT_EQ(runningScreen(), "MailScene");
}

}  // namespace
