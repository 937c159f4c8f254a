/*
 * Runs the hub of one area: it builds the area's battle entries on screen and leads from each to
 * its own screen. Handing over an area stores it, rebuilds the entries from its data, records it
 * as the last one entered and starts its music. A press notes which entry was chosen and asks the
 * scene manager for the next screen; for battle screens the hub registers itself as delegate. The
 * manager then calls back with the new scene, and the chosen id and the area are passed on. The
 * area must therefore be set before an entry can be pressed, and the choice stored before the
 * scene is replaced.
 */
#include "Scenes/Battles/SelBattleScene.h"

#include <algorithm>

#include "CoreFramework/CFLabelStroke.h"
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/Battles/BattleScene.h"
#include "Scenes/Town/MainScene.h"
#include "Shell/SaveData.h"
#include "Widgets/ChatLayer.h"
#include "Widgets/EventLayer.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using engine::Color3B;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::Node;
using engine::Point;
using engine::Sprite;

namespace {

constexpr const char* kWorldMapSheet = "Scene/WorldMapScene/WorldMapScene.plist";
constexpr const char* kResBattleSheet = "Scene/ResBattleScene/ResBattleScene.plist";
constexpr const char* kTitleSheet = "AreaResources/AreaTitle.plist";
constexpr const char* kLevelFont = "Scene/Font/FZCuYuan-M03S.ttf";
constexpr float kLevelFontSize = 15.f;
constexpr float kLevelBelowPoint = 30.f;
// Tinting multiplies each colour channel, so 125 of 255 draws a sprite at about half its
// brightness.
const Color3B kGreyed(125, 125, 125);
const Color3B kLevelColour(255, 255, 0);
const Point kResourceWarMenu(240, 220);
const Point kTeamBattleMenu(200, 95);

// The frame name of a resource path: its last component up to the first
// ".", then ".png" ("AreaResources/area_title_1.png" -> "area_title_1.png").
std::string frameNameOf(const std::string& path) {
    // Cuts at the first dot, so "a/b.c.png" gives "b.png"; a name without a dot is kept whole and
    // gains ".png". An empty path ends as just ".png", for which the caller must expect no frame.
    const std::vector<std::string> pieces = engine::splitString(path, '/');
    const std::string last = pieces.empty() ? std::string() : pieces.back();
    return engine::formatString("%s.png", last.substr(0, last.find('.')).c_str());
}

// A missing frame comes back as nullptr, so callers have to test the result before using it.
Sprite* frameSprite(const std::string& frame, bool greyed = false) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (sprite && greyed) sprite->setColor(kGreyed);
    return sprite;
}

// A menu item of three frames, or nullptr when a frame is missing.
MenuItemSprite* frameItem(const std::string& normal, const std::string& selected, bool greyPressed, engine::Ref* target,
                          engine::SEL_MenuHandler selector) {
    // Each state gets a sprite of its own, because a node can have only one parent. The disabled
    // state shares the pressed frame and its tint, so a disabled item looks like a pressed one.
    Sprite* n = frameSprite(normal);
    Sprite* s = frameSprite(selected, greyPressed);
    Sprite* d = frameSprite(selected, greyPressed);
    if (!n || !s || !d) {
        engine::log("SelBattleScene: frame %s or %s missing", normal.c_str(), selected.c_str());
        return nullptr;
    }
    return MenuItemSprite::create(n, s, d, target, selector);
}

}  // namespace

SelBattleScene::SelBattleScene() {
    if (ChatLayer* chat = ChatLayer::create()) addChild(chat, kChatZOrder);
}

SelBattleScene::~SelBattleScene() = default;

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler SelBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    // The layout can bind just this one handler; the resource war and team battle items get theirs
    // in code when they are built.
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SelBattleScene::pressedButton);
    return nullptr;
}

bool SelBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spMapName", Node, m_spMapName);
    LAYOUT_ASSIGN_MEMBER(this, "m_menuButtons", Menu, m_menuButtons);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMain", MenuItem, m_btnMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBackMain", MenuItem, m_btnBackMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMission", MenuItem, m_btnMission);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCommodity", MenuItem, m_btnCommodity);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPet", MenuItem, m_btnPet);
    return false;
}

void SelBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // With an empty area this returns at once. The entries appear when setAreaInfo calls it again
    // with a real one.
    updateArea();
    GlobalData* data = GlobalData::sharedData();
    data->setIsMainLineBattle(true);
    // Arriving at a hub clears the function-enter id (the area is still empty).
    data->setFunctionEnterID(m_areaInfo.AreaID);
    saveBattlePetLevel();
    checkDisplayManual(this, kClassName);

    // The shake is stopped first, so it runs afterwards only if a mission is available at this
    // moment.
    MainScene::stopShakeButton(m_btnMission.get(), kMissionRestY);
    if (data->checkAvailableMission() > 0) MainScene::shakeButton(m_btnMission.get());
    // While the world map is forced, the direct way to the town is closed; the same flag makes
    // animateHint show its hint.
    if (m_btnBackMain) m_btnBackMain->setEnabled(!data->forceWorldMap());
    checkSystemOpenWithButton(m_btnPet.get(), SYSTEM_OPEN_BUTTON_HIDE);
    checkSystemOpenWithButton(m_btnCommodity.get(), SYSTEM_OPEN_BUTTON_HIDE);
    checkSystemOpenWithButton(m_btnMission.get(), SYSTEM_OPEN_BUTTON_HIDE);
}

void SelBattleScene::onEnter() {
    LayoutLayer::onEnter();
    showMovie();
    animateHint();
}

// Plays the closing movie of a mission of kind 1 in state 0 whose background value is 2. The shown
// flag is tested for each mission and set once a movie is created, so one movie at most starts; if
// creation fails, the flag stays clear and a later mission may still play its own.
void SelBattleScene::showMovie() {
    GlobalData* data = GlobalData::sharedData();
    for (const SMissionInfo& mission : data->getMissionList()) {
        if (mission.kind != 1 || mission.state != 0) continue;
        const GLOBAL_MISSION_INFO info = data->getMissionInfo(mission.missionId);
        if (info.MovieTriBackground != 2 || data->getMovieShown() || info.DoneMovie.empty()) continue;
        if (EventLayer* movie = EventLayer::create(info.DoneMovie)) {
            addChild(movie);
            data->setMovieShown(true);
        }
    }
}

void SelBattleScene::animateHint() {
    Node* hint = getManualNode(this, kHintTag);
    if (!hint) return;
    if (GlobalData::sharedData()->forceWorldMap() && !getHintNode()) {
        if (hint->getParent()) hint->getParent()->reorderChild(hint, kHintZOrder);
        hint->setVisible(true);
        hint->stopAllActions();
        // The moves add up to zero (-5, +10, -5) over one second, so the hint bobs without
        // drifting as it repeats. Earlier actions are stopped beforehand, or two bobs would run at
        // once after a second entry.
        hint->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.25f, Point(0, -5)), engine::MoveBy::create(0.5f, Point(0, 10)),
            engine::MoveBy::create(0.25f, Point(0, -5)))));
    } else {
        hint->setVisible(false);
        hint->stopAllActions();
    }
}

// ------------------------------------------------------------------- the area

void SelBattleScene::setAreaInfo(GLOBAL_AREA_INFO area) {
    // The area is stored first because updateArea and the saving below read the member, not the
    // parameter. Saving comes before the music check, so the area is remembered even with music
    // off.
    m_areaInfo = area;
    updateArea();
    GlobalData::sharedData()->setBattleEnterAreaID(m_areaInfo.AreaID);
    SaveData* saved = SaveData::sharedData();
    saved->setLastEnterAreaInfo(m_areaInfo);
    saved->save();
    if (!saved->isMusicEnabled()) return;
    const GLOBAL_AREA_INFO last = saved->getLastEnterAreaInfo();
    if (last.AreaID != 0) playMusic(last.AreaSound);
}

void SelBattleScene::playMusic(const std::string& file) {
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->preloadBackgroundMusic(file);
    audio->playBackgroundMusic(file, true);
}

void SelBattleScene::updateArea() {
    // An id of 0 means no area has been handed over yet; whatever is on screen stays as it is.
    if (m_areaInfo.AreaID == 0) return;
    // Old entries go first, so that a second call replaces them instead of stacking duplicates.
    clearEntries();
    addBackground();
    setTitle();
    if (m_btnMain) {
        m_btnMain->setPosition(m_areaInfo.PVEposition);
        // The tag carries the area's PVE id, which pressedButton reads back as the chosen entry.
        m_btnMain->setTag(static_cast<int>(m_areaInfo.PVE));
    }
    addRandomMonsterPoints();
    addResourceWar();
    addTeamBattle();
    checkSystemOpenWithButton(m_btnMain.get(), SYSTEM_OPEN_BUTTON_DISABLE);
}

// Nodes added here are also listed in m_entries, which is how clearEntries finds them again.
// Anything that depends on the area and is added to the hub directly would survive a rebuild.
void SelBattleScene::addEntry(engine::Node* node, int zOrder) {
    if (!node) return;
    addChild(node, zOrder);
    m_entries.emplace_back(node);
}

