#pragma once

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Scenes/Battles/BattleScene.h"
#include "Scenes/Battles/Character.h"
#include "Shell/ServerPushDispatcher.h"
#include "engine/core/Director.h"
#include "engine/ui/AnimationPacker.h"
#include "scenes/ScenesFixture.h"

// Skills, attributes and buffs the battle tests use, added to the shipped
// tables. Amounts with the fixture's units: the left unit (attack 100,
// series 1) hits the right one (defence 40, series 2) for
// ceil(10 x 60 / 10) x 1.5 = 90, 135 when critical; the right one (attack
// 80) hits the left one (defence 50, series 1) for ceil(30 x 0.75) = 23.
namespace battletables {

// Skills: casting, flight and hit effects ("0" none; "missing" files and
// particle ".plist" files give no effect).
constexpr std::uint32_t kFull = 9101;                        // casting, flight, hit; costs 10 SP
constexpr std::uint32_t kHitOnly = 9102;                     // hit
constexpr std::uint32_t kCastOnly = 9103;                    // casting
constexpr std::uint32_t kNoEffect = 9104;                    // none
constexpr std::uint32_t kUnbuildable = 9105;                 // casting and hit missing, a particle flight
constexpr std::uint32_t kFlightOnly = 9106;                  // flight
constexpr std::uint32_t kDash = 9107;                        // casting, hit, dash
constexpr std::uint32_t kHPCost = 9108;                      // casting; costs 25 HP
constexpr std::uint32_t kSPGain = 9109;                      // type 3: ceil(100 x 60 / 600) = 10 SP, casting
constexpr std::uint32_t kHeal = 9110;                        // type 2: ceil(100 x 30 / 60) = 50 HP, hit
constexpr std::uint32_t kPlain = BattleScene::kPlainAttack;  // casting, hit

// Buffs: kind x 100000 + shown x 10000 + tick x 100 + n.
constexpr std::uint32_t kHeld1005 = 100011;         // lasting (shield.xml), Marker 1005, attack +10
constexpr std::uint32_t kHeld2003 = 100012;         // lasting (heal.xml), Marker 2003, defence +20
constexpr std::uint32_t kHeld3003 = 100013;         // lasting (shield.xml), Marker 3003
constexpr std::uint32_t kMarker2 = 100014;          // lasting (light.xml), Marker 2
constexpr std::uint32_t kMarker1001 = 100015;       // lasting (thunder.xml), Marker 1001
constexpr std::uint32_t kOnceBuff = 110011;         // once (fire.xml), position 1, attack ratio 0.5
constexpr std::uint32_t kOnceDebuff = 210011;       // once (ice.xml), position 2
constexpr std::uint32_t kHeldDebuff = 200011;       // lasting (poison.xml), position 1
constexpr std::uint32_t kHPTick = 110411;           // ticks +40 HP
constexpr std::uint32_t kHPLoss = 210411;           // ticks -30 HP
constexpr std::uint32_t kSPTick = 110511;           // ticks -15 SP
constexpr std::uint32_t kUnbuildableHeld = 100016;  // lasting, its effect missing

inline const char* skillRows() {
    // No. SkillID Name type Series_Req Qual Priority Target Target_Select Costtype Cost DMG_Segm_Display
    // Attribute_ID Buff&Target Overview Icon_for Casting_EFFE Flight_EFFE Hit_EFFE IsDash Other Casting_Sound
    return "1101\t9101\t全套\t1\t0\t1\t1\t4\t3\t2\t10\t1\t9101\t0\t测试\tskill_1001.png\tthunder.xml\twind.xml\tice."
           "xml\t0\t无\tskill_1001.mp3\r\n"
           "1102\t9102\t只击\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\t0\t0\tice.xml\t0\t无\t0\r\n"
           "1103\t9103\t只施\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\tthunder.xml\t0\t0\t0\t无\t0\r\n"
           "1104\t9104\t无效\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\t0\t0\t0\t0\t无\t0\r\n"
           "1105\t9105\t缺失\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\tmissing_cast.xml\tice_fly."
           "plist\tmissing_hit.xml\t0\t无\t0\r\n"
           "1106\t9106\t只飞\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\t0\twind.xml\t0\t0\t无\t0\r\n"
           "1107\t9107\t冲刺\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\tthunder.xml\t0\tice."
           "xml\t1\t无\t0\r\n"
           "1108\t9108\t舍身\t1\t0\t1\t1\t4\t3\t1\t25\t1\t9101\t0\t测试\tskill_1001.png\tthunder."
           "xml\t0\t0\t0\t无\t0\r\n"
           "1109\t9109\t回灵\t3\t0\t1\t1\t1\t1\t0\t0\t1\t9109\t0\t测试\tskill_1001.png\theal.xml\t0\t0\t0\t无\t0\r\n"
           "1110\t9110\t回春\t2\t0\t1\t1\t1\t1\t0\t0\t1\t9110\t0\t测试\tskill_1001.png\t0\t0\theal.xml\t0\t无\t0\r\n"
           "1111\t1001001\t普通攻击\t1\t0\t1\t1\t4\t3\t0\t0\t1\t9101\t0\t测试\tskill_1001.png\tthunder.xml\t0\tice."
           "xml\t0\t无\t0\r\n";
}

inline const char* attributeRows() {
    // No. ID POWER DMG HP HP_MAX SP SP_MAX att def spd other
    return "1101\t9101\t10\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t无\r\n"
           "1109\t9109\t60\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t无\r\n"
           "1110\t9110\t30\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t无\r\n"
           "1201\t9201\t0\t0$0\t0$0\t0$0\t0$0\t0$0\t2$10\t0$0\t0$0\t无\r\n"
           "1202\t9202\t0\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t2$20\t0$0\t无\r\n"
           "1203\t9203\t0\t0$0\t0$0\t0$0\t0$0\t0$0\t1$0.5\t0$0\t0$0\t无\r\n"
           "1204\t9204\t0\t0$0\t2$40\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t无\r\n"
           "1205\t9205\t0\t0$0\t2$-30\t0$0\t0$0\t0$0\t0$0\t0$0\t0$0\t无\r\n"
           "1206\t9206\t0\t0$0\t0$0\t0$0\t2$-15\t0$0\t0$0\t0$0\t0$0\t无\r\n";
}

inline const char* buffRows() {
    // No. ID Name Marker Round AttributeID StateID EFFE Last_EFFE Sound Icon_for Overview LastEFFE_Pos
    return "1101\t100011\t甲\t1005\t3\t9201\t0\t0\tshield.xml\tbuff_11.mp3\tbuff_11.png\t测试\t1\r\n"
           "1102\t100012\t乙\t2003\t3\t9202\t0\t0\theal.xml\tbuff_12.mp3\tbuff_12.png\t测试\t2\r\n"
           "1103\t100013\t丙\t3003\t3\t0\t0\t0\tshield.xml\tbuff_13.mp3\tbuff_13.png\t测试\t1\r\n"
           "1104\t100014\t丁\t2\t3\t0\t0\t0\tlight.xml\tbuff_14.mp3\tbuff_14.png\t测试\t1\r\n"
           "1105\t100015\t戊\t1001\t3\t0\t0\t0\tthunder.xml\tbuff_15.mp3\tbuff_15.png\t测试\t1\r\n"
           "1106\t100016\t己\t9\t3\t0\t0\t0\tmissing_last.xml\tbuff_16.mp3\tbuff_16.png\t测试\t1\r\n"
           "1107\t110011\t庚\t7\t3\t9203\t0\tfire.xml\t0\tbuff_17.mp3\tbuff_17.png\t测试\t1\r\n"
           "1108\t210011\t辛\t8\t3\t0\t0\tice.xml\t0\tbuff_18.mp3\tbuff_18.png\t测试\t2\r\n"
           "1109\t200011\t壬\t9\t3\t0\t0\t0\tpoison.xml\tbuff_11.mp3\tbuff_11.png\t测试\t1\r\n"
           "1110\t110411\t癸\t9\t3\t9204\t0\theal.xml\t0\tbuff_12.mp3\tbuff_12.png\t测试\t1\r\n"
           "1111\t210411\t子\t9\t3\t9205\t0\tfire.xml\t0\tbuff_13.mp3\tbuff_13.png\t测试\t1\r\n"
           "1112\t110511\t丑\t9\t3\t9206\t0\tice.xml\t0\tbuff_14.mp3\tbuff_14.png\t测试\t1\r\n";
}

}  // namespace battletables

