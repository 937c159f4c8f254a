// The battle entry the modes share, on its own: the modes whose acceptance
// is a message of their own ask for the record at once, and a mode may fix
// its return place when the record is complete.
#include "Scenes/Battles/BattleEntry.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A mode screen with nothing but the entry, on the stage.
class EntryScreen : public engine::Layer, public SceneManagerDelegate, public coreframework::CFNetworkDelegate {
public:
    EntryScreen() { coreframework::CFNetwork::sharedNetwork()->addDelegate(this); }
    ~EntryScreen() override { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        entry.onMessage(coreframework::CFMessageReader(data), this);
    }
    void onNextSceneCreate(engine::Scene* scene) override { handedOver = BattleEntry::handOver(scene, "mainline_1"); }
    BattleEntry entry;
    bool handedOver = false;
};

class BattleEntryTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        connectGame();
        m_screen = new EntryScreen();
        m_screen->autorelease();
        runNode(m_screen.get());
        GlobalData::sharedData()->setBattleEnterAreaID(1001);
    }
    void TearDown() override {
        m_screen.reset();
        FightTest::TearDown();
    }
    // Held past the battle's replacing it, so that what it did can be checked.
    engine::RefPtr<EntryScreen> m_screen;
};

TEST_F(BattleEntryTest, AModesOwnAcceptanceAsksForTheRecordAndItsReturnPlaceIsSetAtTheEnd) {
    m_screen->entry.setReturnPlace(BattleReturn::kEnterArena);
    m_screen->entry.requestRecord();
    EXPECT_THAT(newBodies(1), ElementsAre(Bytes(Body(22, 2).zeros(8))));
    EXPECT_EQ(m_screen->entry.stage(), BattleEntry::Stage::AwaitingRecord);
    serverSends(*m_game, game(22, 1).u8(0));  // not this mode's acceptance: nothing more is asked
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1001u);
    serverSends(*m_game, game(22, 6));
    EXPECT_EQ(static_cast<std::int32_t>(GlobalData::sharedData()->getBattleEnterAreaID()), -1);
    ASSERT_TRUE(awaitScreen("BattleScene"));
    EXPECT_TRUE(m_screen->handedOver);
    EXPECT_FALSE(m_screen->entry.isWaiting());
}

TEST_F(BattleEntryTest, ACancelledWaitTakesNoAnswer) {
    m_screen->entry.requestSent();
    m_screen->entry.cancel();
    serverSends(*m_game, game(22, 1).u8(0));
    serverSends(*m_game, game(22, 6));
    EXPECT_THAT(newBodies(), IsEmpty());
    stepSeconds(0.3);
    EXPECT_NE(runningScreen(), "BattleScene");
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1001u) << "no return place without a mode's own";
}

}  // namespace
