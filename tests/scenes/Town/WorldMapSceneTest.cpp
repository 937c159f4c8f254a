/*
 * Checks which areas the world map lets the player enter, how its buttons light up and lead on,
 * and what the back key does. The area and dragon-land rules are asked directly; the screen tests
 * first put the player's progress or building level into the shared store and then enter the
 * scene, because the cached map takes up new progress on entry. Input is either a control event
 * handed straight to the scene or a simulated touch. Results are read from named nodes, the
 * recorded audio calls, the saved area and the running screen.
 */
#include <cstdio>

#include "Scenes/Town/WorldMapScene.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/ui/ControlButton.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The inherited player is in area 1001 with maps up to 10003 passed, so area 1 alone is open until
// a test calls reach(). Saved settings and the feature table outlive a single scene, which is why
// they are reset around each test.
class WorldMapSceneTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SaveData::sharedData()->setMusicEnabled(true);
        // A default area record replaces whatever was saved, so a later check for 1001 cannot pass
        // on a leftover value.
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        engine::SimpleAudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        SaveData::sharedData()->setMusicEnabled(true);
        TownTest::TearDown();
        // The changed table is removed before the store is released: a store built afterwards must
        // not read the closed areas again.
        if (m_tablesChanged) {
            std::remove((tempDir() + "/config/Config/systemopen.txt").c_str());
            GlobalData::releaseData();
        }
    }

    WorldMapScene* runMap() {
        runScreen("WorldMapScene");
        return screen<WorldMapScene>();
    }
    // Number 3 finds m_btnArea3, whose tag is the area id 1003: node numbers and area ids differ
    // by 1000.
    engine::ControlButton* area(int number) const {
        return findByName<engine::ControlButton>("m_btnArea" + std::to_string(number));
    }
    engine::Node* member(const std::string& name, int number) const {
        return findByName(name + std::to_string(number));
    }
    // Sets both inputs of the area rule together and leaves the rest of the avatar as the fixture
    // made it. Call it before entering the map.
    static void reach(std::uint32_t currentArea, std::uint32_t progress) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.currentArea = currentArea;
            a.mainLineProgress = progress;
        });
    }
    // The shipped feature table with the world map's areas closed; the store
    // reads it afresh, with the fixture's player.
    void closeWorldAreas() {
        // mkdir makes a single level, so the config folder above it must already exist.
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        std::ifstream in(std::string(FC_RESOURCES_DIR) + "/Config/systemopen.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The row is found by its tab-separated fields. The assertion stops the helper if the
        // shipped table does not hold them in this form; like each ASSERT here, it returns from
        // the helper and not from the calling test.
        const std::string open = "\t7002\t1\t0";
        ASSERT_NE(text.find(open), std::string::npos);
        text.replace(text.find(open), open.size(), "\t7002\t2\t99999");
        // The unnamed stream is closed at the end of this statement, so the whole table is on disk
        // before the new store reads it.
        std::ofstream(folder + "/systemopen.txt", std::ios::binary) << text;
        m_tablesChanged = true;
        GlobalData* before = GlobalData::sharedData();
        // Taken by value, because releaseData() ends the store they come from. Just the avatar and
        // the buildings are carried over; the fixture's hero, mission and account are not put
        // back.
        const SAvatarInfoToClient avatar = before->getAvatarInfo();
        const SBuildingInfoToClient buildings = before->getBuildingInfo();
        GlobalData::releaseData();
        GlobalData::sharedData()->setAvatarInfo(avatar);
        GlobalData::sharedData()->setBuildingInfo(buildings);
        ASSERT_FALSE(GlobalData::sharedData()->isSystemOpen(SYSTEM_OPEN_WORLD_AREAS));
    }
    static void forceWorldMap() {
        GlobalData* data = GlobalData::sharedData();
        // The fixture's mission 100004 has to go first, so that 100001 is the one mission left.
        // The assertion below confirms that the store then forces the world map.
        for (const SMissionInfo& m : data->getMissionList()) data->deleteMissionInfo(m.key);
        data->addMissionInfo(SMissionInfo{1, 100001, 0, 0, 1});
        ASSERT_TRUE(data->forceWorldMap());
    }
    static std::vector<std::string> musicCalls() {
        std::vector<std::string> out;
        // Keeps the order of the calls, so back() is the latest one. The match is on the text, as
        // in "PlayMusic Music/area_1.mp3 loop"; calls without the word are left out.
        for (const std::string& call : audioCallTexts())
            if (call.find("Music") != std::string::npos) out.push_back(call);
        return out;
    }
    // The sprites over the dragon-land button that are not the layout's.
    std::size_t glows(WorldMapScene* map) const {
        std::size_t n = 0;
        for (engine::Ref* object : *map->getChildren()) {
            // Children that are no sprites give null and are skipped. The layout's nodes have
            // names, so an unnamed sprite at exactly the button's position counts as a glow.
            auto* child = dynamic_cast<engine::Sprite*>(object);
            if (child && child->getName().empty() &&
                child->getPosition() == findByName("m_btnDragonArea")->getPosition())
                ++n;
        }
        return n;
    }

    // Set once the changed table is written; tells TearDown to remove the file and drop the store
    // built from it.
    bool m_tablesChanged = false;
};