void SelBattleScene::clearEntries() {
    for (const engine::RefPtr<Node>& node : m_entries) node->removeFromParentAndCleanup(true);
    m_entries.clear();
    // Cleared together with the entries, so pressedButton can't match items of a previous area.
    m_randomItems.clear();
}

void SelBattleScene::addBackground() {
    // The battle's lookup: the picture, else the frame of its own sheet.
    Sprite* background = BattleScene::createBackground(m_areaInfo.AreaBackground);
    if (!background) return;
    // Anchored at its lower left corner, the picture starts at the hub's origin; the z order of -1
    // keeps it behind entries at 0 and above.
    background->setAnchorPoint(Point(0, 0));
    background->setPosition(Point(0, 0));
    addEntry(background, -1);
}

void SelBattleScene::setTitle() {
    // The sheet has to be in the frame cache before frameSprite looks the title up by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kTitleSheet);
    if (!m_spMapName) return;
    // The title hangs under m_spMapName and is not an entry, so clearEntries leaves it alone and
    // the old one is removed here. If the new frame is missing, the title stays blank.
    m_spMapName->removeAllChildrenWithCleanup(true);
    if (Sprite* title = frameSprite(frameNameOf(m_areaInfo.AreaTitle))) m_spMapName->addChild(title);
}

void SelBattleScene::addRandomMonsterPoints() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kWorldMapSheet);
    const bool open = GlobalData::sharedData()->isSystemOpen(SYSTEM_OPEN_RANDOM_MONSTER);
    // Entry i of each of the three lists describes point i.
    const std::size_t points =
        std::min({m_areaInfo.PVNposition.size(), m_areaInfo.PVN.size(), m_areaInfo.PVN_LV.size()});
    // The shortest list sets the number of points: three positions, three ids and two level ranges
    // give two points, and no index runs past a list.
    for (std::size_t i = 0; i < points; ++i) {
        const Point at = m_areaInfo.PVNposition[i];
        MenuItemSprite* item = frameItem("WM_btnRandomMonster_Normal.png", "WM_btnRandomMonster_Press.png", true, this,
                                         menu_selector(SelBattleScene::pressedButton));
        if (!item) continue;
        item->setTag(static_cast<int>(m_areaInfo.PVN[i]));
        // While the system is closed the points are still shown, but can't be pressed.
        item->setEnabled(open);
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(at);
        addEntry(menu);
        // Kept so that pressedButton can recognise a point by the item itself rather than by its
        // tag.
        m_randomItems.emplace_back(item);

        const GLOBAL_RANGE range = m_areaInfo.PVN_LV[i];
        auto* label = coreframework::CFLabelStroke::create(
            engine::formatString("LV %u-%u", static_cast<unsigned>(range.min), static_cast<unsigned>(range.max)),
            kLevelFont, kLevelFontSize);
        if (!label) continue;
        label->setColor(kLevelColour);
        label->setStroke(1.f, Color3B(0, 0, 0));
        // The label sits straight below its point: a point at (200, 300) has its levels at (200,
        // 270).
        label->setPosition(Point(at.x, at.y - kLevelBelowPoint));
        addEntry(label);
    }
}

void SelBattleScene::addResourceWar() {
    // Only from the second area of a world on.
    if (m_areaInfo.AreaID % 1000 < 2) return;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kResBattleSheet);
    const engine::SEL_MenuHandler selector = menu_selector(SelBattleScene::pressedResBattleButton);
    MenuItemSprite* silver = frameItem("ResBattleScene_btnBlueGloden_Normal.png",
                                       "ResBattleScene_btnBlueGloden_Press.png", false, this, selector);
    MenuItemSprite* soul = frameItem("ResBattleScene_btnBlueSoul_Normal.png", "ResBattleScene_btnBlueSoul_Press.png",
                                     false, this, selector);
    // Both mines are offered or neither; one missing frame drops the pair.
    if (!silver || !soul) return;
    // Offsets count from the menu at (240, 220), which puts silver at (140, 220) and soul at (340,
    // 220).
    silver->setPosition(Point(-100, 0));
    silver->setTag(kSilverMineTag);
    soul->setPosition(Point(100, 0));
    soul->setTag(kSoulMineTag);
    Menu* menu = Menu::create({silver, soul});
    menu->setPosition(kResourceWarMenu);
    addEntry(menu);
}

