// Item, skill, buff and building details: rows joined with the player's
// state and worked out into numbers. Pure computations.
//
// "Single precision" below: the operands are converted to float and the
// products and quotients taken in float; only the ceiling is taken in double.

#include <algorithm>

#include "Data/GlobalData.h"
#include "Data/RuleArithmetic.h"
#include "engine/base/Log.h"

namespace {

// The highest strengthen level inheritance may give.
constexpr std::uint32_t kInheritLevelCap = 20;

// The change of one attribute column: a ratio of `base` (kind 1), else its amount.
std::int32_t attributeChange(const GLOBAL_ATTRIBUTE_CHANGE& change, std::uint32_t base) {
    // A ratio is rounded towards the higher number, so 0.15 of 210 is 31.5 and becomes 32, while
    // -31.5 would become -31. Kinds other than 1, also 0, take the plain amount.
    if (change.kind == 1) return rulemath::clampI32(rulemath::ceilOf(static_cast<float>(base) * change.ratio));
    return change.amount;
}

// A passive skill's bonus from one attribute column on a stat.
std::uint32_t passiveBonus(const GLOBAL_ATTRIBUTE_CHANGE& change, std::uint16_t stat) {
    // Unlike attributeChange, an unknown kind gives no bonus here. The result is a signed number
    // kept in an unsigned field; whoever adds it to a stat must read it back with fromField.
    switch (change.kind) {
        case 1:
            return rulemath::toField(rulemath::toInt64(change.ratio * static_cast<float>(stat)));
        case 2:
            return rulemath::toField(change.amount);
        default:
            return 0;
    }
}

}  // namespace

// ------------------------------------------------------------------- items

GLOBAL_ITEM_DETAIL_INFO GlobalData::getItemDetailInfo(SItemInfoToClient item) const {
    // This method only gathers the three rows; makeItemDetail does the arithmetic. The pet cache
    // calls the same function with rows it has already read, so both paths give the same numbers.
    const GLOBAL_ITEM_INFO row = getItemInfo(item.itemType);
    // An ID of 0 means that the item has no strengthening bonuses, so no row is looked up.
    const GLOBAL_STRE_ACTIVE_INFO active =
        row.Strenthenactive != 0 ? getStrengthenActiveInfo(row.Strenthenactive) : GLOBAL_STRE_ACTIVE_INFO();
    return makeItemDetail(item, row, active, getStrentheningInfo(item.strengthenLevel));
}

