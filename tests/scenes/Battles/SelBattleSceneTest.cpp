/*
 * Opens the battle hub on a test stage and checks what it builds for an area, which screen each
 * entry leads to and what that screen is handed. The usual path is openHub, which creates the
 * scene, hands over the area and then runs it, after which a test taps an item and waits for the
 * next screen. Screens registered in place of the real modes append their setter calls to one
 * shared list, so the order of the hand-over can be compared. That list, the saved data and the
 * audio record outlive a single hub, so the fixture resets them around each test and the tests
 * with several cases reset what they compare.
 */
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/Battles/SelBattleScene.h"
#include "Widgets/ChatLayer.h"
#include "Widgets/EventLayer.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A mode screen the hub hands its entry to: records what it was handed.
class StandInMode : public engine::Layer, public BattleModeScreen {
public:
    // One list for both recording classes, kept in a function-local static so that it outlives the
    // screens that write to it. Nothing empties it by itself: the fixture clears it around a test,
    // and a test with several cases must clear it between them.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> list;
        return list;
    }
    // Returns the name given at registration, which lets one class take the place of three
    // different screens.
    std::string getClassName() const override { return m_name; }
    void setPVEID(std::uint32_t id) override { calls().push_back("setPVEID " + std::to_string(id)); }
    void setAreaInfo(GLOBAL_AREA_INFO area) override {
        calls().push_back("setAreaInfo " + std::to_string(area.AreaID));
    }
    std::string m_name;
};

// The resource war takes one more value than the other modes, hence a class of its own. It writes
// to StandInMode's list, so a test reads one sequence whichever screen was opened.
class StandInWar : public engine::Layer, public ResourceWarScreen {
public:
    std::string getClassName() const override { return "ResBattleScene"; }
    void setPVEID(std::uint32_t id) override { StandInMode::calls().push_back("setPVEID " + std::to_string(id)); }
    void setAreaInfo(GLOBAL_AREA_INFO area) override {
        StandInMode::calls().push_back("setAreaInfo " + std::to_string(area.AreaID));
    }
    void setResourcesWarType(std::uint8_t type) override {
        // The byte is promoted to int here, so type 2 is recorded as the digit "2" and not as a
        // control character.
        StandInMode::calls().push_back("setResourcesWarType " + std::to_string(type));
    }
};

