// Pet, skill and combat-effect records.
#include <cstring>

#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"

using namespace configcell;

namespace {

// "kind$value", read only when the cell has exactly two pieces.
GLOBAL_ATTRIBUTE_CHANGE attributeChange(const char* cell) {
    GLOBAL_ATTRIBUTE_CHANGE change;
    const std::vector<std::string> parts = pieces(cell);
    // With one piece, or with three, the change goes back untouched, and even the kind is not
    // taken from the cell.
    if (parts.size() != 2) return change;
    change.kind = engine::parseInt32(parts[0]);
    // The kind decides how the second piece is read, and only one of the two value fields is set.
    // "1$0.5" gives ratio 0.5, while "2$30" gives amount 30, so a reader has to check kind before
    // using either.
    if (change.kind == 1) {
        change.ratio = static_cast<float>(engine::parseDouble(parts[1]));
    } else {
        change.amount = engine::parseInt32(parts[1]);
    }
    return change;
}

}  // namespace

GLOBAL_NPC_INFO GlobalData::getNPCInfo(std::uint32_t npcType) const {
    GLOBAL_NPC_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_NPC, npcType);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.npctype = row->getUInt("npctype");
    copyText(info.name, row->text("name"));
    info.Series = row->getUInt("Series");
    info.naturetype = row->getUInt("naturetype");
    // Qual and Lv are cut to 16 bits, so a cell above 65535 would lose its upper part: 65536
    // becomes 0.
    info.Qual = static_cast<std::uint16_t>(row->getUInt("Qual"));
    info.Lv = static_cast<std::uint16_t>(row->getUInt("Lv"));
    info.HP_Bone = row->getUInt("HP_Bone");
    info.SP_Bone = row->getUInt("SP_Bone");
    info.Att_Bone = row->getUInt("Att_Bone");
    info.Def_Bone = row->getUInt("Def_Bone");
    info.Spd_Bone = row->getUInt("Spd_Bone");
    info.Perc_Bone = row->getUInt("Perc_Bone");
    info.Perc_Qual_Max = row->getUInt("Perc_Qual_Max");
    info.Skill1 = row->getUInt("Skill1");
    info.Skill2 = row->getUInt("Skill2");
    info.Skill3 = row->getUInt("Skill3");
    info.Skill4 = row->getUInt("Skill4");
    info.Base_Catch_Rate = row->getUInt("Base_Catch_Rate");
    // The folder is added here, so the table holds names relative to it and callers should not add
    // it again.
    formatPath(info.Icon_for, "NPCIcon/%s", row->text("Icon_for"));
    formatPath(info.Model_for, "NPCModel/%s", row->text("Model_for"));
    copyText(info.Words, row->text("Words"));
    copyText(info.Overview, row->text("Overview"));
    // The hero carries the player character's name (a 37-byte field that may lack its end).
    if (info.Series == NPC_SERIES_HERO) {
        // This has to follow the copying of the name column, since it replaces that text. The
        // avatar is kept in a local so that its name bytes stay valid while they are copied.
        const SAvatarInfoToClient avatar = getAvatarInfo();
        // strnlen stops at the size of the field, so a name that fills every byte is taken whole
        // without reading on into what follows it.
        copyText(info.name, std::string(avatar.name, ::strnlen(avatar.name, sizeof avatar.name)));
    }
    float c[4];
    corners(row->text("ActPosition"), c);
    // The corners are halved into points and turned into origin and size, with no flip of the y
    // axis. The corners 20,40,120,240 become x 10, y 20, width 50 and height 100.
    info.ActPosition = engine::Rect(c[0] / 2, c[1] / 2, (c[2] - c[0]) / 2, (c[3] - c[1]) / 2);
    return info;
}

