/*
 * Answers questions of stats, damage, costs and table rows by running the GlobalData code on a
 * store of the server's own. load reads the tables and builds that store; it must have succeeded
 * before any query, since the queries use the store pointer without testing it. The queries are
 * const to their callers, yet they share one store, and petDetail, monsterDetail and
 * nextMainLineMap replace the character data in it. Each query therefore holds the mutex from its
 * first access to the store until its result is ready, and hands the result back by value.
 */
#include "devserver/GameRules.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Data/ConfigTable.h"
#include "engine/base/Ref.h"

namespace devserver {

// The store itself: the client's, on tables of its own and without the
// cooldown clock, which only the client runs.
class GameRules::Store : public GlobalData {
public:
    explicit Store(const ConfigTables& tables) : GlobalData(tables) {}

    // Only the character's own records, as its login gives them to the client.
    void hold(const CharacterState& c) {
        // Items and pets are added one by one below, so without the clear those of the character
        // held before would stay and mix with this one's.
        clear();
        setAvatarInfo(c.avatar);
        setAccountInfo(c.account);
        setBuildingInfo(c.buildings);
        setTechList(c.tech.data(), static_cast<int>(c.tech.size()));
        for (const SItemInfoToClient& item : c.items) addItemInfo(item);
        for (const SNPCStateInfoToClient& pet : c.npcs) addNPCStateInfo(pet);
    }
};

// The store and the lock of its one caller at a time.
struct GameRules::Held {
    engine::RefPtr<Store> store;
    std::mutex mutex;
};

// The mutex cannot be moved, so it lives behind a pointer and a GameRules can still change its
// place. A moved-from object has no Held left and must be assigned a new value before it is
// queried or loaded.
GameRules::GameRules() : m_held(std::make_unique<Held>()) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete type
// of Held.
GameRules::~GameRules() = default;
GameRules::GameRules(GameRules&&) noexcept = default;
GameRules& GameRules::operator=(GameRules&&) noexcept = default;

bool GameRules::load(const std::string& resourcesDir, std::string& error) {
    GlobalData::ConfigTables tables;
    // Keeps the first file that could not be opened; later failures do not overwrite it, so the
    // error names one file.
    std::string missing;
    GlobalData::loadConfigCatalogue(tables, [&](const std::string& file) -> ConfigTable* {
        // Binary mode hands the bytes to the table parser unchanged, without any conversion of
        // line ends.
        std::ifstream in(resourcesDir + "/" + file, std::ios::binary);
        if (!in) {
            if (missing.empty()) missing = resourcesDir + "/" + file;
            return nullptr;
        }
        return ConfigTable::createFromBytes(std::string(std::istreambuf_iterator<char>(in), {}));
    });
    // Leaving before the store is touched means that a failed load keeps the store of an earlier
    // successful one. The tables are also read before the lock is taken, so queries are not held
    // up by the file access.
    if (!missing.empty()) {
        error = "cannot read the table " + missing;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_held->mutex);
    m_held->store = new Store(tables);
    // The RefPtr holds a reference of its own, so the one that came with new is given back here.
    // Without this the store would outlive its last user.
    m_held->store->release();
    return true;
}

GLOBAL_NPC_DETAIL_INFO GameRules::petDetail(const CharacterState& character, std::uint16_t key) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // Filling the store and reading the result belong under the same lock; if it were let go in
    // between, another thread could put its own character in and the detail would come from that
    // one.
    store->hold(character);
    return store->getNPCDetailInfo(key);
}

GLOBAL_NPC_DETAIL_INFO GameRules::monsterDetail(std::uint32_t npcType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // An empty store keeps the techs, items and spirit of the last held character out of the
    // monster's stats.
    store->clear();
    // The braces zero the record, so its key is 0, the key asked for below. Only the type and the
    // level are then filled in, the level from the type's own table row.
    SNPCStateInfoToClient monster{};
    monster.npcType = npcType;
    monster.level = store->getNPCInfo(npcType).Lv;
    store->addNPCStateInfo(monster);
    GLOBAL_NPC_DETAIL_INFO detail = store->getNPCDetailInfo(0);
    // A monster comes whole.
    detail.hp = detail.hpMax;
    detail.sp = detail.spMax;
    return detail;
}

GLOBAL_PROPERTIES_SKILL GameRules::skillEffect(std::uint32_t skillId, const SBattleUnitInfo& actor,
                                               const SBattleUnitInfo& target) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // Attack comes from the actor's record and defence from the target's, so swapping the two
    // units changes the result. The closing false is the critical flag.
    return store->getSkillPropertiesEffect(skillId, actor.npcType, target.npcType, static_cast<int>(actor.level),
                                           actor.hp[0], actor.sp[0], actor.attack, target.defence, false);
}

std::uint32_t GameRules::attackSkill(std::uint32_t npcType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    const std::uint32_t first = store->getNPCInfo(npcType).Skill1;
    const GLOBAL_SKILL_INFO skill = store->getSkillInfo(first);
    // A SkillID of 0 means that the skill was not found. Types 1 and 4 count as doing damage; a
    // first skill of type 2 gives 0, and the unit's other skills are not tried.
    return skill.SkillID != 0 && (skill.type == 1 || skill.type == 4) ? first : 0;
}

