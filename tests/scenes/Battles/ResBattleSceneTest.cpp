// The resource war over a scripted peer: the page of points as the list
// reply gives it, paging, a point's details, the attack's checks and its
// answers, the cooldown and its clearing, and the battle entry.
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "Scenes/Battles/ResBattleScene.h"
#include "Widgets/GoldTipsDialog.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A record whose holder equals this account gives state 1, the player's own point. Holder 0 gives
// state 0 and a holder such as kOtherAccount gives state 2.
constexpr std::int64_t kOwnAccount = 10001;
constexpr std::int64_t kOtherAccount = 20002;
// Silver points of ResourcesWar.txt: 1 (low, levels 20 to 29, map 23001), 7 (high, 30 to 39, map 23001).
constexpr std::uint32_t kLowSilver = 1;
constexpr std::uint32_t kHighSilver = 7;
constexpr std::uint32_t kLowSoul = 2;
// Must stay without a row in ResourcesWar.txt: the list test relies on its lookup giving Qual 0,
// which makes the screen skip the slot.
constexpr std::uint32_t kUnknownPoint = 99;
// A point added for a test whose map costs 5 vigour and 3 stones.
constexpr std::uint32_t kStonePoint = 90;

// One record as the scripted peer sends it in a list reply. A holder of 0 means that nobody holds
// the point.
struct Point {
    std::uint32_t id;
    std::int64_t holder;
    std::string name;
};

// Plays the server by hand. A test opens the screen with runWar() or openWith(), takes what the
// client sent with newBodies(), and answers with reply(). The order matters, because the screen
// ignores list and battle answers it is not waiting for.
class ResBattleSceneTest : public FightTest {
protected:
    // Level 25 lies inside the 20 to 29 that point 1 demands, so an attack on it passes the level
    // check unless a test changes the level. Area 1002 is the hub's own record, which the battle
    // entry must leave alone.
    void SetUp() override {
        FightTest::SetUp();
        GlobalData::sharedData()->setAccountID(kOwnAccount);
        GlobalData::sharedData()->setBattleEnterAreaID(1002);
        setBuildingLevel(25);
        connectGame();
    }

    // The war as the hub hands it over: the stage, the area, the war type, then on the stage.
    ResBattleScene* runWar(std::uint8_t type = 2, std::uint32_t area = 1002) {
        // The war layer is the first child of the scene the registry makes. The check is an EXPECT
        // with an explicit return because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        engine::Scene* scene = SceneRegistry::create("ResBattleScene");
        auto* war = scene ? dynamic_cast<ResBattleScene*>(scene->getChildAt(0)) : nullptr;
        EXPECT_NE(war, nullptr);
        if (!war) return nullptr;
        war->setPVEID(100002);
        war->setAreaInfo(GlobalData::sharedData()->getAreaInfo(area));
        // Setting the type is what sends the first list request, so it must follow setAreaInfo(),
        // whose area the request carries.
        war->setResourcesWarType(type);
        runScene(scene);
        return war;
    }
    // GlobalData outlives a single test, so rows added to its tables would still be there for the
    // next one. After releaseData() the next sharedData() call loads the tables again.
    void TearDown() override {
        FightTest::TearDown();
        // A test that added rows leaves the next one the shipped tables.
        if (m_tablesChanged) GlobalData::releaseData();
    }
    ResBattleScene* war() const { return screen<ResBattleScene>(); }