GLOBAL_SKILL_INFO GlobalData::getSkillInfo(std::uint32_t skillId) const {
    GLOBAL_SKILL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_SKILL, skillId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.SkillID = row->getUInt("SkillID");
    copyText(info.Name, row->text("Name"));
    info.type = row->getInt("type");
    info.Series_Req = row->getInt("Series_Req");
    info.Qual = row->getUInt("Qual");
    info.Priority = row->getUInt("Priority");
    info.Target = row->getInt("Target");
    info.Target_Select = row->getInt("Target_Select");
    info.Costtype = row->getInt("Costtype");
    const char* cost = row->text("Cost");
    // A leading minus marks a percentage, not a negative number. "-25" sets CostKind 1 and
    // CostRatio 25 / 100 = 0.25, while "30" sets CostKind 2 and CostValue 30. An empty cell has
    // its terminator in first place and so takes the whole-number branch.
    if (cost[0] == '-') {
        info.CostKind = 1;
        // The sign is stepped over before parsing, which keeps the ratio positive.
        info.CostRatio = static_cast<float>(engine::parseDouble(cost + 1)) / 100.f;
    } else {
        info.CostKind = 2;
        info.CostValue = engine::parseInt32(cost);
    }
    info.DMG_Segm_Display = row->getUInt("DMG_Segm_Display");
    info.Attribute_ID = row->getUInt("Attribute_ID");
    // Each number packs two values, the last two decimal digits being the second: 1203 splits into
    // 12 and 3. The second part can therefore not exceed 99.
    for (std::uint32_t v : uintList(row->text("Buff&Target"))) info.BuffTarget.push_back({v / 100, v % 100});
    copyText(info.Overview, row->text("Overview"));
    formatPath(info.Icon_for, "SkillIcon/%s", row->text("Icon_for"));
    effectPath(info.Casting_EFFE, row->text("Casting_EFFE"));
    effectPath(info.Flight_EFFE, row->text("Flight_EFFE"));
    effectPath(info.Hit_EFFE, row->text("Hit_EFFE"));
    copyText(info.Other, row->text("Other"));
    info.IsDash = row->getFlag("IsDash");
    formatPath(info.Casting_Sound, "Sound/BattleSound/%s", row->text("Casting_Sound"));
    return info;
}

GLOBAL_BUFF_INFO GlobalData::getBuffInfo(std::uint32_t buffId) const {
    GLOBAL_BUFF_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_BUFF, buffId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ID = row->getUInt("ID");
    copyText(info.Name, row->text("Name"));
    info.Marker = row->getUInt("Marker");
    info.Round = row->getInt("Round");
    info.AttributeID = row->getUInt("AttributeID");
    info.StateID = row->getUInt("StateID");
    formatPath(info.Sound, "Sound/BattleSound/%s", row->text("Sound"));
    formatPath(info.Icon_for, "BuffIcon/%s", row->text("Icon_for"));
    copyText(info.Overview, row->text("Overview"));
    info.LastEFFE_Pos = row->getUInt("LastEFFE_Pos");
    effectPath(info.EFFE, row->text("EFFE"));
    effectPath(info.Last_EFFE, row->text("Last_EFFE"));
    return info;
}

GLOBAL_ATTRIBUTE_INFO GlobalData::getAttributeInfo(std::uint32_t attributeId) const {
    GLOBAL_ATTRIBUTE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_ATTRIBUTE, attributeId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ID = row->getUInt("ID");
    info.POWER = row->getInt("POWER");
    // This cell has no kind in front: both pieces are values, a whole number and then a factor.
    // "120$1.5" gives DMG 120 and DMGFactor 1.5, and any other number of pieces leaves both fields
    // alone.
    const std::vector<std::string> dmg = pieces(row->text("DMG"));
    if (dmg.size() == 2) {
        info.DMG = engine::parseInt32(dmg[0]);
        info.DMGFactor = static_cast<float>(engine::parseDouble(dmg[1]));
    }
    // These seven columns share the kind and value form. Each is decoded on its own, so a
    // malformed cell leaves just its own change unfilled.
    info.HP = attributeChange(row->text("HP"));
    info.HP_MAX = attributeChange(row->text("HP_MAX"));
    info.SP = attributeChange(row->text("SP"));
    info.SP_MAX = attributeChange(row->text("SP_MAX"));
    info.att = attributeChange(row->text("att"));
    info.def = attributeChange(row->text("def"));
    info.spd = attributeChange(row->text("spd"));
    copyText(info.other, row->text("other"));
    return info;
}

GLOBAL_SERIES_CONFICIENT_INFO GlobalData::getSeriesConficientInfo(std::uint32_t series) const {
    GLOBAL_SERIES_CONFICIENT_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_SERIESCONFICIENT, series);
    if (!row) return info;
    // The columns are named from 1 but the array counts from 0, so column "7" lands in
    // Conficient[6]. The size of this list, the loop bound and the array in the record have to
    // change together.
    static const char* const kColumns[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    info.No = row->getUInt("No.");
    info.series = row->getUInt("series");
    for (int i = 0; i < 10; ++i) info.Conficient[i] = row->getFloat(kColumns[i]);
    return info;
}

GLOBAL_LEVELUP_INFO GlobalData::getLevelUpInfo(std::uint16_t level) const {
    GLOBAL_LEVELUP_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_LVUPEXP, level);
    if (!row) return info;
    info.No = row->getUInt("No.");
    // The lookup uses the level passed in, but the record reports the Lv column of the row that
    // was found.
    info.Lv = static_cast<std::uint16_t>(row->getUInt("Lv"));
    info.Exp_Cost = row->getUInt("Exp_Cost");
    return info;
}
