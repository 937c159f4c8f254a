// The pet detail cache: the one place pet stats are computed.

#include <algorithm>
#include <unordered_map>

#include "Data/GlobalData.h"
#include "Data/RuleArithmetic.h"
#include "engine/base/Log.h"

namespace {

// The key is captured by value, since the returned predicate outlives this call's argument.
auto detailWithKey(std::uint32_t key) {
    return [key](const GLOBAL_NPC_DETAIL_INFO& detail) { return detail.petKey == key; };
}

// A stat that grows with the level: level * (bone + 2 * aptitude) / divisor
// plus the tech and equipment bonuses, in single precision.
std::int64_t floatStat(std::int32_t level, std::uint32_t bone, std::uint16_t aptitude, float divisor,
                       std::uint32_t tech, std::uint32_t equip) {
    // The bonuses are added before the only rounding. Level 21, bone 15, aptitude 45 and divisor
    // 100 give 21 * 105 / 100 = 22.05; with bonuses of 3 and 5 that is 30.05, so 31.
    const float grown =
        static_cast<float>(level) * (static_cast<float>(bone) + 2.f * static_cast<float>(aptitude)) / divisor;
    return rulemath::ceilOf(grown + static_cast<float>(rulemath::fromField(tech)) +
                            static_cast<float>(rulemath::fromField(equip)));
}

// A stat raised by a bonus field; it stays within 0 to 65535.
std::uint16_t raised(std::uint16_t stat, std::uint32_t bonus) {
    // The field is read as signed, so a bonus can also lower the stat. The sum is 64 bits wide,
    // and only the clamp narrows it.
    return rulemath::clampU16(std::int64_t{stat} + rulemath::fromField(bonus));
}

// Perception is left out: the bonus record has no field for it.
void raiseStats(GLOBAL_NPC_DETAIL_INFO& detail, const GLOBAL_PROPERTIES_PLUS& bonus) {
    detail.hpMax = raised(detail.hpMax, bonus.hp);
    detail.spMax = raised(detail.spMax, bonus.sp);
    detail.attack = raised(detail.attack, bonus.attack);
    detail.defence = raised(detail.defence, bonus.defence);
    detail.speed = raised(detail.speed, bonus.speed);
}

// The six spirit steps whose bonuses the main character has, for the spirit
// cultivation value v (the last step done): v's own position i0 is its last
// digit - 1; positions before it are the steps before v; positions after it
// are the first steps of the next group, none while v is within 10 to 20 of
// its realm. Ids that cannot exist are 0.
std::array<std::uint32_t, 6> spiritSteps(std::uint32_t v) {
    std::array<std::uint32_t, 6> ids{};
    const std::int64_t value = v;
    // Signed, because a last digit of 0 gives -1. Then no position is v's own, and all six go to
    // the last branch below: 10030 yields 10021 to 10026.
    const std::int64_t i0 = value % 10 - 1;
    const bool firstGroup = value % 10000 >= 10 && value % 10000 <= 20;
    for (std::int64_t i = 0; i < 6; ++i) {
        std::int64_t id;
        if (i == i0) {
            // For 10033 the own position is 2, so positions 0 to 2 hold 10031, 10032 and 10033.
            id = value;
        } else if (i < i0) {
            id = value - (i0 - i);
        } else {
            // Positions not yet reached take the step with the same last digit ten lower: for
            // 10033 these are 10024, 10025 and 10026. For 10013 there is no lower ten, and they
            // are 0.
            id = firstGroup ? 0 : value + (i - i0) - 10;
        }
        // Small values lead to negative IDs, which become 0 here; a value of 0 therefore gives six
        // zeros. The caller skips zeros.
        ids[static_cast<std::size_t>(i)] = id > 0 && id <= 0xffffffffLL ? static_cast<std::uint32_t>(id) : 0;
    }
    return ids;
}

}  // namespace

// The rows a rebuild needs, each read once however many pets use it: the
// tables and the tech list do not change during a rebuild.
struct GlobalData::NPCDetailLookups {
    // The tech bonus is summed once here for all pets. The object holds a reference to the data
    // and remembers what it has read, so use it for one rebuild only and do not keep it across
    // changes.
    explicit NPCDetailLookups(const GlobalData& data) : data(data), tech(data.getPropertiesPlusFormTech()) {}