    // Point 90 (a low silver mine for main cities 20 to 29) on map 23901, a
    // copy of 23001 that also costs 3 stones; the player's state is kept.
    void addStoneCostPoint() {
        // Tables written to this folder are the ones read at the next load, which the two checks
        // at the end of this helper confirm.
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        appendRow(folder, "ResourcesWar.txt", "90\t90\t测试矿\t1\t23901\t2\t100\t3600\t20\t29\r\n");
        // The field 5$3 holds both costs of the map, 5 vigour and 3 stones. The second is read
        // back below as Cost2.
        appendRow(folder, "map.txt",
                  "990\t23901\t20\t3$2\t5$3\t资源点·测\t5000005$5000006$0\treswar\t0\t100\t0\t70001\t0\tbattle_1."
                  "mp3\t资源争夺\tmap_res.png\r\n");
        GlobalData* data = GlobalData::sharedData();
        // These are copies by value, taken before the release, because the reload starts without
        // the player's state. Anything else a test sets in GlobalData beforehand has to be saved
        // and restored here as well.
        const SAvatarInfoToClient avatar = data->getAvatarInfo();
        const SPlayerAccountInfoToClient account = data->getAccountInfo();
        const SBuildingInfoToClient buildings = data->getBuildingInfo();
        const std::int64_t accountId = data->getAccountID();
        const std::uint32_t enterArea = data->getBattleEnterAreaID();
        GlobalData::releaseData();
        // Set straight after the release and ahead of the ASSERTs, which may leave this function
        // early, so that TearDown() still drops the changed tables.
        m_tablesChanged = true;
        // The old pointer ends with the release, so the instance is fetched anew before the state
        // is put back.
        data = GlobalData::sharedData();
        data->setAvatarInfo(avatar);
        data->setAccountInfo(account);
        data->setBuildingInfo(buildings);
        data->setAccountID(accountId);
        data->setBattleEnterAreaID(enterArea);
        ASSERT_EQ(data->getMapInfo(23901).Cost2, 3);
        ASSERT_EQ(data->getResourceWarInfo(kStonePoint).Mapto, 23901u);
    }
    // Starts from the shipped table each time and overwrites the copy, so a second call for the
    // same table would keep only its own row. The row follows the last byte directly, which needs
    // a shipped table that ends in a line break.
    static void appendRow(const std::string& folder, const std::string& table, const std::string& row) {
        std::ifstream in(std::string(FC_RESOURCES_DIR) + "/Config/" + table, std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tables are loaded again.
        std::ofstream(folder + "/" + table, std::ios::binary) << text << row;
    }

    // The area travels as a single byte, not as its id: 1002 is sent as 2 and 1004 as 4. Pages
    // count from 0.
    static Bytes listRequest(std::uint8_t type, std::uint8_t area, std::uint8_t page) {
        return Body(33, 0).zeros(8).u8(type).u8(area).u8(page);
    }
    // The count n is passed apart from the records, so a test can announce more than it sends, for
    // example 9 with only 2 records following. Each record is 4 + 8 + 18 + 37 = 67 bytes.
    static Body listReply(std::uint8_t n, std::uint8_t pages, std::uint8_t sameKind, const std::vector<Point>& points) {
        Body body = game(33, 1).u8(n).u8(pages).u8(sameKind);
        for (const Point& p : points) body.u32(p.id).i64(p.holder).zeros(18).text(p.name, 37);
        return body;
    }
    // The war opened and its first page answered.
    ResBattleScene* openWith(const std::vector<Point>& points, std::uint8_t pages = 1, std::uint8_t sameKind = 0) {
        ResBattleScene* opened = runWar();
        // Takes the opening request out of the queue, so that a later newBodies() sees only what
        // the test itself caused.
        newBodies(1);
        reply(listReply(static_cast<std::uint8_t>(points.size()), pages, sameKind, points));
        return opened;
    }
    engine::MenuItemSprite* pointButton(int slot) const {
        return findByName<engine::MenuItemSprite>("m_btnResPoint[" + std::to_string(slot) + "]");
    }
    static std::string frameOf(engine::Node* image) {
        auto* sprite = dynamic_cast<engine::Sprite*>(image);
        return sprite ? sprite->getDisplayFrameName() : std::string();
    }
    // The marker's tag is kMarkerTag plus the slot, so the slot passed in must be the button's
    // own.
    static engine::Sprite* markerOf(engine::MenuItemSprite* button, int slot) {
        return dynamic_cast<engine::Sprite*>(button->getChildByTag(ResBattleScene::kMarkerTag + slot));
    }
    static std::string holderLabel(engine::Sprite* marker) {
        if (!marker || marker->getChildrenCount() == 0) return "<none>";
        const std::string* text = testkit::textOf(marker->getChildAt(0));
        return text ? *text : "<none>";
    }
    // Reads the whole record, changes one field and writes it back, so the other cooldowns keep
    // their values.
    static void setCooldown(std::uint32_t seconds) {
        SAvatarCDInfoToClient cd = GlobalData::sharedData()->getAvatarCDInfo();
        cd.resourceWarCooldown = seconds;
        GlobalData::sharedData()->setAvatarCDInfo(cd);
    }
    // The stones the screen counts are the sum of both kinds: 100 + 50 is too little for a price
    // of 300, while 200 + 100 just meets it.
    static void setGold(std::uint32_t gift, std::uint32_t bought) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = gift;
        account.boughtGold = bought;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // Gives null for several dialogs as well as for none, so a dialog left over from an earlier
    // step shows up as a failure in the caller.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shownNow = dialogs();
        return shownNow.size() == 1 ? shownNow.front() : nullptr;
    }
    // Presses the point and the details' challenge button.
    void challenge(int slot) {
        // Only for points the player does not hold: the details of an own point have a single
        // button and no kDetailsTag. No other dialog may be open at the call.
        war()->pressedResPointButton(pointButton(slot));
        coreframework::CFDialog* details = onlyDialog();
        ASSERT_NE(details, nullptr);
        ASSERT_EQ(details->getTag(), ResBattleScene::kDetailsTag);
        tap(details->getButton(1));
    }
    // The state byte is the one the screen derived from the list, 0 for a free point and 2 for one
    // held by somebody else.
    static Bytes attack(std::uint32_t point, std::uint8_t state) { return Body(33, 2).zeros(8).u32(point).u8(state); }