// With 1001 as the current area, 1002 stays closed at progress 10003 and opens at 10004, the last
// map of the chapter. Passing a chapter opens one area ahead, so 1003 remains closed. An earlier
// area with a row is open even at progress 0.
TEST_F(WorldMapSceneTest, AnAreaOpensWhenReachedOrWhenTheChapterBeforeItIsPassed) {
    struct Case {
        const char* what;
        // Unsigned on purpose: 3000000000 would turn negative as a signed 32-bit number and make
        // area 1009 look as if it lay ahead. The last case expects it to be open.
        std::uint32_t current, progress, area;
        bool open;
    } cases[] = {
        {"the current area", 1001, 10003, 1001, true},
        {"the next one, a map short of the chapter's end", 1001, 10003, 1002, false},
        {"the next one, the chapter's last map passed", 1001, 10004, 1002, true},
        {"two ahead", 1001, 10004, 1003, false},
        {"an earlier area", 1003, 0, 1001, true},
        {"an id without a row", 1001, 10004, 1000, false},
        {"area 0", 1001, 10004, 0, false},
        {"after the last area", 1009, 10036, 1010, false},
        {"a current area whose chapter lists no maps opens no next area", 1000, 99999, 1001, false},
        {"a current area above every signed id", 3000000000u, 0, 1009, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reach(c.current, c.progress);
        EXPECT_EQ(WorldMapScene::checkAreaOpened(c.area), c.open);
    }
}

TEST_F(WorldMapSceneTest, EachEntryShowsTheOpenAreas) {
    WorldMapScene* map = runMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(area(n)->getTag(), 1000 + n);
        EXPECT_EQ(area(n)->isEnabled(), n == 1);
        EXPECT_EQ(member("m_spName", n)->isVisible(), n == 1);
        EXPECT_EQ(member("m_lblAreaLevel", n)->isVisible(), n == 1);
        EXPECT_FALSE(member("m_spArea", n)->isVisible());
    }
    // The map is cached; the next entry sees the new progress.
    runTown();
    reach(1001, 10004);
    // The same pointer shows that the existing scene was refreshed on entry, not replaced by a new
    // one. Going through the town makes this a real second entry.
    EXPECT_EQ(runMap(), map);
    EXPECT_TRUE(area(2)->isEnabled());
    EXPECT_TRUE(member("m_spName", 2)->isVisible());
    EXPECT_FALSE(area(3)->isEnabled());
}