    // The counterpart of getItemDetailInfo with remembered rows. Both must choose rows in the same
    // way, or the pets' items would differ from those in the bag.
    GLOBAL_ITEM_DETAIL_INFO item(const SItemInfoToClient& owned) {
        const GLOBAL_ITEM_INFO& row =
            cached(itemRows, owned.itemType, [&] { return data.getItemInfo(owned.itemType); });
        const std::uint32_t activeId = row.Strenthenactive;
        const GLOBAL_STRE_ACTIVE_INFO& active = cached(activeRows, activeId, [&] {
            // ID 0 is stored as an empty record like any other key, so items without bonuses need
            // no special path.
            return activeId != 0 ? data.getStrengthenActiveInfo(activeId) : GLOBAL_STRE_ACTIVE_INFO();
        });
        const std::uint32_t level = owned.strengthenLevel;
        const GLOBAL_STRENGENING_INFO& step = cached(steps, level, [&] { return data.getStrentheningInfo(level); });
        return makeItemDetail(owned, row, active, step);
    }
    const GLOBAL_NPC_INFO& npc(std::uint32_t type) {
        return cached(npcs, type, [&] { return data.getNPCInfo(type); });
    }
    const GLOBAL_SKILL_DETAIL_INFO& skill(std::uint32_t id) {
        return cached(skills, id, [&] { return data.getSkillDetailInfo(id); });
    }

    template <class Record, class Read>
    static const Record& cached(std::unordered_map<std::uint32_t, Record>& records, std::uint32_t key, Read read) {
        auto it = records.find(key);
        // The read runs only on the first request for a key. Whatever it returns is stored, also
        // the result for a missing row, so that is not looked up again.
        if (it == records.end()) it = records.emplace(key, read()).first;
        // The reference stays valid while more records are added, since std::unordered_map does
        // not move its elements when it grows. This lets item() hold several at once.
        return it->second;
    }

    const GlobalData& data;
    const GLOBAL_PROPERTIES_PLUS tech;
    std::unordered_map<std::uint32_t, GLOBAL_ITEM_INFO> itemRows;
    std::unordered_map<std::uint32_t, GLOBAL_STRE_ACTIVE_INFO> activeRows;
    std::unordered_map<std::uint32_t, GLOBAL_STRENGENING_INFO> steps;
    std::unordered_map<std::uint32_t, GLOBAL_NPC_INFO> npcs;
    std::unordered_map<std::uint32_t, GLOBAL_SKILL_DETAIL_INFO> skills;
};

const SItemInfoToClient* GlobalData::findItem(std::uint32_t position) const {
    auto it = std::find_if(m_itemList.begin(), m_itemList.end(),
                           [position](const SItemInfoToClient& item) { return item.position == position; });
    // Null means that the position is empty. The pointer leads into m_itemList, so it must not be
    // kept once that list changes.
    return it == m_itemList.end() ? nullptr : &*it;
}

std::uint32_t GlobalData::getEquipItemPos(std::uint32_t key, GLOBAL_ITEM_TYPE slot) {
    if (key >= kWearingPetKeyEnd || slot < 0 || slot >= GLOBAL_NPC_DETAIL_INFO::kEquipCount) return POSITION_NONE;
    // Each pet owns five positions in a row: key 3 and slot 2 give 17. computeNPCDetail uses the
    // same formula, so change both together.
    return key * 5 + static_cast<std::uint32_t>(slot);
}