    bool m_tablesChanged = false;
};

TEST_F(ResBattleSceneTest, OpeningAsksForTheFirstPageOfTheTypeAndArea) {
    runWar(1, 1004);
    EXPECT_THAT(newBodies(1), ElementsAre(listRequest(1, 4, 0)));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(loggedContaining("type: 1, area:4, curPage:0"));
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    ASSERT_NE(war(), nullptr);
    EXPECT_EQ(war()->getResWarType(), 1);
    EXPECT_EQ(war()->getPVEID(), 100002u);
    // The area's war background under everything.
    bool background = false;
    for (engine::Sprite* sprite : findAll<engine::Sprite>(war()))
        background = background || sprite->getDisplayFrameName() == ResBattleScene::kBackgroundFrame;
    EXPECT_TRUE(background);
}

// The RefPtr keeps the scene alive after the empty scene has replaced it, so the war can still be
// asked for its state at the end. The late reply names a point that the first page did not have,
// so a state of -1 proves that it was dropped.
TEST_F(ResBattleSceneTest, TheFirstPageIsTakenBeforeTheScreenIsOnTheStageAndNothingAfterItLeft) {
    // The hub asks for the first page while it hands the screen over.
    const engine::RefPtr<engine::Scene> scene(SceneRegistry::create("ResBattleScene"));
    auto* war = dynamic_cast<ResBattleScene*>(scene->getChildAt(0));
    ASSERT_NE(war, nullptr);
    war->setAreaInfo(GlobalData::sharedData()->getAreaInfo(1002));
    war->setResourcesWarType(2);
    newBodies(1);
    reply(listReply(1, 1, 0, {{kLowSilver, 0, ""}}));
    runScene(scene.get());
    EXPECT_EQ(pointButton(0)->getTag(), static_cast<int>(kLowSilver));
    // Left with a page asked for: its answer is not taken.
    stepSeconds(0.3);
    tap(item("m_btnRefresh"));  // no cooldown: nothing
    war->setResourcesWarType(2);
    newBodies(1);
    runScene(engine::Scene::create());
    stepFrames(2);
    reply(listReply(1, 1, 0, {{kHighSilver, 0, ""}}));
    EXPECT_EQ(war->pointState(kHighSilver), -1);
}