GLOBAL_NPC_INFO GameRules::npc(std::uint32_t npcType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    return store->getNPCInfo(npcType);
}

GLOBAL_MAP_INFO GameRules::map(std::uint32_t mapType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    return store->getMapInfo(mapType);
}

GLOBAL_WORLDBOSS_INFO GameRules::worldBoss(std::uint32_t bossType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getWorldBossInfo(bossType);
}

GLOBAL_FOMULA_INFO GameRules::formula(std::uint32_t formulaId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getFomulaInfo(formulaId);
}

GLOBAL_ITEM_INFO GameRules::item(std::uint32_t itemType) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getItemInfo(itemType);
}

std::uint32_t GameRules::formulaSupply(std::uint32_t buildingValue) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getBuildingDetailInfo(buildingValue).Formula_Supply;
}

std::vector<std::uint32_t> GameRules::dragonLandMaps() const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getDragonLandMapID();
}

std::uint32_t GameRules::nextMainLineMap(std::uint32_t progress) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // The avatar put in is zeroed apart from its progress, so the answer does not depend on
    // whichever character was held before.
    store->clear();
    SAvatarInfoToClient avatar{};
    avatar.mainLineProgress = progress;
    store->setAvatarInfo(avatar);
    return store->getMapUnlocked();
}

std::uint32_t GameRules::dropFirstItem(std::uint32_t dropId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    const GLOBAL_DROPITEM_INFO drop = store->getDropItemInfo(dropId);
    // front() on an empty list is undefined, hence the test. A drop listing 501 and 502 gives 501.
    return drop.Itemtype.empty() ? 0 : drop.Itemtype.front();
}

std::uint32_t GameRules::levelUpExp(const GLOBAL_NPC_DETAIL_INFO& pet) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // Works on a finished detail, such as one from petDetail, and does not put the pet's character
    // back into the store.
    return store->getNPCLevelupExp(pet);
}

GLOBAL_TECH_INFO GameRules::tech(std::uint32_t techId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getTechInfo(techId);
}

GLOBAL_SPIRIT_INFO GameRules::spirit(std::uint32_t spiritId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getSpiritInfo(spiritId);
}

GLOBAL_SKILL_INFO GameRules::skill(std::uint32_t skillId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getSkillInfo(skillId);
}

GLOBAL_BUILDINGTYPE_INFO GameRules::buildingType(std::uint32_t buildingValue) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getBuildingInfo(buildingValue);
}

GLOBAL_VIP_INFO GameRules::vip(std::uint32_t vipLevel) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getVIPInfo(vipLevel);
}

GLOBAL_AREA_INFO GameRules::area(std::uint32_t areaId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getAreaInfo(areaId);
}

std::vector<GLOBAL_RESOURCESWAR_INFO> GameRules::resourcePoints() const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    std::vector<GLOBAL_RESOURCESWAR_INFO> points;
    // A null table gives an empty result. Each row supplies only its id, through which the typed
    // record is then fetched.
    if (const ConfigTable* table = store->getResourcesWar())
        for (const ConfigRow* row : *table) points.push_back(store->getResourceWarInfo(row->getUInt("ResourcesID")));
    // The rows come in table order, while the header promises id order: 3, 1, 2 leaves as 1, 2, 3.
    std::sort(points.begin(), points.end(), [](const GLOBAL_RESOURCESWAR_INFO& a, const GLOBAL_RESOURCESWAR_INFO& b) {
        return a.ResourcesID < b.ResourcesID;
    });
    return points;
}

GLOBAL_PVE_INFO GameRules::pve(std::uint32_t pveId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getPVEInfo(pveId);
}

GLOBAL_ROTARY_INFO GameRules::rotary(std::uint32_t rotaryId) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getRotaryInfo(rotaryId);
}

std::vector<std::uint32_t> GameRules::rotaryIds() const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    std::vector<std::uint32_t> ids;
    // These ids stay in table order, unlike the points of resourcePoints; a null table gives an
    // empty list.
    if (const ConfigTable* table = m_held->store->getRotaryTable())
        for (const ConfigRow* row : *table) ids.push_back(row->getUInt("RotaryID"));
    return ids;
}

GLOBAL_ITEM_DETAIL_INFO GameRules::itemDetail(const SItemInfoToClient& item) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getItemDetailInfo(item);
}

GLOBAL_STRENGENING_INFO GameRules::strengthening(std::uint32_t level) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    return m_held->store->getStrentheningInfo(level);
}

std::uint32_t GameRules::levelupCost(const SItemInfoToClient& item) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // The cost needs the item's detail first. It is taken straight from the store, because calling
    // the public itemDetail here would lock the same mutex a second time, which std::mutex does
    // not allow.
    return store->getItemLevelupCost(store->getItemDetailInfo(item));
}

std::uint8_t GameRules::inheritLevel(const SItemInfoToClient& source, const SItemInfoToClient& target) const {
    std::lock_guard<std::mutex> lock(m_held->mutex);
    Store* store = m_held->store.get();
    // The order of the arguments matters: the first item gives its level, the second receives it.
    // Only the resulting level is returned and both items stay as they are, so applying it is up
    // to the caller.
    return store->getItemInherit(store->getItemDetailInfo(source), store->getItemDetailInfo(target)).strengthenLevel;
}

}  // namespace devserver
