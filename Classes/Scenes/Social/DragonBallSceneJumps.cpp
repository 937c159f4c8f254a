// The dragon-ball screen's quick-go: its jump table, the refining-house
// look-up, the hand-offs to the screens it opens and the vigour purchase.
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/Social/DragonBallScene.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/SaveData.h"
#include "Widgets/WidgetScreens.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;

namespace {

constexpr const char* kAreaHub = "SelBattleScene";
constexpr const char* kRefiningDetail = "OgreDetailScene";

struct Jump {
    std::uint32_t code;
    const char* screen;
};
// The codes that replace this screen by another; the areas, the refining
// house, the VIP screen and the vigour purchase are actions of their own.
constexpr Jump kJumps[] = {
    {1101, "PetScene"},          {1102, "EquipScene"},     {1103, "SkillScene"},      {1104, "EmbattleScene"},
    {1201, "BuildingScene"},     {1202, "CureScene"},      {1203, "GlodenScene"},     {1301, "UpgradeScene"},
    {1302, "ArtificeInfoScene"}, {1401, "TalentScene"},    {1501, "StrengthenScene"}, {1502, "InheritScene"},
    {1601, "CommodityScene"},    {1701, "AthleticsScene"}, {1902, "CustodianScene"},  {2001, "MallScene"},
    {2201, "BossBattleScene"},   {3000, "MainScene"},      {3001, "WorldMapScene"},   {3101, "MissionScene"},
    {3102, "MissionScene"},
};

}  // namespace

// A null result makes jumpScene do nothing, so a code that is not in the table is ignored.
const char* DragonBallScene::jumpScreen(std::uint32_t code) {
    for (const Jump& jump : kJumps)
        if (jump.code == code) return jump.screen;
    return nullptr;
}

void DragonBallScene::jumpScene(int code) {
    // A negative tag becomes a very large code here, which matches neither the area range nor a
    // table entry.
    const auto jump = static_cast<std::uint32_t>(code);
    SceneManager* scenes = SceneManager::sharedManager();
    if (jump >= JUMP_TO_FIRST_AREA && jump <= JUMP_TO_LAST_AREA) return openArea(jump);
    switch (jump) {
        case JUMP_TO_OGRE:
            return searchOwnRefining();
        case JUMP_TO_ONLINE:
            // Pushed, not replaced: this screen stays underneath and shows again once the other
            // one is popped.
            return scenes->pushScene("VipScene", true, nullptr);
        case JUMP_TO_BUY_VIGOUR_B:
            return buyVigour();
        default:
            if (const char* screen = jumpScreen(jump)) scenes->replaceScene(screen, true, nullptr);
            return;
    }
}

void DragonBallScene::openArea(std::uint32_t areaId) {
    const GLOBAL_AREA_INFO area = GlobalData::sharedData()->getAreaInfo(areaId);
    // The record comes back by value, so there is no null to test for; an AreaID other than the
    // one asked for means that no such area was found.
    if (area.AreaID != areaId) {
        engine::log("DragonBallScene: quick-go code %u names no area", areaId);
        return;
    }
    // Stored before the screen change, because onNextSceneCreate passes m_jumpArea on to the new
    // screen. Giving this screen as the delegate is what brings that call.
    m_jumpArea = area;
    SceneManager::sharedManager()->replaceScene(kAreaHub, true, this);
}

// Completes a change begun by openArea or onComposeInfo. The new screen is the scene's first
// child, and its class name decides which stored record it receives; an empty scene or another
// name is left alone.
void DragonBallScene::onNextSceneCreate(engine::Scene* scene) {
    if (!scene || !scene->getChildrenCount()) return;
    engine::Node* screen = scene->getChildAt(0);
    const std::string name = screen->getClassName();
    if (name == kAreaHub) {
        if (auto* hub = dynamic_cast<AreaHubScreen*>(screen)) hub->setAreaInfo(m_jumpArea);
        SaveData* saved = SaveData::sharedData();
        saved->setLastEnterAreaInfo(m_jumpArea);
        saved->save();
        // The area is read back from the saved data, and the music changes only when it is enabled
        // and the area id is not 0. The running track is stopped before the area's own starts.
        const GLOBAL_AREA_INFO last = saved->getLastEnterAreaInfo();
        if (saved->isMusicEnabled() && last.AreaID != 0) {
            engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
            audio->stopBackgroundMusic();
            audio->preloadBackgroundMusic(last.AreaSound);
            audio->playBackgroundMusic(last.AreaSound, true);
        }
        // The hand-off is done and this screen is being replaced, so the manager must not keep a
        // pointer to it.
        SceneManager::sharedManager()->setDelegate(nullptr);
    } else if (name == kRefiningDetail) {
        if (auto* detail = dynamic_cast<RefiningDetailScreen*>(screen)) detail->setOgreInfo(m_refining);
        SceneManager::sharedManager()->setDelegate(nullptr);
    }
}

// ------------------------------------------------------------------ the refining house

void DragonBallScene::searchOwnRefining() {
    // The search can be answered in two ways, both accepted under the same mark: onNpcResult opens
    // the formula screen when nothing was found, and onComposeInfo opens the detail screen with
    // the record it received.
    composemsg::sendSearchCompose(composemsg::ownName(GlobalData::sharedData()->getAvatarInfo()));
    m_awaiting.ask(this, Awaiting::RefiningSearch);
}

void DragonBallScene::onNpcResult(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::RefiningSearch)) return;
    if (!in.has(townmsg::kNpcResultSize)) {
        engine::log("DragonBallScene: pet result of %zu bytes dropped", in.length());
        return;
    }
    // Another request's answer.
    if (in.u32(14) != townmsg::kNpcHandleComposeInfo) return;
    m_awaiting.answered();
    if (in.u32(10) == townmsg::kNpcHandleNotFound)
        SceneManager::sharedManager()->replaceScene("OgreFormulaScene", true, nullptr);
}

void DragonBallScene::onComposeInfo(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::RefiningSearch)) return;
    // m_refining has to be filled before the screen changes, because onNextSceneCreate hands it to
    // the detail screen. If the reading fails, the mark stays and nothing opens.
    if (!composemsg::readComposeInfo(in, "DragonBallScene", m_refining)) return;
    m_awaiting.answered();
    SceneManager::sharedManager()->replaceScene(kRefiningDetail, true, this);
}

// ------------------------------------------------------------------ the vigour purchase

void DragonBallScene::buyVigour() {
    // The town's refill: its checks, its price and what it adds.
    MainScene::startVigourRefill(this, this, kRechargeDialogTag, kBuyVigourDialogTag, [this] { sendBuyTroop(); });
}

// The callback given to both refill helpers, so there is one place that sends the purchase and
// marks it for onItemResult.
void DragonBallScene::sendBuyTroop() {
    townmsg::send(townmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP{});
    m_awaiting.ask(this, Awaiting::Purchase);
}

void DragonBallScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    MainScene::answerVigourRefill(dialog, index, kBuyVigourDialogTag, kRechargeDialogTag, [this] { sendBuyTroop(); });
}

void DragonBallScene::onItemResult(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Purchase)) return;
    if (!in.has(townmsg::kItemResultSize)) {
        engine::log("DragonBallScene: item result of %zu bytes dropped", in.length());
        return;
    }
    // Another request's answer.
    if (in.u32(14) != townmsg::kItemHandleBuyTroop) return;
    m_awaiting.answered();
    // Only a result of 0 rebuilds the list; any other shows the failure tip and leaves the
    // counters alone.
    if (in.u32(10) != 0) return showTip("购买失败,系统错误!");
    showTip("恭喜,购买成功!");
    updateMissionList();
}