// The battle screen on the fake clock, over the shipped tables with the
// rows above, and a two-unit record: a still pet on the left (3010001,
// series 1, level 5, HP 500, SP 100, attack 100, defence 50) and an animated
// monster on the right (5000002, series 2, level 4, HP 400, SP 80, attack
// 80, defence 40).
class BattleTest : public ScenesTest {
protected:
    static constexpr std::uint32_t kPet = 3010001;
    static constexpr std::uint32_t kMonster = 5000002;
    static constexpr std::uint8_t kLeft = 10;
    static constexpr std::uint8_t kRight = 20;

    void SetUp() override {
        ScenesTest::SetUp();
        writeTables();
        GlobalData::releaseData();
        GlobalData* data = GlobalData::sharedData();
        SPlayerBattleInfoToClient setup{};
        setup.side0.ownerId = 10001;
        setRecordText(setup.side0.ownerName, "云中客");
        setup.side0.units[0] = unit(kPet, 5, 500, 100, 100, 50);
        setup.side1.ownerId = 1;
        setRecordText(setup.side1.ownerName, "守关");
        setup.side1.units[0] = unit(kMonster, 4, 400, 80, 80, 40);
        data->setBattleInfo(setup);
        setResult(1);
        // The double speed opens at main-city level 10.
        setMainCityLevel(10);
    }
    void TearDown() override {
        ScenesTest::TearDown();
        engine::Director::getInstance()->setTimeScale(1.f);
        // The next test reads the shipped tables again.
        GlobalData::releaseData();
    }

