#pragma once

// Records of the pet, skill and combat-effect tables. Fields are named after
// the columns they are read from; each record is default-constructed to the
// values an absent row gives.

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

// The five stats, and perception (an aptitude only, no item raises it).
enum GLOBAL_NATURE_TYPE {
    NATURE_TYPE_ATTACK = 0,
    NATURE_TYPE_SP = 1,
    NATURE_TYPE_DEFENCE = 2,
    NATURE_TYPE_SPEED = 3,
    NATURE_TYPE_HP = 4,
    NATURE_TYPE_PERCEPTION = 5,
};

// Pet series; 10 is the player's hero.
enum GLOBAL_NPC_SERIES {
    NPC_SERIES_DRAGON = 1,
    NPC_SERIES_IMMORTAL = 2,
    NPC_SERIES_DEMON = 3,
    NPC_SERIES_FIEND = 4,
    NPC_SERIES_SPIRIT = 5,
    NPC_SERIES_BEAST = 6,
    NPC_SERIES_WING = 7,
    NPC_SERIES_SEA = 8,
    NPC_SERIES_MACHINE = 9,
    NPC_SERIES_HERO = 10,
};

// "Config/npc.txt", key "npctype".
struct GLOBAL_NPC_INFO {
    std::uint32_t No = 0;
    std::uint32_t npctype = 0;
    char name[256] = {};  // for a hero (series 10) the player character's name
    std::uint32_t Series = 0;
    std::uint32_t naturetype = NATURE_TYPE_HP;
    std::uint16_t Qual = 0;
    std::uint16_t Lv = 0;
    std::uint32_t HP_Bone = 0;
    std::uint32_t SP_Bone = 0;
    std::uint32_t Att_Bone = 0;
    std::uint32_t Def_Bone = 0;
    std::uint32_t Spd_Bone = 0;
    std::uint32_t Perc_Bone = 0;
    std::uint32_t Perc_Qual_Max = 0;
    std::uint32_t Skill1 = 0;
    std::uint32_t Skill2 = 0;
    std::uint32_t Skill3 = 0;
    std::uint32_t Skill4 = 0;
    std::uint32_t Base_Catch_Rate = 0;
    char Icon_for[256] = {};   // "NPCIcon/..."
    char Model_for[256] = {};  // "NPCModel/...": a ".png" image or an ".xml" animation
    char Words[2048] = {};
    char Overview[2048] = {};
    engine::Rect ActPosition;  // the figure's rectangle, halved from the table's corners
};

struct GLOBAL_BUFF_TARGET {
    std::uint32_t BuffID = 0;
    std::uint32_t Target = 0;
};

// "Config/skill.txt", key "SkillID".
struct GLOBAL_SKILL_INFO {
    std::uint32_t No = 0;
    std::uint32_t SkillID = 0;
    char Name[256] = {};
    std::int32_t type = 1;  // 1, 4 damage; 2, 5 HP gain; 3, 6 SP gain; 8 passive
    std::int32_t Series_Req = 0;
    std::uint32_t Qual = 0;
    std::uint32_t Priority = 0;
    std::int32_t Target = 4;
    std::int32_t Target_Select = 3;
    std::int32_t Costtype = 0;  // 1 HP, 2 SP
    // From "Cost": "-N" is a ratio of N percent (kind 1), any other cell a fixed amount (kind 2).
    std::int32_t CostKind = 0;
    float CostRatio = 0.f;
    std::int32_t CostValue = 0;
    std::uint32_t DMG_Segm_Display = 0;
    std::uint32_t Attribute_ID = 0;
    std::vector<GLOBAL_BUFF_TARGET> BuffTarget;  // "Buff&Target"
    char Overview[2048] = {};
    char Icon_for[256] = {};  // "SkillIcon/..."
    char Casting_EFFE[256] = {};
    char Flight_EFFE[256] = {};
    char Hit_EFFE[256] = {};
    bool IsDash = false;
    char Other[2048] = {};
    char Casting_Sound[256] = {};  // "Sound/BattleSound/..."
};

// "Config/buff.txt", key "ID".
struct GLOBAL_BUFF_INFO {
    std::uint32_t No = 0;
    std::uint32_t ID = 0;
    char Name[256] = {};
    std::uint32_t Marker = 0;
    std::int32_t Round = 0;
    std::uint32_t AttributeID = 0;
    std::uint32_t StateID = 0;
    char EFFE[256] = {};
    char Last_EFFE[256] = {};
    char Sound[256] = {};     // "Sound/BattleSound/..."
    char Icon_for[256] = {};  // "BuffIcon/..."
    char Overview[2048] = {};
    std::uint32_t LastEFFE_Pos = 0;
};

// A change of one value: kind 1 a ratio, any other kind a fixed amount.
struct GLOBAL_ATTRIBUTE_CHANGE {
    std::int32_t kind = 0;
    float ratio = 0.f;
    std::int32_t amount = 0;
};

// "Config/Attribute.txt", key "ID": a skill's or buff's power and changes.
struct GLOBAL_ATTRIBUTE_INFO {
    std::uint32_t No = 0;
    std::uint32_t ID = 0;
    std::int32_t POWER = 0;
    std::int32_t DMG = 0;       // "DMG" piece 1
    float DMGFactor = 0.f;      // "DMG" piece 2
    GLOBAL_ATTRIBUTE_CHANGE HP;
    GLOBAL_ATTRIBUTE_CHANGE HP_MAX;
    GLOBAL_ATTRIBUTE_CHANGE SP;
    GLOBAL_ATTRIBUTE_CHANGE SP_MAX;
    GLOBAL_ATTRIBUTE_CHANGE att;
    GLOBAL_ATTRIBUTE_CHANGE def;
    GLOBAL_ATTRIBUTE_CHANGE spd;
    char other[2048] = {};
};

// "Config/seriesconficient.txt", key "series".
struct GLOBAL_SERIES_CONFICIENT_INFO {
    std::uint32_t No = 0;
    std::uint32_t series = 0;  // the attacking series
    float Conficient[10] = {};  // against a defender of series 1 to 10 (columns "1" to "10")

    // The factor against a defender series; 0 outside 1 to 10.
    float against(std::uint32_t defenderSeries) const {
        return defenderSeries >= 1 && defenderSeries <= 10 ? Conficient[defenderSeries - 1] : 0.f;
    }
};

// "Config/lvupexp.txt", key "Lv".
struct GLOBAL_LEVELUP_INFO {
    std::uint32_t No = 0;
    std::uint16_t Lv = 0;
    std::uint32_t Exp_Cost = 0;
};