TEST_F(WorldMapSceneTest, WithTheAreasClosedNothingCanBeEnteredAndTheDragonLandFollowsItsOwnFeature) {
    closeWorldAreas();
    // The areas stay closed at both levels while the dragon land changes from closed to open,
    // which shows that the two do not share a condition.
    for (std::uint32_t level : {1u, 60u}) {
        SCOPED_TRACE(level);
        setBuildingLevel(level);
        WorldMapScene* map = runMap();
        ASSERT_NE(map, nullptr);
        for (int n = 1; n <= 9; ++n) {
            EXPECT_FALSE(area(n)->isEnabled());
            EXPECT_FALSE(member("m_spName", n)->isVisible());
            EXPECT_FALSE(member("m_lblAreaLevel", n)->isVisible());
        }
        const bool dragon = level >= 60;
        EXPECT_EQ(findByName<engine::ControlButton>("m_btnDragonArea")->isEnabled(), dragon);
        EXPECT_EQ(findByName("m_spDragonName")->isVisible(), dragon);
        EXPECT_EQ(map->getDragonGlow() != nullptr, dragon);
        // Leaves the map so that the next pass enters it again with the new building level.
        runTown();
    }
}

TEST_F(WorldMapSceneTest, TheDragonLandRuleIsTheMainCityAboveLevel59) {
    // The two sides of the limit: level 59 is stored as main city 1001059 and stays closed, level
    // 60 as 1001060 and opens.
    for (std::uint32_t level : {59u, 60u}) {
        setBuildingLevel(level);
        EXPECT_EQ(WorldMapScene::checkDragonLandOpen(), level == 60) << level;
    }
}

TEST_F(WorldMapSceneTest, TheGlowIsMadeAgainAtEachEntryWithoutASecondOne) {
    setBuildingLevel(60);
    WorldMapScene* map = runMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(glows(map), 1u);
    // The reference keeps the first glow alive after the map lets go of it, so its parent can
    // still be asked for below.
    const engine::RefPtr<engine::Sprite> first(map->getDragonGlow());
    EXPECT_EQ(first->numberOfRunningActions(), 1u);
    runTown();
    runMap();
    EXPECT_EQ(glows(map), 1u);
    EXPECT_NE(map->getDragonGlow(), nullptr);
    // Without a parent the old glow is off the map, so the single one counted above is a new
    // sprite.
    EXPECT_EQ(first->getParent(), nullptr);
    // Closed again: no glow.
    setBuildingLevel(1);
    runTown();
    runMap();
    EXPECT_EQ(glows(map), 0u);
}

TEST_F(WorldMapSceneTest, AHighlightShowsOnTouchDownAndOnlyTouchUpInsideOpensTheHub) {
    WorldMapScene* map = runMap();
    ASSERT_NE(map, nullptr);
    engine::Node* light = member("m_spArea", 1);
    // Each event that should put the light out follows a touch down, so a dark highlight is a
    // change and not just the starting state. The final drag inside shows that this event does not
    // light it by itself.
    struct Step {
        unsigned int event;
        bool lit;
    } steps[] = {
        {engine::kControlEventTouchDown, true},        {engine::kControlEventTouchDragExit, false},
        {engine::kControlEventTouchDown, true},        {engine::kControlEventTouchUpOutside, false},
        {engine::kControlEventTouchDown, true},        {engine::kControlEventTouchCancel, false},
        {engine::kControlEventTouchDragInside, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        map->pressedControlButton(area(1), s.event);
        EXPECT_EQ(light->isVisible(), s.lit);
        // Gives a wrongly started screen change time to show before the running screen is checked.
        stepSeconds(0.2);
        EXPECT_EQ(runningScreen(), "WorldMapScene");
    }
    EXPECT_TRUE(logged("Button tag: 1001"));
    // A real press: down lights it, up inside opens the area.
    const engine::Point at = centreOf(area(1));
    const int finger = touchDown(at);
    EXPECT_TRUE(light->isVisible());
    touchUp(finger, at);
    EXPECT_FALSE(light->isVisible());
    // The chosen area and the delegate are checked before the hub is awaited: both must be in
    // place once the touch has ended.
    EXPECT_EQ(map->getChosenArea().AreaID, 1001u);
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), map);
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1001u);
}