// Wraps the layer as child 0 of a fresh scene. The layer is attached before the scene is returned,
// so the scene already refers to it when the release deferred by autorelease comes.
template <class Layer>
engine::Scene* standInScene(Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

class SelBattleSceneTest : public TownTest {
protected:
    // The base fixture is set up first and torn down last, so the singletons are touched only
    // between the two. The default area has AreaID 0, which the tests read as "no area entered
    // yet".
    void SetUp() override {
        TownTest::SetUp();
        StandInMode::calls().clear();
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        SaveData::sharedData()->setMusicEnabled(true);
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
    }
    void TearDown() override {
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        SaveData::sharedData()->setMusicEnabled(true);
        StandInMode::calls().clear();
        TownTest::TearDown();
    }

    // The stand-ins of the four mode screens.
    static void registerModeScreens() {
        for (const char* name : {"MainLineBattleScene", "RndBattleScene", "TeamBattleScene"}) {
            // The lambda copies the pointer, not the text. That holds because the names are string
            // literals, which are still there when the registry calls the factory long after this
            // loop has ended.
            SceneRegistry::add(name, [name] {
                auto* layer = new StandInMode();
                layer->m_name = name;
                layer->init();
                layer->autorelease();
                return standInScene(layer);
            });
        }
        SceneRegistry::add("ResBattleScene", [] {
            auto* layer = new StandInWar();
            layer->init();
            layer->autorelease();
            return standInScene(layer);
        });
    }

    // A hub as its openers build it: the layout read, then the area handed
    // over, then the stage.
    SelBattleScene* openHub(const GLOBAL_AREA_INFO& area) {
        engine::Scene* scene = SceneRegistry::create("SelBattleScene");
        // The hub is expected as child 0 of its scene. A missing scene, an empty one or a layer of
        // another type all end as nullptr, which a caller has to check before using the result.
        auto* hub = scene && scene->getChildrenCount() ? dynamic_cast<SelBattleScene*>(scene->getChildAt(0)) : nullptr;
        if (!hub) return nullptr;
        // The area must be set before the scene runs: the tests of arriving expect the area to be
        // stored and its music started on entry, without a further call.
        hub->setAreaInfo(area);
        runScene(scene);
        return hub;
    }
    SelBattleScene* openHub(std::uint32_t areaId) { return openHub(GlobalData::sharedData()->getAreaInfo(areaId)); }

    // The hub's own items of a tag (not the layout's).
    std::vector<engine::MenuItem*> itemsTagged(int tag) const {
        // Filters the menu items found on the stage by tag. The result is empty when nothing
        // matches, so a caller that indexes it must know that the area has such an entry.
        std::vector<engine::MenuItem*> out;
        for (engine::MenuItem* i : findAll<engine::MenuItem>())
            if (i->getTag() == tag) out.push_back(i);
        return out;
    }
    std::vector<std::string> levelLabels() const {
        // Collects the level ranges. With a start position of 0, rfind can match only at the very
        // beginning, so "LV 1-4" is taken while a text with "LV " further inside is not.
        std::vector<std::string> out;
        for (coreframework::CFLabelStroke* l : findAll<coreframework::CFLabelStroke>())
            if (l->getString().rfind("LV ", 0) == 0) out.push_back(l->getString());
        return out;
    }
    static std::vector<std::string> musicCalls() {
        // Keeps the recorded calls whose text contains "Music", in the order they were made, so
        // that other sounds cannot upset an exact comparison.
        std::vector<std::string> out;
        for (const std::string& call : audioCallTexts())
            if (call.find("Music") != std::string::npos) out.push_back(call);
        return out;
    }
    static std::vector<std::string> areaMusic(const std::string& file) {
        // The full sequence a change of music must leave: the old track stopped, the new one
        // preloaded, then played in a loop. A missing or additional call makes the comparison
        // fail.
        return {"StopMusic", "PreloadMusic " + file, "PlayMusic " + file + " loop"};
    }
    // The player passed the main line up to `map`.
    static void passMainLine(std::uint32_t map) {
        changeAvatar([map](SAvatarInfoToClient& a) { a.mainLineProgress = map; });
    }
    // The new player's first mission under way: the tutorial forces the world map.
    static void forceWorldMap() {
        // The fourth value is the finished mark: 0 here for a mission under way, 1 in the tests
        // that need one waiting to be handed in. The ASSERT below leaves this helper alone, so the
        // calling test runs on after a failure.
        replaceMission(SMissionInfo{1, 100001, 0, 0, 1});
        ASSERT_TRUE(GlobalData::sharedData()->forceWorldMap());
    }
    // The player's one mission.
    static void replaceMission(const SMissionInfo& mission) {
        GlobalData* data = GlobalData::sharedData();
        for (const SMissionInfo& m : data->getMissionList()) data->deleteMissionInfo(m.key);
        data->addMissionInfo(mission);
    }
};

TEST_F(SelBattleSceneTest, TheLayoutBindsEveryMemberAndAnEmptyHubBuildsNothing) {
    // Runs the screen without handing it an area, so AreaID stays 0 and none of the parts that
    // depend on an area may appear. A member the layout fails to bind would show up as a message
    // box.
    ASSERT_NE(runScreen("SelBattleScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    auto* hub = screen<SelBattleScene>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getAreaInfo().AreaID, 0u);
    // The main-line button stays where and as the layout put it.
    EXPECT_EQ(item("m_btnMain")->getPosition(), engine::Point(120, 160));
    EXPECT_EQ(item("m_btnMain")->getTag(), 1802);
    EXPECT_THAT(hub->getRandomMonsterItems(), IsEmpty());
    EXPECT_THAT(levelLabels(), IsEmpty());
    EXPECT_EQ(findByName("m_spMapName")->getChildrenCount(), 0u);
    EXPECT_THAT(itemsTagged(SelBattleScene::kSilverMineTag), IsEmpty());
    EXPECT_NE(findAll<ChatLayer>().size(), 0u);
    EXPECT_EQ(findAll<ChatLayer>().front()->getZOrder(), SelBattleScene::kChatZOrder);
}

TEST_F(SelBattleSceneTest, AnAreaShowsItsEntriesByItsRow) {
    GLOBAL_AREA_INFO uneven = GlobalData::sharedData()->getAreaInfo(1001);
    // Three ids and three level ranges but two positions: the hub may build just as many points as
    // the shortest list allows. Here that is two, and 300003 is left out.
    uneven.PVN = {300001, 300002, 300003};
    uneven.PVNposition = {engine::Point(100, 100), engine::Point(200, 120)};
    uneven.PVN_LV = {{1, 4}, {5, 8}, {9, 12}};
    // One row per area to open. The progress decides whether the points can be pressed: they are
    // enabled at 10004 and disabled at 10003, while their number and labels stay the same.
    struct Case {
        const char* what;
        GLOBAL_AREA_INFO area;
        std::uint32_t progress;
        std::vector<std::string> labels;
        bool pointsEnabled;
        bool resourceWar;
        bool teamBattle;
    } cases[] = {
        {"area 1001: two points, no resource war",
         GlobalData::sharedData()->getAreaInfo(1001),
         10004,
         {"LV 1-4", "LV 5-8"},
         true,
         false,
         false},
        {"area 1002: both resource-war buttons",
         GlobalData::sharedData()->getAreaInfo(1002),
         10004,
         {"LV 9-12", "LV 13-16"},
         true,
         true,
         false},
        {"area 1004: a team battle",
         GlobalData::sharedData()->getAreaInfo(1004),
         10004,
         {"LV 25-28", "LV 29-32"},
         true,
         true,
         true},
        {"point lists of unequal lengths: the shortest", uneven, 10004, {"LV 1-4", "LV 5-8"}, true, false, false},
        {"random monsters closed: shown, not pressable",
         GlobalData::sharedData()->getAreaInfo(1001),
         10003,
         {"LV 1-4", "LV 5-8"},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The progress is set before the hub opens, so that the locks are worked out from this
        // case's value and not from the one before.
        passMainLine(c.progress);
        SelBattleScene* hub = openHub(c.area);
        ASSERT_NE(hub, nullptr);
        EXPECT_THAT(levelLabels(), ElementsAreArray(c.labels));
        // Has to be an ASSERT: the loop below indexes the items by the number of labels and would
        // run past the end if fewer had been built.
        ASSERT_EQ(hub->getRandomMonsterItems().size(), c.labels.size());
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            engine::MenuItem* point = hub->getRandomMonsterItems()[i].get();
            // The item's tag is the entry's id, and the items keep the order of the PVN list, so
            // index i is the same point in the items, the ids, the positions and the labels.
            EXPECT_EQ(point->getTag(), static_cast<int>(c.area.PVN[i]));
            EXPECT_EQ(point->isEnabled(), c.pointsEnabled);
            EXPECT_TRUE(point->isVisible());
            // The position sits on the menu around the item, not on the item itself. The label is
            // placed 30 lower: a point at (100, 100) has its label at (100, 70).
            EXPECT_EQ(point->getParent()->getPosition(), c.area.PVNposition[i]);
            engine::Node* label = findByText(c.labels[i]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getPosition(), c.area.PVNposition[i] - engine::Point(0, 30));
        }
        // The two mines come as a pair: an area has one button of each kind or neither.
        EXPECT_EQ(itemsTagged(SelBattleScene::kSilverMineTag).size(), c.resourceWar ? 1u : 0u);
        EXPECT_EQ(itemsTagged(SelBattleScene::kSoulMineTag).size(), c.resourceWar ? 1u : 0u);
        const std::vector<engine::MenuItem*> team = itemsTagged(SelBattleScene::kTeamBattleTag);
        // The size is asserted first because team[0] is read below.
        ASSERT_EQ(team.size(), c.teamBattle ? 1u : 0u);
        if (c.teamBattle) {
            EXPECT_EQ(team[0]->getParent()->getZOrder(), -1);
            EXPECT_EQ(team[0]->getParent()->getPosition(), engine::Point(200, 95));
        }
        // The main-line button on the chapter, the title, the background.
        EXPECT_EQ(item("m_btnMain")->getTag(), static_cast<int>(c.area.PVE));
        EXPECT_EQ(item("m_btnMain")->getPosition(), c.area.PVEposition);
        EXPECT_EQ(findByName("m_spMapName")->getChildrenCount(), 1u);
        engine::Node* background = nullptr;
        // Looks for the background by depth and kind together. Depth alone would not do, since the
        // team battle's menu also lies at -1, but that one is not a Sprite.
        for (engine::Ref* object : *hub->getChildren()) {
            auto* child = dynamic_cast<engine::Node*>(object);
            if (child && child->getZOrder() == -1 && dynamic_cast<engine::Sprite*>(child)) background = child;
        }
        ASSERT_NE(background, nullptr);
        // With anchor and position both at the origin, the picture starts exactly at the hub's
        // corner.
        EXPECT_EQ(background->getAnchorPoint(), engine::Point(0, 0));
        EXPECT_EQ(background->getPosition(), engine::Point(0, 0));
    }
}

TEST_F(SelBattleSceneTest, TheMainLineButtonFollowsItsChaptersLock) {
    // One step short of the map that opens the second chapter, so the same progress gives a closed
    // button in area 1002 and an open one in area 1001.
    passMainLine(10003);  // chapter 100002 opens at map 10004
    openHub(1002);
    EXPECT_FALSE(item("m_btnMain")->isEnabled());
    openHub(1001);  // chapter 100001 is open from the start
    EXPECT_TRUE(item("m_btnMain")->isEnabled());
}

TEST_F(SelBattleSceneTest, ASecondAreaReplacesWhatTheFirstBuilt) {
    passMainLine(10004);
    SelBattleScene* hub = openHub(1004);
    ASSERT_NE(hub, nullptr);
    // The child count serves as the measure: anything the first build left behind would raise it
    // after the second call.
    const std::size_t children = hub->getChildrenCount();
    hub->setAreaInfo(GlobalData::sharedData()->getAreaInfo(1004));
    EXPECT_EQ(hub->getChildrenCount(), children) << "the same area twice builds it once";
    // Area 1004 has both mines and a team battle, area 1001 has none of them, so whatever was not
    // taken down would still be found by its tag.
    hub->setAreaInfo(GlobalData::sharedData()->getAreaInfo(1001));
    EXPECT_THAT(levelLabels(), ElementsAre("LV 1-4", "LV 5-8"));
    EXPECT_EQ(hub->getRandomMonsterItems().size(), 2u);
    EXPECT_THAT(itemsTagged(SelBattleScene::kSilverMineTag), IsEmpty());
    EXPECT_THAT(itemsTagged(SelBattleScene::kTeamBattleTag), IsEmpty());
    EXPECT_EQ(findByName("m_spMapName")->getChildrenCount(), 1u);
}

TEST_F(SelBattleSceneTest, EachEntryOpensItsModeScreenAndHandsItTheEntryAndTheArea) {
    registerModeScreens();
    passMainLine(10004);
    // The item to press is given as a function because it exists only once the case's hub is open.
    // The expected calls are in order: the entry, the area and, for the resource war, the type,
    // where 1 stands for the soul mines and 2 for the silver mines.
    struct Case {
        const char* what;
        std::uint32_t area;
        std::function<engine::Node*(SelBattleScene*)> press;
        const char* screen;
        std::vector<std::string> handed;
    } cases[] = {
        {"the chapter",
         1001,
         [this](SelBattleScene*) { return item("m_btnMain"); },
         "MainLineBattleScene",
         {"setPVEID 100001", "setAreaInfo 1001"}},
        {"the second random-monster point",
         1001,
         [](SelBattleScene* hub) { return hub->getRandomMonsterItems()[1].get(); },
         "RndBattleScene",
         {"setPVEID 300002", "setAreaInfo 1001"}},
        {"the soul mines first: no entry chosen yet",
         1002,
         [this](SelBattleScene*) { return itemsTagged(SelBattleScene::kSoulMineTag)[0]; },
         "ResBattleScene",
         {"setPVEID 0", "setAreaInfo 1002", "setResourcesWarType 1"}},
        {"the silver mines",
         1002,
         [this](SelBattleScene*) { return itemsTagged(SelBattleScene::kSilverMineTag)[0]; },
         "ResBattleScene",
         {"setPVEID 0", "setAreaInfo 1002", "setResourcesWarType 2"}},
        {"the team battle",
         1004,
         [this](SelBattleScene*) { return itemsTagged(SelBattleScene::kTeamBattleTag)[0]; },
         "TeamBattleScene",
         {"setPVEID 500001", "setAreaInfo 1004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the calls of the previous case would still be in front of the expected
        // ones.
        StandInMode::calls().clear();
        SelBattleScene* hub = openHub(c.area);
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(tap(c.press(hub)));
        // The hub is the delegate from the press until the new screen is up; afterwards none may
        // be left, as the hub is no longer the running screen.
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), hub);
        ASSERT_TRUE(awaitScreen(c.screen));
        EXPECT_EQ(StandInMode::calls(), c.handed);
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    }
}

TEST_F(SelBattleSceneTest, AChosenEntryIsHandedToTheResourceWarAfterIt) {
    registerModeScreens();
    passMainLine(10004);
    SelBattleScene* hub = openHub(1002);
    ASSERT_NE(hub, nullptr);
    // Both handlers are called directly with no frame stepped in between, so the second press
    // falls before the first change of screen takes effect. The chosen entry 300011 must survive
    // it, and the exact list shows that the roulette was handed nothing.
    hub->pressedButton(hub->getRandomMonsterItems()[0].get());
    // The roulette is on its way; the silver mines are pressed before it comes.
    hub->pressedResBattleButton(itemsTagged(SelBattleScene::kSilverMineTag)[0]);
    ASSERT_TRUE(awaitScreen("ResBattleScene"));
    EXPECT_THAT(StandInMode::calls(), ElementsAre("setPVEID 300011", "setAreaInfo 1002", "setResourcesWarType 2"));
}

TEST_F(SelBattleSceneTest, OnlyTheHubsOwnPointsLeadToTheRoulette) {
    registerModeScreens();
    passMainLine(10004);
    SelBattleScene* hub = openHub(1001);
    ASSERT_NE(hub, nullptr);
    // An item the hub did not make, tagged as a point.
    engine::MenuItem* stray = engine::MenuItem::create();
    // The tag equals the id of a real point in area 1001. The hub must therefore tell its points
    // by the item itself; going by the tag would choose 300001 here.
    stray->setTag(300001);
    hub->pressedButton(stray);
    // Gives a wrongly started change of screen time to show before the running screen is checked.
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "SelBattleScene");
    EXPECT_EQ(hub->getChosenEntryID(), 0u);
    EXPECT_THAT(StandInMode::calls(), IsEmpty());
}

TEST_F(SelBattleSceneTest, TheShortcutsKeepTheAreaForTheWayBack) {
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"m_btnMission", "MissionScene"}, {"m_btnCommodity", "CommodityScene"}, {"m_btnPet", "PetScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openHub(1001);
        // From the second case on this also proves the clearing on arrival, since the previous
        // case left 1001 here. The press then stores the area again, before the new screen comes.
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
        ASSERT_TRUE(tap(item(c.button)));
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 1001u);
        ASSERT_TRUE(awaitScreen(c.screen));
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    }
}

