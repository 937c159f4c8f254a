// The own running refining: the record shown whole, the custodians' bars,
// the countdown under every time scale, the call for custodians and its
// lock, the quick finish and its answer.

#include "Scenes/Pets/OgreDetailScene.h"
#include "engine/core/Director.h"
#include "scenes/Pets/PetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OgreDetailSceneTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        OgreDetailScene::forgetLastCall();
        OgreDetailScene::setClock([this] { return clockTime(); });
    }
    void TearDown() override {
        OgreDetailScene::forgetLastCall();
        OgreDetailScene::setClock(nullptr);
        engine::Director::getInstance()->setTimeScale(1.f);
        PetsTest::TearDown();
    }

    // A record of formula 1000001 (products 11500001, 11500002 and the card
    // of 赤鳞龙) with custodians in the seats given.
    static MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO record(std::int64_t left,
                                                                           std::vector<int> seats = {},
                                                                           std::uint32_t formula = 1000001) {
        MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO r;
        r.formulaId = formula;
        r.timeLeft = left;
        for (int seat : seats) setRecordText(r.guardians[seat], "护法" + std::to_string(seat));
        return r;
    }
    OgreDetailScene* open(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& r) {
        engine::Scene* scene = SceneRegistry::create("OgreDetailScene");
        auto* detail = dynamic_cast<OgreDetailScene*>(scene->getChildAt(0));
        if (detail) detail->setOgreInfo(r);
        runScene(scene);
        return detail;
    }
    // The bars of the custodians' list, as their names and lower-left corners.
    static std::vector<std::string> bars(OgreDetailScene* s) {
        std::vector<std::string> out;
        engine::Node* container = s->getCustodianView()->getContainer();
        for (std::size_t i = 0; i < container->getChildrenCount(); ++i) {
            engine::Node* bar = container->getChildAt(i);
            auto* label = dynamic_cast<coreframework::CFLabelStroke*>(bar->getChildAt(0));
            const engine::Point corner(bar->getPositionX() - bar->getAnchorPoint().x * bar->getContentSize().width,
                                       bar->getPositionY() - bar->getAnchorPoint().y * bar->getContentSize().height);
            out.push_back((label ? label->getString() : "?") + " at " + std::to_string(int(corner.x)) + "," +
                          std::to_string(int(corner.y)));
        }
        return out;
    }
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? nullptr : shown.front();
    }
    std::string timeShown() const { return findByName<coreframework::CFLabelStroke>("m_lblTime")->getString(); }
};

TEST_F(OgreDetailSceneTest, TheRecordShowsItsProductsAndItsCustodiansStackedWithoutGaps) {
    OgreDetailScene* s = open(record(5400000, {0, 3, 7}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(itemIn(findByName("m_spBig[0]")), 11500001u);
    EXPECT_EQ(itemIn(findByName("m_spBig[1]")), 11500002u);
    EXPECT_EQ(findByName("m_spBig[2]")->getChildrenCount(), 0u);
    ASSERT_EQ(findByName("m_spSmall[0]")->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<NPCIcon*>(findByName("m_spSmall[0]")->getChildAt(0)), nullptr) << "a pet card's pet";
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblGetName")->getString(), "赤鳞龙 ");
    EXPECT_EQ(timeShown(), "01:30:00");

    // Bars 30 high in the 110x170 view, the view's top on the container's.
    EXPECT_THAT(bars(s), ElementsAre("护法0 at 0,0", "护法3 at 0,30", "护法7 at 0,60"));
    engine::ScrollView* view = s->getCustodianView();
    EXPECT_EQ(view->getContentSize(), engine::Size(110, 90));
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 80));
    EXPECT_EQ(view->getPosition(), engine::Point(356, 68));

    // A second record rebuilds everything; no custodian leaves an empty list.
    s->setOgreInfo(record(0, {}, 42));
    EXPECT_THAT(bars(s), IsEmpty());
    EXPECT_EQ(s->getCustodianView()->getContentSize().height, 0.f);
    EXPECT_EQ(findByName("m_spBig[0]")->getChildrenCount(), 0u) << "an unknown formula shows no products";
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblGetName")->getString(), "");
    EXPECT_EQ(timeShown(), "00:00:00");
    EXPECT_EQ(findAll<engine::ScrollView>(s).size(), 1u) << "the old list went";
}

