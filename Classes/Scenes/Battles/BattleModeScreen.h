#pragma once

#include <cstdint>

#include "Data/GlobalData.h"

// What the area hub hands the battle-mode screen it opens ("MainLineBattleScene",
// "RndBattleScene", "ResBattleScene", "TeamBattleScene"), before that screen
// enters the stage: the chosen entry (a chapter, a random-monster point or a
// team battle) and then the area. A mode screen implements it on its layer.
class BattleModeScreen {
public:
    virtual void setPVEID(std::uint32_t pveId) = 0;
    virtual void setAreaInfo(GLOBAL_AREA_INFO area) = 0;

protected:
    ~BattleModeScreen() = default;
};

// The resource war is handed its war type last, after the entry and the area.
class ResourceWarScreen : public BattleModeScreen {
public:
    // 2 the silver mines, 1 the soul mines.
    virtual void setResourcesWarType(std::uint8_t type) = 0;

protected:
    ~ResourceWarScreen() = default;
};
