/*
 * Chooses and opens the screen that follows a battle. backScene tries the last mission's
 * completion code first, then falls back to the area the battle was entered from. Opening a hub
 * takes two steps: the area is kept in m_returnCode and the leaving screen is passed as delegate,
 * then onNextSceneCreate hands the area's record to the new hub. The router must therefore still
 * exist when the new scene is built.
 */
#include "Scenes/BattleReturn.h"

#include "Data/GlobalData.h"
#include "Shell/SaveData.h"
#include "Widgets/WidgetScreens.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Node.h"

namespace {

// jumpToScene recognises the hub by comparing pointers, so jumpTarget has to return this constant
// itself, not another literal with the same text.
constexpr const char* kHub = "SelBattleScene";
constexpr std::uint8_t kMainLine = 1;

}  // namespace

const char* BattleReturn::jumpTarget(std::uint32_t code) {
    switch (code) {
        case JUMP_TO_MAIN_SCENE:
            return "MainScene";
        case JUMP_TO_DRAGON_LAND:
            return "DragonLandScene";
        case JUMP_TO_PET:
            return "PetScene";
        case JUMP_TO_EQUIP:
            return "EquipScene";
        case JUMP_TO_SKILL:
            return "SkillScene";
        case JUMP_TO_EMBATTLE:
            return "EmbattleScene";
        case JUMP_TO_BUILDING:
            return "BuildingScene";
        case JUMP_TO_CURE:
            return "CureScene";
        case JUMP_TO_GLODEN:
            return "GlodenScene";
        case JUMP_TO_GLODEN_CAT:
            // The golden cat is an overlay of the town, not a screen of its own.
            return "MainScene";
        case JUMP_TO_UPGRADE:
            return "UpgradeScene";
        case JUMP_TO_ARTIFICE:
            return "ArtificeScene";
        case JUMP_TO_TALENT:
            return "TalentScene";
        case JUMP_TO_STRENGTHEN:
            return "StrengthenScene";
        case JUMP_TO_INHERIT:
            return "InheritScene";
        case JUMP_TO_COMMODITY:
            return "CommodityScene";
        case JUMP_TO_ATHLETICS:
            return "AthleticsScene";
        case JUMP_TO_CUSTODIAN:
            return "CustodianScene";
        case JUMP_TO_MALL:
            return "MallScene";
        case JUMP_TO_SHOP:
            return "ShopScene";
        case JUMP_TO_ONLINE:
        case JUMP_TO_ONLINE_B:
            return "OnlineScene";
        case JUMP_TO_BOSS_BATTLE:
            return "BossBattleScene";
        case JUMP_TO_TRADE_EGG:
            return "TradeEggScene";
        default:
            // JUMP_TO_SEL_BATTLE and every area id.
            return kHub;
    }
}

// Only a hub needs the callback, so other screens are opened with a null delegate.
void BattleReturn::replace(const char* name, bool asDelegate) {
    SceneManager::sharedManager()->replaceScene(name, true, asDelegate ? m_screen : nullptr);
}

// Code 1801 becomes the unlocked area; other codes are returned as they came. 1102 opens
// EquipScene and returns 1102, while a code outside the table, such as 7, opens the hub and is
// stored as well.
std::int64_t BattleReturn::jumpToScene(std::uint32_t code) {
    const char* name = jumpTarget(code);
    const bool hub = name == kHub;
    // The hub opens on the area of the next main-line map, or on the area the code names.
    const std::int64_t area = code == JUMP_TO_SEL_BATTLE ? GlobalData::sharedData()->getAreaUnlocked() : code;
    // Written first: the manager builds the hub in a later frame and asks for it then.
    if (hub) m_returnCode = area;
    replace(name, hub);
    return area;
}

void BattleReturn::backScene() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MISSION_INFO last = data->getLastMission();
    // Stored unsigned, all bits set for none: read as signed before widening.
    m_returnCode = static_cast<std::int32_t>(last.CompleteTo);
    // Only the first main-line mission in the list counts, because the loop breaks after it. A
    // list without one leaves the completion code standing.
    for (const SMissionInfo& mission : data->getMissionList()) {
        if (mission.kind != kMainLine) continue;
        // Still open: back to where the battle started.
        if (mission.missionId == last.MissionID && mission.state == 0) m_returnCode = -1;
        break;
    }
    // Zero is a real code and opens MainScene; only a negative value falls back to the enter area.
    if (m_returnCode >= 0) {
        m_returnCode = jumpToScene(static_cast<std::uint32_t>(m_returnCode));
    } else {
        const auto enterArea = static_cast<std::int32_t>(data->getBattleEnterAreaID());
        switch (enterArea) {
            case kEnterTown:
                replace("MainScene", false);
                if (SaveData::sharedData()->isMusicEnabled()) {
                    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
                    audio->preloadBackgroundMusic(kTownMusic);
                    audio->playBackgroundMusic(kTownMusic, true);
                }
                break;
            case kEnterArena:
                replace("AthleticsScene", false);
                break;
            case kEnterWorldBoss:
                replace("BossBattleScene", false);
                break;
            case kEnterDragonLand:
                replace("DragonLandScene", false);
                break;
            default:
                m_returnCode = enterArea;
                replace(kHub, true);
                break;
        }
    }
    // Cleared so that the end of a later battle does not follow this mission's code again.
    data->setLastMission(GLOBAL_MISSION_INFO());
}

// The hub is looked for as the scene's first child, and any other screen there is left alone. The
// delegate is cleared either way, so the manager does not call the leaving screen for a later
// change.
void BattleReturn::onNextSceneCreate(engine::Scene* scene) const {
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0)))
            hub->setAreaInfo(GlobalData::sharedData()->getAreaInfo(static_cast<std::uint32_t>(m_returnCode)));
    SceneManager::sharedManager()->setDelegate(nullptr);
}