TEST_F(ResBattleSceneTest, TheListReplyDrawsEachPointByGradeAndHolder) {
    // The five records cover a free point, an own one, one held by another, an id without
    // configuration and id 0. The own record's name must not show, since the label takes the
    // player's name. The last record has a holder but is still skipped, because id 0 decides.
    ResBattleScene* opened = openWith({{kLowSilver, 0, ""},
                                       {kHighSilver, kOwnAccount, "ignored"},
                                       {kLowSoul, kOtherAccount, "铁臂熊"},
                                       {kUnknownPoint, 0, ""},
                                       {0, kOtherAccount, "空位"}});
    EXPECT_FALSE(loadingShown());
    struct Case {
        int slot;
        int tag;
        const char* image;   // "" keeps the layout's
        const char* marker;  // "" none
        const char* label;
        int state;
    };
    // A tag and a state of -1 mean that the slot was never filled. Such a button keeps the image
    // its layout gave it, which here is the low-grade one.
    const Case cases[] = {
        {0, kLowSilver, "ResBattleScene_btnLowGlodOre_Normal.png", "ResBattleScene_btnHollowness_Normal.png", "<none>",
         0},
        {1, kHighSilver, "ResBattleScene_btnHighGlodOre_Normal.png", "ResBattleScene_btnOccupy_Normal.png", kName, 1},
        {2, kLowSoul, "ResBattleScene_btnLowGlodOre_Normal.png", "ResBattleScene_btnSnatch_Normal.png", "铁臂熊", 2},
        // No configuration (Qual 0): skipped, the button keeps its tag; an empty slot likewise.
        {3, -1, "ResBattleScene_btnLowGlodOre_Normal.png", "", "", -1},
        {4, -1, "ResBattleScene_btnLowGlodOre_Normal.png", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        engine::MenuItemSprite* button = pointButton(c.slot);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), c.tag);
        EXPECT_EQ(frameOf(button->getNormalImage()), c.image);
        engine::Sprite* marker = markerOf(button, c.slot);
        if (*c.marker == '\0') {
            EXPECT_EQ(marker, nullptr);
            // Leaving here also keeps the tag of -1 from being cast to a point id below.
            continue;
        }
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getDisplayFrameName(), c.marker);
        EXPECT_EQ(holderLabel(marker), c.label);
        EXPECT_EQ(marker->getPosition(), engine::Point(button->getContentSize().width / 2, 0));
        EXPECT_EQ(opened->pointState(static_cast<std::uint32_t>(c.tag)), c.state);
    }
    EXPECT_EQ(opened->pointState(kUnknownPoint), -1);
    EXPECT_TRUE(logged("ResBattleScene: resource quality error!"));
    EXPECT_TRUE(logged("InfoList Count: 5"));
}

TEST_F(ResBattleSceneTest, AnEmptyReplyChangesOnlyThePageButtons) {
    // Two pages are announced, so the first page can go forward and the second is the last.
    ResBattleScene* opened = openWith({{kLowSilver, kOtherAccount, "铁臂熊"}}, 2);
    EXPECT_TRUE(item("m_btnNextPage")->isEnabled());
    tap(item("m_btnNextPage"));
    EXPECT_THAT(newBodies(1), ElementsAre(listRequest(2, 2, 1)));
    reply(listReply(0, 2, 0, {}));
    // The page moves on though no record came: page 1 of 2 turns the back button on and the
    // forward button off.
    EXPECT_EQ(opened->getCurrentPage(), 1);
    EXPECT_TRUE(item("m_btnPrevPage")->isEnabled());
    EXPECT_FALSE(item("m_btnNextPage")->isEnabled());
    // The points keep what they showed.
    EXPECT_EQ(pointButton(0)->getTag(), static_cast<int>(kLowSilver));
    EXPECT_EQ(holderLabel(markerOf(pointButton(0), 0)), "铁臂熊");
    EXPECT_EQ(opened->pointState(kLowSilver), 2);
}

TEST_F(ResBattleSceneTest, APageCountThatShrinksKeepsThePageAmongThePages) {
    // Changed: the page stays within 0 and count - 1, forward only while a page follows.
    ResBattleScene* opened = openWith({{kLowSilver, 0, ""}}, 3);
    EXPECT_FALSE(item("m_btnPrevPage")->isEnabled());
    tap(item("m_btnNextPage"));
    newBodies(1);
    reply(listReply(1, 3, 0, {{kLowSilver, 0, ""}}));
    tap(item("m_btnNextPage"));
    // The third page is asked for as page 2, since pages count from 0.
    EXPECT_THAT(newBodies(1), ElementsAre(listRequest(2, 2, 2)));
    // Two pages now: the third is gone.
    reply(listReply(1, 2, 0, {{kLowSilver, 0, ""}}));
    // Page 2 is past the end of two pages (0 and 1), so it is pulled back to 1, the new last page.
    EXPECT_EQ(opened->getCurrentPage(), 1);
    EXPECT_FALSE(item("m_btnNextPage")->isEnabled());
    EXPECT_TRUE(item("m_btnPrevPage")->isEnabled());
    // Calls the handler directly because the button is disabled and a tap would not reach it. The
    // handler has a bounds check of its own, which answers with the alert and sends nothing.
    opened->pressedButton(item("m_btnNextPage"));
    EXPECT_THAT(dialogMessages(), ElementsAre("已经是最后一页！"));
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);
    // No page at all: the first, both buttons off.
    tap(item("m_btnPrevPage"));
    EXPECT_THAT(newBodies(1), ElementsAre(listRequest(2, 2, 0)));
    reply(listReply(0, 0, 0, {}));
    // With a count of 0 the upper bound would be -1, so the page has to stop at 0.
    EXPECT_EQ(opened->getCurrentPage(), 0);
    EXPECT_FALSE(item("m_btnNextPage")->isEnabled());
    EXPECT_FALSE(item("m_btnPrevPage")->isEnabled());
    opened->pressedButton(item("m_btnPrevPage"));
    EXPECT_THAT(dialogMessages(), ElementsAre("已经是第一页！"));
}