// The order of the steps decides the numbers: equipment is summed first, goes into the base stats
// together with tech, passive skills build on those, and the main character's extras come last.
// The result is returned; storing it is left to updateNPCDetail.
GLOBAL_NPC_DETAIL_INFO GlobalData::computeNPCDetail(const SNPCStateInfoToClient& pet, const GLOBAL_NPC_INFO& row,
                                                    NPCDetailLookups& lookups) const {
    using rulemath::clampU16;
    GLOBAL_NPC_DETAIL_INFO detail;
    static_cast<GLOBAL_NPC_INFO&>(detail) = row;

    // Worn items. A key of 20 or more would put the pet's slots in the bag.
    GLOBAL_PROPERTIES_PLUS equip;
    const bool wears = pet.key < kWearingPetKeyEnd;
    for (int slot = 0; slot < GLOBAL_NPC_DETAIL_INFO::kEquipCount; ++slot) {
        // The key is widened before the multiplication, and pets that cannot wear items are not
        // looked up at all.
        const SItemInfoToClient* item = wears ? findItem(std::uint32_t{pet.key} * 5 + slot) : nullptr;
        if (item) {
            detail.equip[slot] = lookups.item(*item);
            equip += getItemPropertiesPlus(detail.equip[slot]);
        } else {
            // An empty slot still carries its kind, so that getNPCDetailInfo with an item can find
            // it by Subtype. This needs the equipment kinds to be numbered like the slots.
            detail.equip[slot].Subtype = static_cast<std::uint32_t>(slot);
        }
    }

    detail.petKey = pet.key;
    detail.formationPos = pet.formationPos;
    detail.level = static_cast<std::uint16_t>(pet.level);
    detail.exp = pet.exp;
    detail.hp = static_cast<std::uint16_t>(pet.hpValue);
    detail.sp = static_cast<std::uint16_t>(pet.spValue);
    for (int i = 0; i < 6; ++i) detail.aptitude[i] = pet.aptitude[i];
    for (int i = 0; i < 5; ++i) detail.aptitudeLimit[i] = pet.aptitudeLimit[i];
    // The pet's record brings five limits only; the one for perception comes from the table row.
    detail.aptitudeLimit[APTITUDE_PERCEPTION] = clampU16(row.Perc_Qual_Max);
    for (int i = 0; i < 4; ++i) detail.skill[i] = pet.skill[i];
    detail.trainingState = pet.trainingState;
    detail.stateByte = pet.stateByte;
    detail.timedStateLeft = pet.timedStateLeft;

    // Base stats. HP in double precision, the others in single precision.
    const GLOBAL_PROPERTIES_PLUS& tech = lookups.tech;
    const std::int32_t level = rulemath::fromField(pet.level);
    // Level 30, bone 40 and aptitude 55 give 30 * 150 / 10 = 450; the tech and equipment bonuses
    // are added before rounding up.
    const double hpGrown =
        static_cast<double>(level) * (static_cast<double>(row.HP_Bone) + 2.0 * pet.aptitude[APTITUDE_HP]) / 10.0;
    detail.hpMax = clampU16(rulemath::ceilOf(hpGrown + rulemath::fromField(tech.hp) + rulemath::fromField(equip.hp)));
    detail.spMax = clampU16(floatStat(level, row.SP_Bone, pet.aptitude[APTITUDE_SP], 100.f, tech.sp, equip.sp));
    detail.attack =
        clampU16(floatStat(level, row.Att_Bone, pet.aptitude[APTITUDE_ATTACK], 50.f, tech.attack, equip.attack));
    detail.defence =
        clampU16(floatStat(level, row.Def_Bone, pet.aptitude[APTITUDE_DEFENCE], 60.f, tech.defence, equip.defence));
    detail.speed =
        clampU16(floatStat(level, row.Spd_Bone, pet.aptitude[APTITUDE_SPEED], 100.f, tech.speed, equip.speed));
    // Perception does not grow with the level and takes no bonuses.
    detail.perception = clampU16(std::int64_t{row.Perc_Bone} + pet.aptitude[APTITUDE_PERCEPTION]);

    // Passive skills, each on the base stats.
    GLOBAL_PROPERTIES_PLUS passive;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t skillId = pet.skill[i];
        if (skillId == 0) continue;
        const GLOBAL_SKILL_DETAIL_INFO& skill = lookups.skill(skillId);
        // Only type 8 is passive. The bonuses are collected and added after the loop, so every
        // skill sees the same stats and their order does not matter: two skills of 10 percent
        // raise 200 to 240, not 242.
        if (skill.type == 8) passive += getSkillPropertiesPlus(skill, detail);
    }
    raiseStats(detail, passive);

    // The main character's fate stones (their rows' raw stats) and spirit.
    if (row.Series == NPC_SERIES_HERO) {
        // Added after the passive skills, so their ratios do not apply to stones and spirit.
        GLOBAL_PROPERTIES_PLUS hero;
        for (const SItemInfoToClient& item : m_itemList) {
            // Only stones in the fate slots count, not those in the fate bag.
            if (item.position < kFateSlotFirst || item.position > kFateSlotLast) continue;
            const GLOBAL_ITEM_INFO stone = getItemInfo(item.itemType);
            // Filled by position, so the order must match the record's fields: HP, SP, attack,
            // defence, speed.
            hero += GLOBAL_PROPERTIES_PLUS{stone.HP, stone.SP, stone.Att, stone.Def, stone.Spd};
        }
        for (std::uint32_t id : spiritSteps(m_buildingInfo.spirit)) {
            if (id == 0) continue;
            const GLOBAL_SPIRIT_INFO step = getSpiritInfo(id);
            // A step ID that was computed but has no row adds nothing.
            if (step.SpiritID == 0) continue;
            hero += getPropertiesPlus(static_cast<GLOBAL_NATURE_TYPE>(step.Abilitytype), step.Value);
        }
        raiseStats(detail, hero);
    }
    return detail;
}