TEST_F(SelBattleSceneTest, EnteringAnAreaKeepsItAndPlaysItsMusicWhenMusicIsOn) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        SaveData::sharedData()->setMusicEnabled(music);
        // Both stored areas are emptied in each round; otherwise the 1002 left by the round with
        // music would satisfy the checks of the round without it. The music setting must affect
        // the sound alone, not what is stored.
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        GlobalData::sharedData()->setBattleEnterAreaID(0);
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        openHub(1002);
        EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1002u);
        EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1002u);
        if (music) {
            EXPECT_EQ(musicCalls(), areaMusic("Music/area_2.mp3"));
        } else {
            EXPECT_THAT(musicCalls(), IsEmpty());
        }
    }
}

TEST_F(SelBattleSceneTest, TheBackButtonsLeadToTheWorldMapAndTheTownWithTheTownsMusic) {
    struct Case {
        const char* button;
        const char* screen;
        bool music;
    } cases[] = {
        {"m_btnBack", "WorldMapScene", true},
        {"m_btnBack", "WorldMapScene", false},
        {"m_btnBackMain", "MainScene", true},
        {"m_btnBackMain", "MainScene", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.music ? " with music" : " without music"));
        SaveData::sharedData()->setMusicEnabled(c.music);
        openHub(1001);
        // Opening the hub has already stored area 1001 and, with music on, started its track. Both
        // records are emptied after the opening so that what is found later can come only from the
        // button.
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        ASSERT_TRUE(tap(item(c.button)));
        ASSERT_TRUE(awaitScreen(c.screen));
        if (c.music) {
            EXPECT_EQ(musicCalls(), areaMusic(SelBattleScene::kTownMusic));
        } else {
            EXPECT_THAT(musicCalls(), IsEmpty());
        }
        // The way back to the world map keeps the area as the last one.
        EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID,
                  c.screen == std::string("WorldMapScene") ? 1001u : 0u);
    }
}