TEST_F(ResBattleSceneTest, AListOfTwelveDrawsNineAndAShortOneIsDropped) {
    ResBattleScene* opened = runWar();
    newBodies(1);
    // Ten bytes of header and two of content, one byte short of the 13 that even an empty list
    // has. The message is dropped without ending the wait, so the proper reply that follows is
    // still taken.
    reply(game(33, 1).u8(0).u8(1));  // 12 bytes
    EXPECT_TRUE(loggedContaining("point list of 12 bytes dropped"));
    EXPECT_TRUE(loadingShown()) << "still waiting";
    std::vector<Point> twelve;
    for (std::uint32_t id = 1; id <= 12; ++id) twelve.push_back({id, 0, ""});
    reply(listReply(12, 2, 0, twelve));
    EXPECT_FALSE(loadingShown());
    // Ids run from 1 and slots from 0, so slot 0 has tag 1 and slot 8 has tag 9. Records 10 to 12
    // find no button and get no state either.
    for (int slot = 0; slot < ResBattleScene::kPoints; ++slot) EXPECT_EQ(pointButton(slot)->getTag(), slot + 1) << slot;
    EXPECT_EQ(opened->pointState(10), -1) << "past the page";
    // A count larger than the records the message holds: only those.
    tap(item("m_btnNextPage"));
    newBodies(1);
    reply(listReply(9, 2, 0, {{11, 0, ""}, {12, kOtherAccount, "云游子"}}));
    EXPECT_EQ(pointButton(0)->getTag(), 11);
    EXPECT_EQ(pointButton(1)->getTag(), 12);
    EXPECT_EQ(pointButton(2)->getTag(), 3) << "slot 2 keeps its old tag: no record for it";
    // The marker from the previous page is gone although the tag stays. A list with records clears
    // the markers of slots it does not fill, whereas an empty list leaves them all.
    EXPECT_EQ(markerOf(pointButton(2), 2), nullptr);
    EXPECT_TRUE(loggedContaining("2 of the 9 points announced are read"));
    // A reply nobody asked for is not taken.
    reply(listReply(1, 1, 0, {{kLowSilver, 0, ""}}));
    EXPECT_EQ(pointButton(0)->getTag(), 11);
}