    static SBattleUnitInfo unit(std::uint32_t npcType, std::uint32_t level, std::uint32_t hp, std::uint32_t sp,
                                std::uint32_t attack, std::uint32_t defence) {
        SBattleUnitInfo u{};
        u.npcType = npcType;
        u.level = level;
        u.hp[0] = u.hp[1] = hp;
        u.sp[0] = u.sp[1] = sp;
        u.attack = attack;
        u.defence = defence;
        return u;
    }
    static SCOMMAND command(std::uint8_t type, std::uint32_t id = 0, std::uint8_t actor = 0, std::uint8_t target = 0,
                            std::uint8_t critical = 0) {
        return SCOMMAND{type, id, actor, target, critical};
    }
    static SCOMMAND skill(std::uint32_t id, std::uint8_t actor, std::uint8_t target, std::uint8_t critical = 0) {
        return command(BATTLE_COMMAND_SKILL, id, actor, target, critical);
    }
    static SCOMMAND round() { return command(BATTLE_COMMAND_NEW_ROUND); }

    static void setMainCityLevel(std::uint32_t level) {
        SBuildingInfoToClient b = GlobalData::sharedData()->getBuildingInfo();
        b.mainCity = 1001000 + level;
        GlobalData::sharedData()->setBuildingInfo(b);
    }
    static void setResult(std::uint8_t result) {
        MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
        header.result = result;
        GlobalData::sharedData()->setBattleResult(header);
    }
    static void setCommands(const std::vector<SCOMMAND>& commands) {
        GlobalData* data = GlobalData::sharedData();
        data->clearBattleCommand();
        for (const SCOMMAND& c : commands) data->addBattleCommand(c);
    }
    static void changeSetup(const std::function<void(SPlayerBattleInfoToClient&)>& change) {
        SPlayerBattleInfoToClient setup = GlobalData::sharedData()->getBattleInfo();
        change(setup);
        GlobalData::sharedData()->setBattleInfo(setup);
    }