TEST_F(SelBattleSceneTest, TheBackKeyActsAsTheBackButton) {
    openHub(1003);
    // Emptied after the opening, as entering the area stores 1003 too and would hide a back key
    // that stores nothing.
    SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
    pressBack();
    ASSERT_TRUE(awaitScreen("WorldMapScene"));
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1003u);
}

TEST_F(SelBattleSceneTest, ArrivingSetsTheMainLineFlagClearsTheFunctionEntryAndSnapshotsThreePets) {
    GlobalData* data = GlobalData::sharedData();
    // Both values start as the opposite of what is expected, so that the checks cannot pass by
    // leaving them untouched.
    data->setIsMainLineBattle(false);
    data->setFunctionEnterID(1004);
    // After the fixture's hero (out of the formation): four pets in it, one out.
    const std::uint32_t pets[] = {3010001, 3010002, 3010003, 3020001, 3020002};
    // Position 0 means out of the formation, so the second pet, level 11, is skipped. The levels
    // run from 10 to 14; the three cached ones are 10, 12 and 13, and level 14 finds no place
    // left.
    const std::uint8_t positions[] = {1, 0, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        SNPCStateInfoToClient pet{};
        pet.key = static_cast<std::uint16_t>(100 + i);
        pet.npcType = pets[i];
        pet.level = static_cast<std::uint32_t>(10 + i);
        pet.formationPos = positions[i];
        data->addNPCStateInfo(pet);
    }
    data->updateAllNPCDetailCacheInfo();
    openHub(1001);
    EXPECT_TRUE(data->getIsMainLineBattle());
    EXPECT_EQ(data->getFunctionEnterID(), 0u);
    EXPECT_EQ(data->getNPCBattleCache(0).level, 10u);
    EXPECT_EQ(data->getNPCBattleCache(1).level, 12u);
    EXPECT_EQ(data->getNPCBattleCache(2).level, 13u);
}