TEST_F(ResBattleSceneTest, ThePointDetailsByKindAndState) {
    openWith({{kLowSilver, 0, ""}, {kHighSilver, kOwnAccount, ""}, {kLowSoul, kOtherAccount, "铁臂熊"}});
    struct Case {
        int slot;
        const char* text;
        int buttons;
        int tag;
    };
    // An own point has nothing to challenge, so its dialog has one button, no delegate and no tag.
    // The others have two buttons and report to the war screen.
    const Case cases[] = {
        {0, "银矿\n  每分钟产出100银币\n  矿主:空矿", 2, ResBattleScene::kDetailsTag},
        {1, "银矿\n  每分钟产出400银币\n  矿主:云中客", 1, engine::Node::kInvalidTag},
        {2, "武魂矿\n  每分钟产出150武魂\n  矿主:铁臂熊", 2, ResBattleScene::kDetailsTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        war()->pressedResPointButton(pointButton(c.slot));
        coreframework::CFDialog* details = onlyDialog();
        ASSERT_NE(details, nullptr);
        EXPECT_NE(dynamic_cast<ResWarTipsDialog*>(details), nullptr);
        EXPECT_EQ(details->getMessageLabel()->getString(), c.text);
        EXPECT_EQ(details->getNumberOfButtons(), c.buttons);
        EXPECT_EQ(details->getTag(), c.tag);
        EXPECT_EQ(details->getDelegate(), c.buttons == 2 ? war() : nullptr);
        // Opening the details already selects the point and its map, before any challenge. The two
        // silver points share map 23001 and the soul point has 23002.
        EXPECT_EQ(war()->getSelectedPoint(), static_cast<std::uint32_t>(pointButton(c.slot)->getTag()));
        EXPECT_EQ(war()->getBattleMap(), 23001u + (c.slot == 2 ? 1u : 0u));
        tap(details->getButton(0));
        stepSeconds(0.3);
    }
    // A point without a state: nothing.
    war()->pressedResPointButton(pointButton(5));
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ResBattleSceneTest, TheAttackChecksComeInOrder) {
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* alert;
        int tag;
    };
    // Point 1: main city 20 to 29, map 23001 of 5 vigour.
    const std::vector<Case> cases = {
        {"cooldown and level",
         [] {
             setCooldown(30);
             setBuildingLevel(30);
         },
         "征战CD中", engine::Node::kInvalidTag},
        {"level below", [] { setBuildingLevel(19); }, "此资源点需要主城等级20~29", engine::Node::kInvalidTag},
        {"level above and vigour",
         [] {
             setBuildingLevel(30);
             changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 4; });
         },
         "此资源点需要主城等级20~29", engine::Node::kInvalidTag},
        {"vigour", [] { changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 4; }); }, "活力不够，可用仙石补充！",
         engine::Node::kInvalidTag},
        {"same kind", [] {}, "您已有同类资源点，再次攻占将视为放弃原来占据的资源点。是否进行攻占？",
         ResBattleScene::kGiveUpHeldTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values live in GlobalData and outlast the screen, so each row starts from ones that
        // pass every check and then breaks its own.
        setBuildingLevel(25);
        setCooldown(0);
        changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 50; });
        c.set();
        openWith({{kLowSilver, 0, ""}}, 1, 1);
        challenge(0);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
        ASSERT_NE(onlyDialog(), nullptr);
        EXPECT_EQ(onlyDialog()->getTag(), c.tag);
        EXPECT_THAT(newBodies(), IsEmpty());
        // Replacing the scene takes the screen and its open dialog away, so the next row again
        // finds exactly one dialog.
        runScene(engine::Scene::create());
        stepFrames(2);
    }
}

TEST_F(ResBattleSceneTest, TooFewStonesForTheMapOffersTheRecharge) {
    // Has to come before openWith(), because it releases the tables from which the screen is given
    // its area.
    addStoneCostPoint();
    openWith({{kStonePoint, 0, ""}});
    // 1 + 1 = 2 stones against a cost of 3. Level and the same-kind flag raise no objection here,
    // so the stone check is the one that answers.
    setGold(1, 1);  // the map costs 3 stones
    challenge(0);
    coreframework::CFDialog* offer = onlyDialog();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getMessageLabel()->getString(), "您的仙石不足,是否充值？ ");
    EXPECT_EQ(offer->getTag(), ResBattleScene::kRechargeTag);
    // The trailing space belongs to the expected titles. The same-kind question uses the same
    // words without it.
    EXPECT_EQ(offer->buttonTitle(0), "否 ");
    EXPECT_EQ(offer->buttonTitle(1), "是 ");
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(offer->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(ResBattleSceneTest, TheAttackRequestCarriesThePointAndItsState) {
    openWith({{kLowSilver, 0, ""}, {kLowSoul, kOtherAccount, "铁臂熊"}});
    challenge(1);
    EXPECT_THAT(newBodies(1), ElementsAre(attack(kLowSoul, 2)));
    EXPECT_TRUE(loadingShown());
    // Answer 11 ends the wait without asking for the list again, so the next newBodies() holds
    // nothing but the second attack.
    reply(game(33, 3).u8(11));
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);
    challenge(0);
    EXPECT_THAT(newBodies(1), ElementsAre(attack(kLowSilver, 0)));
}