// Works from its arguments alone, so the caller must pass the rows that belong to this item: its
// type, its bonus ID and its strengthen level.
GLOBAL_ITEM_DETAIL_INFO GlobalData::makeItemDetail(const SItemInfoToClient& item, const GLOBAL_ITEM_INFO& row,
                                                   const GLOBAL_STRE_ACTIVE_INFO& active,
                                                   const GLOBAL_STRENGENING_INFO& step) {
    GLOBAL_ITEM_DETAIL_INFO detail;
    // Copies the table row into the base part of the detail. It has to come first, because the
    // lines below read Strenthenactive, Subtype and the raw stats from it.
    static_cast<GLOBAL_ITEM_INFO&>(detail) = row;
    detail.itemTypeId = item.itemType;
    detail.position = item.position;
    detail.strengthenLevel = item.strengthenLevel;
    detail.strengthenActiveId = detail.Strenthenactive;
    detail.itemValue = item.value;

    // The main stat of equipment, by its kind; other items have none.
    std::uint32_t base = 0;
    // The kind decides which single raw stat is the base for both the main value and the bonuses.
    switch (detail.Subtype) {
        case ITEM_TYPE_WEAPON:
            detail.mainKind = NATURE_TYPE_ATTACK;
            base = detail.Att;
            break;
        case ITEM_TYPE_ACCESSORY:
            detail.mainKind = NATURE_TYPE_SP;
            base = detail.SP;
            break;
        case ITEM_TYPE_HELMET:
            detail.mainKind = NATURE_TYPE_DEFENCE;
            base = detail.Def;
            break;
        case ITEM_TYPE_ARMOUR:
            detail.mainKind = NATURE_TYPE_SPEED;
            base = detail.Spd;
            break;
        case ITEM_TYPE_TALISMAN:
            detail.mainKind = NATURE_TYPE_HP;
            base = detail.HP;
            break;
        default:
            break;
    }

    // Without a bonus row the bonus entries and their count stay as the fresh record has them.
    if (detail.strengthenActiveId != 0) {
        for (int i = 0; i < GLOBAL_ITEM_DETAIL_INFO::kBonusCount; ++i) {
            GLOBAL_ITEM_DETAIL_BONUS& bonus = detail.bonus[i];
            // Capped before the cast: a level of 256 would otherwise turn into 0, which means "no
            // bonus".
            bonus.level = static_cast<std::uint8_t>(std::min<std::uint32_t>(active.Bonus[i].Active_Lv, 255));
            bonus.kind = active.Bonus[i].Active_Nature;
            // The bonus is a share of the raw stat, not of the strengthened main value, so its
            // size does not change with the strengthen level.
            bonus.value = rulemath::clampU32(rulemath::ceilOf(static_cast<float>(base) * active.Bonus[i].Active_Coef));
            // Counts the bonuses reached so far. With levels 5, 10 and 15 and an item at 10 the
            // count is 2. getItemPropertiesPlus uses the first bonusCount entries, so the levels
            // must ascend and unused entries must come last.
            if (bonus.level != 0 && bonus.level <= detail.strengthenLevel) ++detail.bonusCount;
        }
    }

    // A raw stat of 101 with a factor of 1.25 is 126.25 and gives 127. For items without a main
    // stat the base is 0, and so is the value.
    detail.mainValue = rulemath::clampU32(rulemath::ceilOf(static_cast<float>(base) * step.Strenthen_up));
    return detail;
}

GLOBAL_ITEM_DETAIL_INFO GlobalData::getItemDetailInfo(std::uint32_t position) const {
    const SItemInfoToClient* item = findItem(position);
    // An empty position gives a default record, so callers need no null check.
    return item ? getItemDetailInfo(*item) : GLOBAL_ITEM_DETAIL_INFO();
}

GLOBAL_PROPERTIES_PLUS GlobalData::getPropertiesPlus(GLOBAL_NATURE_TYPE kind, std::uint32_t value) {
    GLOBAL_PROPERTIES_PLUS plus;
    // The switch has no default label, so a compiler can warn when a new kind gets no case. Kinds
    // arrive as casts from table numbers; one that matches nothing leaves the record as created.
    switch (kind) {
        case NATURE_TYPE_ATTACK:
            plus.attack = value;
            break;
        case NATURE_TYPE_SP:
            plus.sp = value;
            break;
        case NATURE_TYPE_DEFENCE:
            plus.defence = value;
            break;
        case NATURE_TYPE_SPEED:
            plus.speed = value;
            break;
        case NATURE_TYPE_HP:
            plus.hp = value;
            break;
        case NATURE_TYPE_PERCEPTION:
            break;  // an aptitude only: no item raises it
    }
    return plus;
}

GLOBAL_PROPERTIES_PLUS GlobalData::getItemPropertiesPlus(const GLOBAL_ITEM_DETAIL_INFO& item) const {
    // An item that is not equipment has a main value of 0, so its kind has no effect here.
    GLOBAL_PROPERTIES_PLUS plus = getPropertiesPlus(static_cast<GLOBAL_NATURE_TYPE>(item.mainKind), item.mainValue);
    // The count is capped at the array size, which keeps the loop inside bonus even for a record
    // filled elsewhere.
    const int unlocked = std::min<int>(item.bonusCount, GLOBAL_ITEM_DETAIL_INFO::kBonusCount);
    for (int i = 0; i < unlocked; ++i) {
        // Several bonuses on the same stat add up, also with the main stat.
        plus += getPropertiesPlus(static_cast<GLOBAL_NATURE_TYPE>(item.bonus[i].kind), item.bonus[i].value);
    }
    return plus;
}