TEST_F(SelBattleSceneTest, TheMissionBadgeBouncesWhileAMissionWaitsForItsReward) {
    GlobalData* data = GlobalData::sharedData();
    openHub(1001);
    EXPECT_FALSE(bounces(item("m_btnMission")));
    EXPECT_EQ(item("m_btnMission")->getPositionY(), SelBattleScene::kMissionRestY);
    // The badge is checked on a newly opened hub after the mission has changed. The ASSERT makes
    // sure the mission really counts as available, without which a still badge would prove
    // nothing.
    replaceMission(SMissionInfo{1, kMission, 0, 1, 1});  // done, to be handed in
    ASSERT_GT(data->checkAvailableMission(), 0);
    openHub(1001);
    EXPECT_TRUE(bounces(item("m_btnMission")));
}

TEST_F(SelBattleSceneTest, WhileTheTutorialForcesTheWorldMapTheTownIsOffAndTheHintPointsBack) {
    openHub(1001);
    EXPECT_TRUE(item("m_btnBackMain")->isEnabled());
    engine::Node* hint = findByTag(SelBattleScene::kHintTag);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->numberOfRunningActions(), 0u);

    forceWorldMap();
    openHub(1001);
    EXPECT_FALSE(item("m_btnBackMain")->isEnabled());
    // Looked up again because the second openHub built a new hub with a hint of its own; the
    // earlier pointer belongs to the one it replaced.
    hint = findByTag(SelBattleScene::kHintTag);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->getZOrder(), SelBattleScene::kHintZOrder);
    EXPECT_EQ(hint->numberOfRunningActions(), 1u);
    const engine::Point home = hint->getPosition();
    // A quarter of a second into the movement the hint is 5 below its resting place. The tolerance
    // of 0.5 allows for time advancing in whole frames.
    stepSeconds(0.25);
    EXPECT_NEAR(hint->getPositionY(), home.y - 5, 0.5);
    // A tutorial hint of its own on the hub: the back hint stays away.
    ManualManager::sharedManager()->setManualList({3}, 100001);
    openHub(1001);
    // Makes sure the hub's own tutorial hint is really there, as it is the reason for the back
    // hint to stay hidden although the world map is still forced.
    ASSERT_NE(screen<SelBattleScene>()->getHintNode(), nullptr);
    hint = findByTag(SelBattleScene::kHintTag);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->numberOfRunningActions(), 0u);
}

TEST_F(SelBattleSceneTest, AStoryMovieDueInAnAreaPlaysOnce) {
    GlobalData* data = GlobalData::sharedData();
    replaceMission(SMissionInfo{1, 100015, 0, 0, 1});  // its movie is due in an area
    data->setMovieShown(false);
    openHub(1001);
    EXPECT_EQ(findAll<EventLayer>().size(), 1u);
    // Playing the movie sets the shown mark, and that mark keeps the second opening quiet. It is
    // set back to false further down, so that there the finished mission alone is the reason.
    EXPECT_TRUE(data->getMovieShown());
    openHub(1001);
    EXPECT_THAT(findAll<EventLayer>(), IsEmpty());
    // A finished mission's movie is not due.
    data->setMovieShown(false);
    replaceMission(SMissionInfo{1, 100015, 0, 1, 1});
    openHub(1001);
    EXPECT_THAT(findAll<EventLayer>(), IsEmpty());
}

}  // namespace
