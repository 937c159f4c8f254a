#pragma once

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StoreFixture.h"

// Records and a player on the shipped tables, for the game rules.
namespace rulesfixture {

inline SItemInfoToClient item(std::uint32_t type, std::uint16_t position, std::uint8_t level = 0) {
    SItemInfoToClient r{};
    r.itemType = type;
    r.position = position;
    r.strengthenLevel = level;
    return r;
}

// Aptitudes HP, SP, attack, defence, speed, perception.
using Aptitudes = std::array<std::uint16_t, 6>;

inline SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t npcType, std::uint32_t level, Aptitudes aptitude,
                                 std::uint8_t formation = 0, std::array<std::uint32_t, 4> skills = {}) {
    SNPCStateInfoToClient r{};
    r.key = key;
    r.npcType = npcType;
    r.level = level;
    r.formationPos = formation;
    for (int i = 0; i < 6; ++i) r.aptitude[i] = aptitude[i];
    for (int i = 0; i < 5; ++i) r.aptitudeLimit[i] = static_cast<std::uint16_t>(1000 + i);
    for (int i = 0; i < 4; ++i) r.skill[i] = skills[i];
    return r;
}

inline SMissionInfo mission(std::uint8_t key, std::uint32_t id, std::uint8_t state, std::uint8_t kind = 1) {
    SMissionInfo r{};
    r.key = key;
    r.missionId = id;
    r.state = state;
    r.kind = kind;
    return r;
}

// Shipped npc, item and skill ids the fixtures use.
constexpr std::uint32_t kHeroSword = 2004001;     // "Series" 10, bones 120/100/110/90/100, perception 80
constexpr std::uint32_t kAzureDragon = 3010003;   // "Series" 1, bones 121/80/102/84/78, perception 60
constexpr std::uint32_t kLittleDragon = 3010001;  // "Series" 1, bones 91/65/78/66/57, perception 45
constexpr std::uint32_t kJadeRabbit = 3020001;    // "Series" 2
constexpr std::uint32_t kSilverSword =
    10021004;  // weapon, "Att" 100, bonuses 3/6/9/12: def .15, spd .2, hp .25, att .3
constexpr std::uint32_t kSilverCharm = 10420004;    // talisman, "HP" 50, bonuses 3/6/9/12: sp, def, spd, hp
constexpr std::uint32_t kSilverPendant = 10120004;  // accessory, "SP" 50, bonuses: sp .15, def .2, ...
constexpr std::uint32_t kSilverHelmet = 10221004;   // helmet, "Def" 100, bonuses: def .15, spd .2, ...
constexpr std::uint32_t kSilverArmour = 10320004;   // armour, "Spd" 50
constexpr std::uint32_t kBronzeSword = 10010004;    // weapon, "Att" 35
constexpr std::uint32_t kWoodFate = 13020001;       // fate stone, "Att" 30
constexpr std::uint32_t kEarthFate = 13050001;      // fate stone, "HP" 60
constexpr std::uint32_t kThunderFate = 13070001;    // fate stone, "Att" 60
constexpr std::uint32_t kPotion = 11400106;         // "Subtype" 7

}  // namespace rulesfixture