GLOBAL_ITEM_DETAIL_INFO GlobalData::getItemInherit(const GLOBAL_ITEM_DETAIL_INFO& source,
                                                   const GLOBAL_ITEM_DETAIL_INFO& target) const {
    // Silver the source's strengthening is worth, against what each level of
    // the target costs in total.
    const float invested =
        static_cast<float>(getStrentheningInfo(source.strengthenLevel).Str_Req_coin_total_coef * source.str_Req_coin);
    // Both sides of the comparison go through the same conversion to float, so equal amounts
    // compare as equal.
    auto totalCost = [&](std::int64_t level) {
        return static_cast<float>(getStrentheningInfo(static_cast<std::uint32_t>(level)).Str_Req_coin_total_coef *
                                  target.str_Req_coin);
    };

    // Levels the table has no row for would cost nothing: the preview stops
    // at the table's highest level.
    const ConfigTable* table = getStrentheningTable();
    // The last row is taken as the highest level, so the table must be sorted by Strenthen_Lv. An
    // empty table allows level 0 only.
    const std::int64_t tableMax = table->empty() ? 0 : table->rowAt(table->count() - 1)->getInt64("Strenthen_Lv");
    const std::int64_t cap = std::min<std::int64_t>(kInheritLevelCap, tableMax);

    // The first level from the target's own that the source is not worth
    // gives the level below it; the top level is tested like the others.
    std::int64_t level = target.strengthenLevel;
    while (level <= cap && !(invested < totalCost(level))) level += 1;
    // The loop stops one past the last level the source can pay for. A target at level 2, an
    // invested 1000 and totals of 400, 900 and 1600 for levels 2, 3 and 4 stop it at 4, so the
    // result is 3. The clamp turns -1 into 0, and the inner max keeps its upper bound from falling
    // below the lower one, which std::clamp does not permit.
    level = std::clamp<std::int64_t>(level - 1, 0, std::max<std::int64_t>(cap, 0));

    // The preview is an item that the player does not own: type and position come from the target,
    // and fields not set here keep their initial values.
    SItemInfoToClient inherited{};
    inherited.itemType = target.itemTypeId;
    inherited.position = target.position;
    inherited.strengthenLevel = static_cast<std::uint8_t>(level);
    // Worked out like any owned item, so the main value and the unlocked bonuses match the new
    // level.
    return getItemDetailInfo(inherited);
}

// ------------------------------------------------------------------ skills

GLOBAL_SKILL_DETAIL_INFO GlobalData::getSkillDetailInfo(std::uint32_t skillId) const {
    GLOBAL_SKILL_DETAIL_INFO detail;
    // The row is copied first because the next line takes Attribute_ID from it.
    static_cast<GLOBAL_SKILL_INFO&>(detail) = getSkillInfo(skillId);
    detail.attribute = getAttributeInfo(detail.Attribute_ID);
    return detail;
}

float GlobalData::getSkillCost(std::uint32_t casterHP, std::uint32_t casterSP, const GLOBAL_SKILL_INFO& skill) {
    // Kind 2 is a fixed amount, whatever the caster has. Otherwise the cost is a share of the
    // caster's HP (type 1) or SP (type 2): a ratio of 0.1 with 300 SP costs 30.
    if (skill.CostKind == 2) return static_cast<float>(skill.CostValue);
    switch (skill.Costtype) {
        case 1:
            return skill.CostRatio * static_cast<float>(casterHP);
        case 2:
            return skill.CostRatio * static_cast<float>(casterSP);
        default:
            return 0.f;
    }
}