TEST_F(ResBattleSceneTest, TheSameKindConfirmationSendsTheAttackUnlessAListCameBetween) {
    openWith({{kLowSilver, 0, ""}}, 1, 1);
    challenge(0);
    coreframework::CFDialog* confirm = onlyDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getTag(), ResBattleScene::kGiveUpHeldTag);
    EXPECT_EQ(confirm->buttonTitle(0), "否");
    EXPECT_EQ(confirm->buttonTitle(1), "是");
    tap(confirm->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(attack(kLowSilver, 0)));
    reply(game(33, 3).u8(12));
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);

    // A list reply between the question and the answer resets the point.
    challenge(0);
    confirm = onlyDialog();
    ASSERT_NE(confirm, nullptr);
    tap(item("m_btnRefresh"));  // disabled, and under the dialog: nothing
    // Asks for a new list while the question stays open, which the buttons under the dialog cannot
    // do.
    war()->setResourcesWarType(2);
    newBodies(1);
    reply(listReply(1, 1, 1, {{kLowSilver, 0, ""}}));
    EXPECT_EQ(war()->getSelectedPoint(), 0u);
    // The list reply set the selected point to 0, so a late yes finds nothing to attack and sends
    // no request.
    tap(confirm->getButton(1));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(ResBattleSceneTest, TheAttackAnswersTable) {
    struct Case {
        std::uint8_t code;
        const char* alert;  // nullptr: the entry goes on
        bool retries;
    };
    // Only 9 to 13 stop the attack. The values 0, 8 and 14 show that others, on either side of
    // that range, let the entry go on. Of the refusals, only 10 asks for the list again, once its
    // alert has been closed.
    const Case cases[] = {
        {9, "消耗不足", false},
        {10, "系统繁忙，请重新申请战斗！", true},
        {11, "系统繁忙，请重新申请战斗！", false},
        {12, "系统繁忙！", false},
        {13, "征战CD中", false},
        {0, nullptr, false},
        {8, nullptr, false},
        {14, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        ResBattleScene* opened = openWith({{kLowSilver, 0, ""}});
        challenge(0);
        newBodies(1);
        reply(game(33, 3).u8(c.code));
        EXPECT_TRUE(logged("result:" + std::to_string(c.code)));
        if (!c.alert) {
            // Changed: the loading dialog stays up until the record's end or a refusal.
            EXPECT_TRUE(loadingShown());
            EXPECT_TRUE(dialogs().empty());
            EXPECT_TRUE(opened->getBattleEntry().isWaiting());
            // A nonzero result in the 22/1 message is the refusal, and 0 is what the battle entry
            // test sends to go on.
            reply(game(22, 1).u8(1));
            EXPECT_FALSE(loadingShown()) << "a refusal ends the wait";
            EXPECT_FALSE(opened->getBattleEntry().isWaiting());
        } else {
            EXPECT_FALSE(loadingShown());
            EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
            EXPECT_FALSE(opened->getBattleEntry().isWaiting());
            tap(onlyDialog()->getButton(0));
            const std::vector<Bytes> sent = newBodies(c.retries ? 1 : 0);
            if (c.retries) {
                EXPECT_THAT(sent, ElementsAre(listRequest(2, 2, 0)));
            } else {
                EXPECT_THAT(sent, IsEmpty());
            }
        }
        runScene(engine::Scene::create());
        stepFrames(2);
    }
}

TEST_F(ResBattleSceneTest, TheCooldownLabelAndItsClearingPrice) {
    struct Case {
        std::uint32_t seconds;
        const char* shown;
        std::uint32_t price;
    };
    // The prices fit 5 stones for each started minute: 61 seconds are two started minutes and cost
    // 10, 3600 are sixty and cost 300. Minutes are not carried over into hours, so 6000 seconds
    // show as 100:00.
    const Case cases[] = {{61, "01:01", 10}, {3600, "60:00", 300}, {6000, "100:00", 500}, {0, "00:00", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ResBattleScene::cooldownText(c.seconds), c.shown);
        EXPECT_EQ(ResBattleScene::clearPrice(c.seconds), c.price);
    }
    // The store's one-second clock keeps its phase from earlier frames, so
    // its first tick may come while the screen loads.
    const auto stored = [] { return GlobalData::sharedData()->getAvatarCDInfo().resourceWarCooldown; };
    setCooldown(61);
    runWar();
    stepFrames(1);
    // Allows for one tick during loading, so 61 or 60 are both right, and the label is compared
    // with the stored value instead of a fixed text.
    ASSERT_GE(stored(), 60u);
    EXPECT_EQ(labelText("m_lblCD"), ResBattleScene::cooldownText(stored()));
    EXPECT_TRUE(item("m_btnRefresh")->isEnabled());
    // The label follows the store's clock and the cooldown push.
    const std::uint32_t before = stored();
    ASSERT_TRUE(stepUntil([&] { return stored() < before; }));
    // One more frame lets the label catch up with the value the store has just changed.
    stepFrames(1);
    EXPECT_EQ(stored(), before - 1);
    EXPECT_EQ(labelText("m_lblCD"), ResBattleScene::cooldownText(before - 1));
    GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_RESOURCE_WAR, 0);
    stepFrames(1);
    EXPECT_EQ(labelText("m_lblCD"), "00:00");
    EXPECT_FALSE(item("m_btnRefresh")->isEnabled());
}