void GlobalData::updateNPCDetail(std::uint32_t key, NPCDetailLookups& lookups) {
    auto pet = std::find_if(m_npcList.begin(), m_npcList.end(),
                            [key](const SNPCStateInfoToClient& p) { return p.key == key; });
    if (pet == m_npcList.end()) return;
    const GLOBAL_NPC_INFO& row = lookups.npc(pet->npcType);
    // Without a matching row nothing is computed, and an entry already in the cache stays as it
    // is.
    if (row.npctype == 0 || row.npctype != pet->npcType) return;
    if (pet->key >= kWearingPetKeyEnd) engine::log("pet %u: no worn positions for this key, it wears nothing", key);

    const GLOBAL_NPC_DETAIL_INFO detail = computeNPCDetail(*pet, row, lookups);
    // Replaces the entry in place, so the cache holds one detail per key.
    auto cached = std::find_if(m_npcDetailCache.begin(), m_npcDetailCache.end(), detailWithKey(key));
    if (cached != m_npcDetailCache.end()) {
        *cached = detail;
    } else {
        m_npcDetailCache.push_back(detail);
    }
}

void GlobalData::updateNPCDetailCacheInfo(std::uint32_t key) {
    // Leaves before the lookups are built, since building them already sums all techs.
    if (m_npcList.empty()) return;
    NPCDetailLookups lookups(*this);
    updateNPCDetail(key, lookups);
}

void GlobalData::updateAllNPCDetailCacheInfo() {
    // Cleared first, so that pets no longer in the list disappear from the cache, also when the
    // list is now empty.
    m_npcDetailCache.clear();
    if (m_npcList.empty()) return;
    NPCDetailLookups lookups(*this);
    m_npcDetailCache.reserve(m_npcList.size());
    // All pets share one set of lookups, so a row used by several of them is read once.
    for (std::size_t i = 0; i < m_npcList.size(); ++i) updateNPCDetail(m_npcList[i].key, lookups);
}

// Removes the cached detail only; the pet list is not touched. An unknown key does nothing.
void GlobalData::deleteNPCDetailCacheInfo(std::uint32_t key) {
    auto cached = std::find_if(m_npcDetailCache.begin(), m_npcDetailCache.end(), detailWithKey(key));
    if (cached != m_npcDetailCache.end()) m_npcDetailCache.erase(cached);
}

GLOBAL_NPC_DETAIL_INFO GlobalData::getNPCDetailInfo(std::uint32_t key) {
    auto cached = std::find_if(m_npcDetailCache.begin(), m_npcDetailCache.end(), detailWithKey(key));
    // Computed on first demand; after that the stored detail is returned as it is. Whatever
    // changes a pet's stats must therefore trigger an update, or old numbers remain.
    if (cached == m_npcDetailCache.end()) {
        updateNPCDetailCacheInfo(key);
        // Searched again because the update may have added an entry, which can invalidate the old
        // iterator, or may have added none.
        cached = std::find_if(m_npcDetailCache.begin(), m_npcDetailCache.end(), detailWithKey(key));
    }
    return cached != m_npcDetailCache.end() ? *cached : GLOBAL_NPC_DETAIL_INFO();
}

// Previews the pet with this item in place of the worn one of the same kind. It works on a copy,
// so the cache and the equip list keep the worn item.
GLOBAL_NPC_DETAIL_INFO GlobalData::getNPCDetailInfo(std::uint32_t key, const GLOBAL_ITEM_DETAIL_INFO& item) {
    GLOBAL_NPC_DETAIL_INFO detail = getNPCDetailInfo(key);
    GLOBAL_ITEM_DETAIL_INFO worn;
    for (const GLOBAL_ITEM_DETAIL_INFO& e : detail.equip) {
        // An empty slot matches as well and brings no bonus, so nothing is taken off.
        if (e.Subtype == item.Subtype) {
            worn = e;
            break;
        }
    }
    const GLOBAL_PROPERTIES_PLUS gained = getItemPropertiesPlus(item);
    const GLOBAL_PROPERTIES_PLUS lost = getItemPropertiesPlus(worn);
    auto swap = [](std::uint16_t stat, std::uint32_t minus, std::uint32_t plus) {
        // Both steps form one signed sum with a single clamp at the end. A stat of 50 that loses
        // 80 and gains 100 becomes 70; clamping in between would give 100.
        return rulemath::clampU16(std::int64_t{stat} - rulemath::fromField(minus) + rulemath::fromField(plus));
    };
    // Only the items' own bonuses are exchanged. The share of the passive skills stays as it was
    // worked out with the worn item.
    detail.hpMax = swap(detail.hpMax, lost.hp, gained.hp);
    detail.spMax = swap(detail.spMax, lost.sp, gained.sp);
    detail.attack = swap(detail.attack, lost.attack, gained.attack);
    detail.defence = swap(detail.defence, lost.defence, gained.defence);
    detail.speed = swap(detail.speed, lost.speed, gained.speed);
    return detail;
}