GLOBAL_PROPERTIES_SKILL GlobalData::getSkillPropertiesEffect(
    const GLOBAL_SKILL_DETAIL_INFO& skill, const GLOBAL_NPC_INFO& attacker, const GLOBAL_NPC_INFO& defender, int level,
    std::uint32_t casterHP, std::uint32_t casterSP, std::uint32_t attack, std::uint32_t defence, bool critical) const {
    const std::int32_t power = skill.attribute.POWER;
    // Depends on the direction: the attacker's series against the defender's.
    const float factor = getSeriesConficientInfo(attacker.Series).against(defender.Series);
    // The level goes into this log line only; it has no part in the result. The line is written
    // even when the check below ends the calculation.
    engine::log("LV:%d, Powercoef:%d, Attack:%u, Defense:%u, Conficient:%f", level, power, attack, defence,
                static_cast<double>(factor));

    GLOBAL_PROPERTIES_SKILL effect;
    // An ID of 0 marks a missing row. The effect then stays as created, and no cost is worked out
    // either.
    if (attacker.npctype == 0 || defender.npctype == 0 || skill.SkillID == 0) return effect;

    switch (skill.type) {
        case 1:
        case 4: {
            // The difference and the product are 32-bit signed, as the server has them.
            const std::int32_t difference = rulemath::fromField(attack - defence);
            // Multiplied as unsigned numbers because that wraps in a defined way, while signed
            // overflow is undefined. fromField then reads the result as signed.
            const std::int32_t product =
                rulemath::fromField(static_cast<std::uint32_t>(power) * static_cast<std::uint32_t>(difference));
            // Traced for attack 200, defence 150 and power 12: the difference is 50, the product
            // 600 and byPower 60.
            const std::int64_t byPower = rulemath::ceilOf(static_cast<double>(product) / 10.0);
            // A floor of 15 percent of the attack, for a defence that nearly matches or exceeds
            // it. With attack 100 and defence 180 byPower is negative, and the 15 from here is
            // dealt.
            const std::int64_t byAttack = rulemath::ceilOf(static_cast<double>(attack) * 15.0 / 100.0);
            const std::int64_t dealt = std::max(byPower, byAttack);
            std::int64_t damage = rulemath::ceilOf(static_cast<float>(dealt) * factor);
            // A critical hit comes after the series factor and its rounding. The 60 from above
            // with a factor of 1.5 is 90, and critical it is 135.
            if (critical) damage = rulemath::toInt64(static_cast<double>(damage) * 1.5);
            // The change is seen from the defender, so damage is negative and healing below is
            // positive.
            effect.hpChange = rulemath::clampI32(-damage);
            break;
        }
        case 2:
        case 5:
            // Healing uses neither the defence nor the series factor nor the critical flag: attack
            // 200 with power 30 restores 100.
            effect.hpChange =
                rulemath::clampI32(rulemath::ceilOf(static_cast<float>(attack) * static_cast<float>(power) / 60.f));
            break;
        case 3:
        case 6:
            // The same product as for healing but with ten times the divisor: attack 200 with
            // power 30 restores 10 SP.
            effect.spChange =
                rulemath::clampI32(rulemath::ceilOf(static_cast<float>(attack) * static_cast<float>(power) / 600.f));
            break;
        default:
            break;
    }

    // The cost is worked out for every skill type, also for those without an effect above.
    const std::uint32_t cost = rulemath::clampU32(rulemath::toInt64(getSkillCost(casterHP, casterSP, skill)));
    // Costtype decides which pool pays, even for a fixed amount. Any other type charges nothing.
    if (skill.Costtype == 1) effect.hpCost = cost;
    if (skill.Costtype == 2) effect.spCost = cost;
    return effect;
}

GLOBAL_PROPERTIES_SKILL GlobalData::getSkillPropertiesEffect(std::uint32_t skillId, std::uint32_t attackerType,
                                                             std::uint32_t defenderType, int level,
                                                             std::uint32_t casterHP, std::uint32_t casterSP,
                                                             std::uint32_t attack, std::uint32_t defence,
                                                             bool critical) const {
    // Loads the three rows and leaves missing ones to the other overload, which answers them with
    // an empty effect.
    return getSkillPropertiesEffect(getSkillDetailInfo(skillId), getNPCInfo(attackerType), getNPCInfo(defenderType),
                                    level, casterHP, casterSP, attack, defence, critical);
}