class RulesFixture : public StoreFixture {
protected:
    // The shipped tables with some lines of some files replaced: each entry
    // is a file, the start of the line to replace (up to its key) and the new
    // line, or no line to drop it. Builds a new store on them.
    struct LineChange {
        std::string file;
        std::string startsWith;
        std::string line;
    };
    void useShippedTablesWith(const std::vector<LineChange>& changes) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const LineChange& change : changes) {
            auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == change.file; });
            if (it == files.end()) {
                std::ifstream in(shippedResources() + "/" + change.file, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files.emplace_back(change.file, bytes.str());
                it = files.end() - 1;
            }
            std::string& text = it->second;
            const std::size_t at = text.find("\n" + change.startsWith);
            ASSERT_NE(at, std::string::npos) << change.file << ": " << change.startsWith;
            const std::size_t end = text.find("\r\n", at + 1);
            if (change.line.empty()) {
                text.erase(at + 1, end + 2 - (at + 1));
            } else {
                text.replace(at + 1, end - at - 1, change.line);
            }
        }
        const std::string root = makeResources(files);
        GlobalData::releaseData();
        engine::FileUtils::getInstance()->setSearchPaths({root, shippedResources()});
        m_data = GlobalData::sharedData();
    }

    // The player of most cases, as the login data leaves the store:
    // - the main character (key 0, level 20) wearing a silver sword at +3
    //   (position 0) and a silver charm (4), with an earth and a wood fate
    //   stone set (216, 217) and a thunder stone in the fate-stone bag (196);
    // - pet 1, an azure dragon at level 15 in formation place 1, wearing a
    //   pendant at +5 (6), a helmet at +6 (7) and armour (8);
    // - pet 2, a little dragon at level 1 in formation place 2, wearing nothing;
    // - pet 3, a jade rabbit outside the formation;
    // - techs: HP level 3 (+30) and attack level 2 (+20); spirit 110023;
    // - three items in the bag, a pet room at level 5, a warehouse at level 5.
    void addPlayer() {
        using namespace rulesfixture;
        SAvatarInfoToClient avatar{};
        setRecordText(avatar.name, "云中客");
        avatar.roleKind = 1;
        avatar.mainLineProgress = 10004;
        avatar.bagCellsBought = 3;
        avatar.petSlotsBought = 2;
        avatar.arenaChallengesLeft = 15;
        avatar.levelGiftsTaken = 1;
        avatar.dragonLandMap = 40003;
        m_data->setAvatarInfo(avatar);
        SPlayerAccountInfoToClient account{};
        account.giftGold = 100;
        account.boughtGold = 250;
        account.vipLevel = 3;
        m_data->setAccountInfo(account);
        SBuildingInfoToClient buildings{};
        buildings.mainCity = 1001012;
        buildings.trainingHouse = 2001005;
        buildings.petRoom = 3001005;
        buildings.warehouse = 4001005;
        buildings.techRoom = 5001003;
        buildings.refiningHouse = 6001001;
        buildings.spirit = 110023;
        m_data->setBuildingInfo(buildings);

        for (const SItemInfoToClient& i :
             {item(kSilverSword, 0, 3), item(kSilverCharm, 4), item(kSilverPendant, 6, 5), item(kSilverHelmet, 7, 6),
              item(kSilverArmour, 8), item(kWoodFate, 216), item(kEarthFate, 217), item(kThunderFate, 196),
              item(kBronzeSword, 100), item(kPotion, 101), item(kPotion, 150)}) {
            m_data->addItemInfo(i);
        }
        m_data->addNPCStateInfo(pet(0, kHeroSword, 20, {40, 30, 35, 25, 20, 10}, 3, {1001, 1002, 1003, 1004}));
        m_data->addNPCStateInfo(pet(1, kAzureDragon, 15, {60, 20, 45, 30, 25, 8}, 1, {2011, 2012, 2013, 2014}));
        m_data->addNPCStateInfo(pet(2, kLittleDragon, 1, {0, 0, 0, 0, 0, 0}, 2));
        m_data->addNPCStateInfo(pet(3, kJadeRabbit, 5, {10, 10, 10, 10, 10, 10}));
        const std::uint32_t techs[] = {1001003, 0, 1003002};
        m_data->setTechList(techs, 3);
        m_data->updateAllNPCDetailCacheInfo();
    }

    // The five stats of a detail: HP, SP, attack, defence, speed.
    static std::array<int, 5> stats(const GLOBAL_NPC_DETAIL_INFO& d) {
        return {d.hpMax, d.spMax, d.attack, d.defence, d.speed};
    }
    static std::array<int, 5> plus(const GLOBAL_PROPERTIES_PLUS& p) {
        return {static_cast<int>(p.hp), static_cast<int>(p.sp), static_cast<int>(p.attack), static_cast<int>(p.defence),
                static_cast<int>(p.speed)};
    }
};