TEST_F(OgreDetailSceneTest, TheCountdownRunsOnRealTimeUnderEveryTimeScale) {
    struct Case {
        float scale;
        std::int64_t left, after3s;
    } cases[] = {
        {1.f, 10000, 7000},  {2.f, 10000, 7000},  // twice the ticks, each half a second
        {0.f, 10000, 10000}, {1.f, 2000, 0},      // not below 0
        {1.f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        engine::Director::getInstance()->setTimeScale(c.scale);
        OgreDetailScene* s = open(record(c.left));
        stepSeconds(3.05);
        // Each tick counts the game time since the last, a frame late at most.
        EXPECT_NEAR(static_cast<double>(s->getTimeLeft()), static_cast<double>(c.after3s), 60.0);
    }
    engine::Director::getInstance()->setTimeScale(1.f);
    EXPECT_EQ(OgreDetailScene::timeText(360000000), "100:00:00");
    EXPECT_EQ(OgreDetailScene::timeText(3723000), "01:02:03");
    EXPECT_EQ(OgreDetailScene::timeText(-5), "00:00:00");
    EXPECT_EQ(OgreDetailScene::timeText(std::int64_t{1} << 40), "305419:53:47");
}

TEST_F(OgreDetailSceneTest, TheCallForCustodiansIsOneWorldLineThenLockedForFiveMinutes) {
    open(record(3600000));
    engine::MenuItem* call = item("m_btnSendChat");
    ASSERT_TRUE(call->isEnabled());
    newBodies();
    tap(call);
    const double calledAt = clockTime();
    // The 200-byte line: length 58, public, no target, the text and its 0.
    Bytes expected = game(24, 0).u16(58).u8(0).zeros(37).text(OgreDetailScene::kCallText, 150);
    ASSERT_EQ(std::string(OgreDetailScene::kCallText).size(), 57u);
    EXPECT_THAT(newBodies(1), ElementsAre(expected));
    EXPECT_FALSE(call->isEnabled());
    EXPECT_FALSE(loadingShown()) << "no answer is awaited";

    stepSeconds(150);
    // Another instance keeps the lock: it outlives the screen.
    open(record(3600000));
    call = item("m_btnSendChat");
    EXPECT_FALSE(call->isEnabled());
    stepSeconds(calledAt + 299 - clockTime());
    EXPECT_FALSE(call->isEnabled()) << "299 s";
    // The next tick of the one-second timer after 300 s lets it go.
    stepSeconds(2);
    EXPECT_TRUE(call->isEnabled()) << "300 s, checked on the timer";
    open(record(3600000));
    EXPECT_TRUE(item("m_btnSendChat")->isEnabled()) << "and the lock is forgotten";

    // By the device's dates the whole difference counts, hours too.
    using Call = OgreDetailScene::CallTime;
    const auto at = [](std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t day = 1) {
        Call c;
        c.date = std::array<std::uint32_t, 6>{2024, 5, day, h, m, s};
        return c;
    };
    EXPECT_EQ(OgreDetailScene::secondsBetween(at(10, 0, 0), at(10, 4, 59)), 299);
    EXPECT_EQ(OgreDetailScene::secondsBetween(at(10, 0, 0), at(10, 5, 0)), 300);
    EXPECT_EQ(OgreDetailScene::secondsBetween(at(10, 0, 0), at(11, 3, 0)), 3780);
    EXPECT_EQ(OgreDetailScene::secondsBetween(at(23, 58, 0), at(0, 1, 0, 2)), 180);
}

TEST_F(OgreDetailSceneTest, TheQuickFinishAsksWhileGoldTipsAreOnAndTakesOnlyItsAnswer) {
    OgreDetailScene* s = open(record(3600000));
    newBodies();
    tap(item("m_btnFinish"));
    EXPECT_THAT(dialogMessages(), ElementsAre("是否消耗10个仙石快速完成炼妖？"));
    tap(onlyDialog()->getButton(0));
    EXPECT_THAT(newBodies(), IsEmpty()) << "否";
    stepSeconds(0.5);
    tap(item("m_btnFinish"));
    tap(onlyDialog()->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 38).bytes()));
    EXPECT_TRUE(loadingShown());

    // Another operation's result, a short one and one of the wrong kind leave it out.
    answer(13, 0);
    answer(8, 0, 1);
    EXPECT_TRUE(loggedContaining("OgreDetailScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(s->getRequest().isOut());
    answer(8, 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), ElementsAre("炼妖失败！"));
    EXPECT_EQ(runningScreen(), "OgreDetailScene");
    answer(8, 0);
    EXPECT_THAT(dialogMessages(), ElementsAre("炼妖失败！")) << "nobody's answer";

    // Gold tips off: at once; success leads back to the formula list.
    for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
    stepSeconds(0.5);
    SaveData::sharedData()->setGoldTipsEnabled(false);
    tap(item("m_btnFinish"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 38).bytes()));
    answer(8, 0);
    EXPECT_THAT(dialogMessages(), ElementsAre("炼妖完成，请查看你的邮箱！"));
    EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
}

TEST_F(OgreDetailSceneTest, ItsButtonsLeadToTheListsAndTheBackKeyToTheTown) {
    const std::vector<WayOff> ways = {
        {"m_btnCompose", "CustodianScene"},
        {"m_btnMyCompose", "MyCustodianScene"},
        {"m_btnClose", "MainScene"},
        {nullptr, "MainScene"},
    };
    expectWaysOff(ways, [&] { open(record(60000)); });
}

}  // namespace
