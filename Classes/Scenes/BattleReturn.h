#pragma once

// Where the screens that close a battle (the reward screen, the pet catch)
// go when the player leaves them: the screen the followed mission names when
// it is done, else back to where the battle was entered. One router, used by
// both screens; the screen is the manager's delegate and hands the new scene
// to onNextSceneCreate, which gives an area hub the remembered area.

#include <cstdint>

#include "Shell/SceneManager.h"

namespace engine {
class Scene;
}

class BattleReturn {
public:
    // The jump codes a finished mission or the screens name.
    enum JUMP_TO_TYPE : std::uint32_t {
        JUMP_TO_MAIN_SCENE = 0,
        JUMP_TO_DRAGON_LAND = 1050,
        JUMP_TO_PET = 1101,
        JUMP_TO_EQUIP = 1102,
        JUMP_TO_SKILL = 1103,
        JUMP_TO_EMBATTLE = 1104,
        JUMP_TO_BUILDING = 1201,
        JUMP_TO_CURE = 1202,
        JUMP_TO_GLODEN = 1203,
        JUMP_TO_GLODEN_CAT = 1204,
        JUMP_TO_UPGRADE = 1301,
        JUMP_TO_ARTIFICE = 1302,
        JUMP_TO_TALENT = 1401,
        JUMP_TO_STRENGTHEN = 1501,
        JUMP_TO_INHERIT = 1502,
        JUMP_TO_COMMODITY = 1601,
        JUMP_TO_ATHLETICS = 1701,
        JUMP_TO_SEL_BATTLE = 1801,
        JUMP_TO_CUSTODIAN = 1902,
        JUMP_TO_MALL = 2001,
        JUMP_TO_SHOP = 2002,
        JUMP_TO_ONLINE = 2101,
        JUMP_TO_ONLINE_B = 2102,
        JUMP_TO_BOSS_BATTLE = 2201,
        JUMP_TO_TRADE_EGG = 2401,
    };

    // The battle-enter area ids that are not a hub.
    static constexpr std::int32_t kEnterTown = 0;
    static constexpr std::int32_t kEnterArena = -1;
    static constexpr std::int32_t kEnterWorldBoss = -2;
    static constexpr std::int32_t kEnterDragonLand = -3;
    static constexpr const char* kTownMusic = "Music/zhucheng_PEZN.mp3";

    // `screen` is the leaving screen's layer, the delegate of the hub's opening.
    explicit BattleReturn(SceneManagerDelegate* screen) : m_screen(screen) {}

    // Leaves: by the last mission's CompleteTo when it is done, else by the
    // battle-enter area; the last mission is cleared in every case.
    void backScene();
    // Opens the screen of a jump code; the area id a hub is to be given.
    std::int64_t jumpToScene(std::uint32_t code);
    // The screen name of a jump code; an area id (any code not in the table) opens the hub.
    static const char* jumpTarget(std::uint32_t code);
    // From the screen's onNextSceneCreate: an area hub is given the area of the return code.
    void onNextSceneCreate(engine::Scene* scene) const;

    std::int64_t getReturnCode() const { return m_returnCode; }

private:
    void replace(const char* name, bool asDelegate);

    SceneManagerDelegate* m_screen;
    // Written before the deferred change of screen, read when the new one is built.
    std::int64_t m_returnCode = -1;
};