TEST_F(ResBattleSceneTest, ClearingTheCooldownAsksThenSends) {
    openWith({{kLowSilver, 0, ""}});
    // The seconds that run off during the steps below do not change the price: anything from 3541
    // to 3600 seconds is still sixty started minutes, so 300 stones.
    setCooldown(3600);
    stepFrames(1);
    // 300 stones: 150 are too few.
    setGold(100, 50);
    tap(item("m_btnRefresh"));
    coreframework::CFDialog* question = onlyDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getTag(), ResBattleScene::kRechargeTag);
    EXPECT_EQ(question->getMessageLabel()->getString(), "需要300仙石，您的仙石不够\n是否充值？");
    tap(question->getButton(0));
    stepSeconds(0.3);
    EXPECT_THAT(newBodies(), IsEmpty());

    setGold(200, 100);
    tap(item("m_btnRefresh"));
    auto* tips = dynamic_cast<GoldTipsDialog*>(onlyDialog());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getTag(), ResBattleScene::kClearCooldownTag);
    EXPECT_EQ(tips->getMessageLabel()->getString(), "是否消耗300仙石刷新CD?");
    tap(tips->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(33, 4).zeros(8).bytes()));
    EXPECT_TRUE(loadingShown());
    // Confirming stores the dialog's own choice about asking again, and that setting decides
    // whether the next clearing asks at all.
    EXPECT_EQ(SaveData::sharedData()->isGoldTipsEnabled(), tips->getIsTips());
    reply(game(33, 5).u8(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "清除CD成功!");

    // Without the spend question: at once.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    // The button still works after the successful answer, because that reply only brings the
    // message. The cooldown itself changes through the store.
    tap(item("m_btnRefresh"));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(33, 4).zeros(8).bytes()));
    // Any wait is over by now, and result 2 gives the message about too few stones where 0
    // reported success.
    reply(game(33, 5).u8(2));
    EXPECT_EQ(toast(), "消耗不足!");
}

TEST_F(ResBattleSceneTest, TheRecordsEndOpensTheBattleOnThePointsMapAndKeepsTheHubAsReturn) {
    openWith({{kLowSilver, 0, ""}});
    challenge(0);
    newBodies(1);
    reply(game(33, 3).u8(0));
    // The entry takes several steps: the attack is accepted with 33/3, then 22/1 with 0 makes the
    // client send 22/2, and only 22/6 opens the battle.
    reply(game(22, 1).u8(0));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(22, 2).zeros(8).bytes()));
    EXPECT_TRUE(loadingShown());
    reply(game(22, 6));
    ASSERT_TRUE(awaitScreen("BattleScene"));
    EXPECT_EQ(screen<BattleScene>()->getBackgroundHolder()->getChildrenCount(), 1u) << "MapBackground/reswar";
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1002u) << "the hub's, untouched";
}

TEST_F(ResBattleSceneTest, AnUnaskedBattleAnswerIsNotTaken) {
    openWith({{kLowSilver, 0, ""}});
    // No attack was sent, so neither the battle's answer nor the attack's may start an entry, and
    // the closing 22/6 must not change the screen. The half second gives a wrong scene change time
    // to show.
    reply(game(22, 1).u8(0));
    reply(game(33, 3).u8(0));
    EXPECT_THAT(newBodies(), IsEmpty());
    reply(game(22, 6));
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "ResBattleScene");
}

TEST_F(ResBattleSceneTest, BackGivesTheHubItsArea) {
    openWith({{kLowSilver, 0, ""}});
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    // ElementsAre with a single value also checks that the area is handed over exactly once. It is
    // the area given to the war in runWar().
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u));
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

}  // namespace