void SelBattleScene::addTeamBattle() {
    // An NPVE of 0 means the area has no team battle.
    if (m_areaInfo.NPVE == 0) return;
    MenuItemSprite* item = frameItem("WM_btnTeamBattle_Normal.png", "WM_btnTeamBattle_Normal.png", true, this,
                                     menu_selector(SelBattleScene::pressedTeamBattleButton));
    if (!item) return;
    item->setTag(kTeamBattleTag);
    Menu* menu = Menu::createWithItem(item);
    menu->setPosition(kTeamBattleMenu);
    // Shares z order -1 with the background, so it shows only because the background was added
    // earlier; updateArea has to keep that order.
    addEntry(menu, -1);
}

void SelBattleScene::saveBattlePetLevel() { GlobalData::sharedData()->saveNPCBattleCache(); }

// ---------------------------------------------------------------- the buttons

void SelBattleScene::replaceWith(const char* screen, SceneManagerDelegate* delegate) {
    // A screen that needs the chosen entry is opened with this hub as delegate, which brings
    // onNextSceneCreate; the others pass nullptr and get no hand-over.
    SceneManager::sharedManager()->replaceScene(screen, true, delegate);
}

// One handler serves the layout's buttons and the random points. Buttons are told apart by tag and
// the first match wins, so the tags of the buttons and the ids of the points must differ from one
// another.
void SelBattleScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    nextManualStep(kClassName, kAnyButton);
    const int tag = item->getTag();
    // A button the layout did not supply is null and never matches.
    auto is = [tag](const engine::RefPtr<MenuItem>& button) { return button && button->getTag() == tag; };
    if (is(m_btnBack)) {
        keyBackClicked();
    } else if (is(m_btnMain)) {
        m_chosenEntryID = static_cast<std::uint32_t>(tag);
        replaceWith("MainLineBattleScene", this);
    } else if (is(m_btnBackMain)) {
        replaceWith("MainScene", nullptr);
        if (SaveData::sharedData()->isMusicEnabled()) playMusic(kTownMusic);
    } else if (is(m_btnMission) || is(m_btnCommodity) || is(m_btnPet)) {
        GlobalData::sharedData()->setFunctionEnterID(m_areaInfo.AreaID);
        replaceWith(is(m_btnMission) ? "MissionScene" : is(m_btnCommodity) ? "CommodityScene" : "PetScene", nullptr);
    } else if (std::any_of(m_randomItems.begin(), m_randomItems.end(),
                           [item](const engine::RefPtr<MenuItem>& made) { return made.get() == item; })) {
        // Only the points this hub made lead to the roulette.
        m_chosenEntryID = static_cast<std::uint32_t>(tag);
        // The point's id was stored just before, since the hand-over reads it from the member.
        replaceWith("RndBattleScene", this);
    }
}

// The mine's kind travels in m_resourcesWarType, not in the entry id. A tag other than the two
// leaves the kind unchanged and still opens the screen.
void SelBattleScene::pressedResBattleButton(engine::Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    if (item->getTag() == kSilverMineTag) {
        m_resourcesWarType = kSilverMines;
    } else if (item->getTag() == kSoulMineTag) {
        m_resourcesWarType = kSoulMines;
    }
    replaceWith("ResBattleScene", this);
}

void SelBattleScene::pressedTeamBattleButton(engine::Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    if (item->getTag() != kTeamBattleTag) return;
    // The id comes from the area, because this item's tag is a fixed marker and not an entry id.
    m_chosenEntryID = m_areaInfo.NPVE;
    replaceWith("TeamBattleScene", this);
}

// Serves both the device's back key and the back button. The area is saved again on leaving, and
// the town's music replaces the area's.
void SelBattleScene::keyBackClicked() {
    replaceWith("WorldMapScene", nullptr);
    SaveData* saved = SaveData::sharedData();
    saved->setLastEnterAreaInfo(m_areaInfo);
    saved->save();
    if (saved->isMusicEnabled()) playMusic(kTownMusic);
}

void SelBattleScene::onNextSceneCreate(engine::Scene* scene) {
    if (!scene || !scene->getChildrenCount()) return;
    // The screen is expected as the scene's first child; one that is not a battle mode screen gets
    // no data.
    if (auto* mode = dynamic_cast<BattleModeScreen*>(scene->getChildAt(0))) {
        // The id goes before the area, the order in which the roulette screen expects its
        // hand-over.
        mode->setPVEID(m_chosenEntryID);
        mode->setAreaInfo(m_areaInfo);
        if (auto* war = dynamic_cast<ResourceWarScreen*>(mode)) war->setResourcesWarType(m_resourcesWarType);
    }
    // The hub is about to be replaced, so the manager must not call it for later scenes.
    SceneManager::sharedManager()->setDelegate(nullptr);
}