// Does not look at the skill's type: the caller must pass passive skills only, as computeNPCDetail
// does. Ratios apply to the stats the pet record holds at the time of the call.
GLOBAL_PROPERTIES_PLUS GlobalData::getSkillPropertiesPlus(const GLOBAL_SKILL_DETAIL_INFO& skill,
                                                          const GLOBAL_NPC_DETAIL_INFO& pet) {
    GLOBAL_PROPERTIES_PLUS plus;
    if (skill.SkillID == 0) return plus;
    const GLOBAL_ATTRIBUTE_INFO& a = skill.attribute;
    // The maximum columns are used here, while getBuffDetailInfo reads the HP and SP columns of
    // the same record.
    plus.hp = passiveBonus(a.HP_MAX, pet.hpMax);
    plus.sp = passiveBonus(a.SP_MAX, pet.spMax);
    plus.attack = passiveBonus(a.att, pet.attack);
    plus.defence = passiveBonus(a.def, pet.defence);
    plus.speed = passiveBonus(a.spd, pet.speed);
    return plus;
}

GLOBAL_PROPERTIES_PLUS GlobalData::getPropertiesPlusFormTech() const {
    GLOBAL_PROPERTIES_PLUS plus;
    // Techs on the same stat add up. Empty places in the list and techs without a row are skipped.
    for (std::uint32_t value : m_techList) {
        if (value == 0) continue;
        const GLOBAL_TECH_INFO tech = getTechInfo(value);
        if (tech.TechID == 0) continue;
        // Tech numbers its stats from 1: HP, SP, attack, defence, speed.
        switch (tech.Abilitytype) {
            case 1:
                plus.hp += tech.Value;
                break;
            case 2:
                plus.sp += tech.Value;
                break;
            case 3:
                plus.attack += tech.Value;
                break;
            case 4:
                plus.defence += tech.Value;
                break;
            case 5:
                plus.speed += tech.Value;
                break;
            default:
                break;
        }
    }
    return plus;
}

// ------------------------------------------------------------------- buffs

GLOBAL_BUFF_DETAIL_INFO GlobalData::getBuffDetailInfo(std::uint32_t buffId, std::uint32_t hp, std::uint32_t sp,
                                                      std::uint32_t attack, std::uint32_t defence,
                                                      std::uint32_t speed) const {
    GLOBAL_BUFF_DETAIL_INFO detail;
    static_cast<GLOBAL_BUFF_INFO&>(detail) = getBuffInfo(buffId);
    // Returns a fresh record for an unknown buff, so callers can test ID for 0.
    if (detail.ID == 0) return GLOBAL_BUFF_DETAIL_INFO();
    detail.attribute = getAttributeInfo(detail.AttributeID);
    const GLOBAL_ATTRIBUTE_INFO& a = detail.attribute;
    GLOBAL_PROPERTIES_BUFF& p = detail.properties;
    p.damage = a.DMG;
    p.damageFactor = a.DMGFactor;
    // The stats passed in are the base for ratio columns; columns with a plain amount ignore them.
    p.hp = attributeChange(a.HP, hp);
    p.sp = attributeChange(a.SP, sp);
    p.attack = attributeChange(a.att, attack);
    p.defence = attributeChange(a.def, defence);
    p.speed = attributeChange(a.spd, speed);
    return detail;
}

// --------------------------------------------------------------- buildings

GLOBAL_BUILDING_DETAIL_INFO GlobalData::getBuildingDetailInfo(std::uint32_t buildingValue) const {
    GLOBAL_BUILDING_DETAIL_INFO detail;
    static_cast<GLOBAL_BUILDINGTYPE_INFO&>(detail) = getBuildingInfo(buildingValue);
    // Type and level are filled in only if the row found is the one asked for; otherwise they keep
    // their initial values.
    if (detail.ID != 0 && detail.ID == buildingValue) {
        detail.buildingType = buildingValue / 1000000;
        // 4001012 splits into type 4 and level 12. Only three digits are left for the level.
        detail.level = buildingValue % 1000;
    }
    return detail;
}

GLOBAL_BUILDING_DETAIL_INFO GlobalData::getBuildingDetailInfo(GLOBAL_BUILDING_TYPE type, std::uint16_t level) const {
    // Builds the value that the other overload takes apart: type 4 at level 12 gives 4001012. A
    // level of 1000 or more would run into the digits above.
    return getBuildingDetailInfo(static_cast<std::uint32_t>(type) * 1000000u + 1000u + level);
}