TEST_F(WorldMapSceneTest, TheDragonLandButtonLightsAndOpensItsScreen) {
    setBuildingLevel(60);
    WorldMapScene* map = runMap();
    ASSERT_NE(map, nullptr);
    auto* dragon = findByName<engine::ControlButton>("m_btnDragonArea");
    map->pressedControlButton(dragon, engine::kControlEventTouchDown);
    EXPECT_TRUE(findByName("m_spDragonArea")->isVisible());
    map->pressedControlButton(dragon, engine::kControlEventTouchUpInside);
    EXPECT_FALSE(findByName("m_spDragonArea")->isVisible());
    ASSERT_TRUE(awaitScreen("DragonLandScene"));
}

TEST_F(WorldMapSceneTest, ChoosingAnAreaKeepsItAndPlaysItsMusicOnlyWhenMusicIsOn) {
    for (bool music : {false, true}) {
        SCOPED_TRACE(music);
        SaveData::sharedData()->setMusicEnabled(music);
        SaveData::sharedData()->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        WorldMapScene* map = runMap();
        ASSERT_NE(map, nullptr);
        // Drops the calls made while entering the map, so that what follows comes from choosing
        // the area.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        map->pressedControlButton(area(1), engine::kControlEventTouchUpInside);
        ASSERT_TRUE(awaitScreen("SelBattleScene"));
        EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1001u);
        if (music) {
            ASSERT_FALSE(musicCalls().empty());
            // Other music calls may come first; what counts is that the area's looping track is
            // the last.
            EXPECT_EQ(musicCalls().back(), "PlayMusic Music/area_1.mp3 loop");
        } else {
            EXPECT_THAT(musicCalls(), IsEmpty());
        }
        runTown();
    }
}

TEST_F(WorldMapSceneTest, TheBackButtonAndKeyLeadToTheTown) {
    runMap();
    ASSERT_TRUE(item("m_btnBack")->isEnabled());
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("MainScene"));
    runMap();
    pressBack();
    ASSERT_TRUE(awaitScreen("MainScene"));
}

TEST_F(WorldMapSceneTest, WhileForcedTheBackKeyAsksOnceWhetherToQuitAndCancelKeepsTheProgram) {
    // Forced before the map is entered, so that the disabled back button can be seen right after
    // entry.
    forceWorldMap();
    WorldMapScene* map = runMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(item("m_btnBack")->isEnabled());
    pressBack();
    stepSeconds(0.5);
    pressBack();  // the standing dialog goes with index 0
    stepSeconds(0.5);
    EXPECT_FALSE(director()->isEnded());
    EXPECT_EQ(runningScreen(), "WorldMapScene");
    // Two presses leave exactly one dialog, so the second press has not stacked another question
    // on the first.
    ASSERT_THAT(dialogMessages(), ElementsAre("是否退出程序？"));
    ASSERT_EQ(dialogs().front()->getTag(), WorldMapScene::kExitDialogTag);
    ASSERT_TRUE(tap(findByText("取消")));
    stepSeconds(0.5);
    EXPECT_THAT(dialogs(), IsEmpty());
    // The map must forget the closed dialog as well, since the next press has to ask again.
    EXPECT_EQ(map->getExitDialog(), nullptr);
    EXPECT_FALSE(director()->isEnded());
    EXPECT_EQ(runningScreen(), "WorldMapScene");
    // "确定" ends the program.
    pressBack();
    stepSeconds(0.5);
    ASSERT_TRUE(tap(findByText("确定")));
    EXPECT_TRUE(director()->isEnded());
}

}  // namespace
