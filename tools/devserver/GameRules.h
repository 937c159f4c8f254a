#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "devserver/CharacterState.h"

namespace devserver {

// The client's own rules on the world's tables: a data store of the
// server's, never the client's, in which a character's state is put for a
// computation, so that what the server decides is what the client shows
// (stats, damage, costs, level-ups). Built when the world is read; after that
// one caller at a time, from any thread.
class GameRules {
public:
    GameRules();
    ~GameRules();
    GameRules(GameRules&&) noexcept;
    GameRules& operator=(GameRules&&) noexcept;

    // The shipped tables under `resourcesDir` ("Config/*.txt"); false, with
    // `error`, when one cannot be read.
    bool load(const std::string& resourcesDir, std::string& error);

    // A pet of the character as the client works its stats out (level,
    // aptitudes, worn items, techs, the main character's stones and spirit);
    // a default detail for a key the character lacks.
    GLOBAL_NPC_DETAIL_INFO petDetail(const CharacterState& character, std::uint16_t key) const;
    // A monster of the npc table at its own level, without aptitudes.
    GLOBAL_NPC_DETAIL_INFO monsterDetail(std::uint32_t npcType) const;
    // One use of a skill by `actor` on `target` (the values of the battle
    // record), not critical.
    GLOBAL_PROPERTIES_SKILL skillEffect(std::uint32_t skillId, const SBattleUnitInfo& actor,
                                        const SBattleUnitInfo& target) const;
    // The skill a unit fights with: its first, when it does damage; 0 for none.
    std::uint32_t attackSkill(std::uint32_t npcType) const;
    GLOBAL_NPC_INFO npc(std::uint32_t npcType) const;
    GLOBAL_MAP_INFO map(std::uint32_t mapType) const;
    // A worldboss.txt row by its "BossType" (`Found` false when there is none).
    GLOBAL_WORLDBOSS_INFO worldBoss(std::uint32_t bossType) const;
    // A formula.txt row ("FormulaID" 0 when there is none), an itemtype.txt
    // row (Itemtype 0 when there is none), and the formula a building value's row
    // supplies (0 none).
    GLOBAL_FOMULA_INFO formula(std::uint32_t formulaId) const;
    GLOBAL_ITEM_INFO item(std::uint32_t itemType) const;
    std::uint32_t formulaSupply(std::uint32_t buildingValue) const;
    // The next main-line map after a progress, by the client's rule; 99999 when none.
    std::uint32_t nextMainLineMap(std::uint32_t progress) const;
    // The dragon-land maps in table order, by the client's rule.
    std::vector<std::uint32_t> dragonLandMaps() const;
    // The first item of a drop; 0 for none.
    std::uint32_t dropFirstItem(std::uint32_t dropId) const;
    // The experience a pet needs for its next level; 0 when there is none.
    std::uint32_t levelUpExp(const GLOBAL_NPC_DETAIL_INFO& pet) const;
    // Rows of the raising tables, as the client reads them (the default record for a key not there).
    GLOBAL_TECH_INFO tech(std::uint32_t techId) const;
    GLOBAL_SPIRIT_INFO spirit(std::uint32_t spiritId) const;
    GLOBAL_SKILL_INFO skill(std::uint32_t skillId) const;
    GLOBAL_BUILDINGTYPE_INFO buildingType(std::uint32_t buildingValue) const;
    GLOBAL_VIP_INFO vip(std::uint32_t vipLevel) const;
    // The random-monster points: an area, a point and its roulette, as the client reads them.
    GLOBAL_AREA_INFO area(std::uint32_t areaId) const;
    GLOBAL_PVE_INFO pve(std::uint32_t pveId) const;
    GLOBAL_ROTARY_INFO rotary(std::uint32_t rotaryId) const;
    std::vector<std::uint32_t> rotaryIds() const;
    // The resource war's rows: every resource point of ResourcesWar.txt in id order.
    std::vector<GLOBAL_RESOURCESWAR_INFO> resourcePoints() const;
    // Equipment as the client works it out: an owned item's detail, the
    // strengthening row of a level, the silver of the next step, and the
    // level a target takes over from a source.
    GLOBAL_ITEM_DETAIL_INFO itemDetail(const SItemInfoToClient& item) const;
    GLOBAL_STRENGENING_INFO strengthening(std::uint32_t level) const;
    std::uint32_t levelupCost(const SItemInfoToClient& item) const;
    std::uint8_t inheritLevel(const SItemInfoToClient& source, const SItemInfoToClient& target) const;

private:
    class Store;
    struct Held;
    std::unique_ptr<Held> m_held;
};

}  // namespace devserver