    // The record as the server sends it, through the application's dispatcher:
    // the setup, the result header, the commands in batches, the end.
    static void sendRecord(const std::vector<SCOMMAND>& commands, std::size_t batch = 3) {
        ServerPushDispatcher dispatcher(nullptr);
        const SPlayerBattleInfoToClient setup = GlobalData::sharedData()->getBattleInfo();
        Bytes infoBytes = game(22, 3).bytes();
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&setup);
        infoBytes.insert(infoBytes.end(), raw, raw + sizeof setup);
        dispatcher.dispatch(infoBytes.data(), infoBytes.size());
        const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header =
            GlobalData::sharedData()->getBattleResult();
        dispatcher.dispatch(reinterpret_cast<const std::uint8_t*>(&header), sizeof header);
        for (std::size_t at = 0; at < commands.size(); at += batch) {
            const std::size_t n = std::min(batch, commands.size() - at);
            Bytes body = game(22, 5).u8(static_cast<std::uint8_t>(n)).bytes();
            const auto* c = reinterpret_cast<const std::uint8_t*>(&commands[at]);
            body.insert(body.end(), c, c + n * sizeof(SCOMMAND));
            dispatcher.dispatch(body.data(), body.size());
        }
        const Bytes end = game(22, 6).bytes();
        dispatcher.dispatch(end.data(), end.size());
    }
    static Body game(std::uint8_t category, std::uint8_t id) { return std::move(Body(category, id).zeros(8)); }

    BattleScene* runBattle() {
        runScreen("BattleScene");
        return battle();
    }
    BattleScene* battle() const { return screen<BattleScene>(); }
    Character* left(std::size_t slot = 0) const { return battle()->getLeftUnits().at(slot).get(); }
    Character* right(std::size_t slot = 0) const { return battle()->getRightUnits().at(slot).get(); }

    // Frames until the battle's next tick has run (it comes every 2.2 s of game time).
    void nextTick() {
        const unsigned int before = battle()->getTickCount();
        int frames = 0;
        while (battle()->getTickCount() == before && frames++ < 200) stepFrames(1);
        ASSERT_GT(battle()->getTickCount(), before) << "no tick within 200 frames";
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) nextTick();
    }

    static std::vector<std::uint32_t> ids(const std::vector<GLOBAL_BUFF_DETAIL_INFO>& buffs) {
        std::vector<std::uint32_t> out;
        for (const GLOBAL_BUFF_DETAIL_INFO& b : buffs) out.push_back(b.ID);
        return out;
    }
    // The effects (of any file) on a node now.
    static std::vector<AnimateEffect*> effectsOn(engine::Node* node) {
        std::vector<AnimateEffect*> out;
        for (std::size_t i = 0; i < node->getChildrenCount(); ++i)
            if (auto* e = dynamic_cast<AnimateEffect*>(node->getChildAt(i))) out.push_back(e);
        return out;
    }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : logLines()) n += l == line;
        return n;
    }

private:
    void writeTables() {
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        appendTo("skill.txt", folder, battletables::skillRows());
        appendTo("Attribute.txt", folder, battletables::attributeRows());
        appendTo("buff.txt", folder, battletables::buffRows());
    }
    static void appendTo(const std::string& table, const std::string& folder, const char* rows) {
        std::ifstream in(std::string(FC_RESOURCES_DIR) + "/Config/" + table, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(folder + "/" + table, std::ios::binary) << text << rows;
    }
};
