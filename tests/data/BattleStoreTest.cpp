#include <gtest/gtest.h>

#include <map>

#include "RulesFixture.h"

using namespace rulesfixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// (22,3): the setup at 10, side 0's owner id at 10 + 4, its first unit's npc type at 10 + 49.
Bytes setupMessage(std::uint64_t owner, std::uint32_t firstUnit, std::size_t length = 771) {
    ByteWriter w(771);
    w.u8(0, 22).u8(1, 3).u64(14, owner).u32(59, firstUnit).u8(392, 1);
    Bytes bytes = w.bytes();
    bytes.resize(length, 0xee);
    return bytes;
}

// (22,4), the whole result header.
Bytes resultMessage(std::uint8_t result, std::uint32_t exp, std::size_t length = 31) {
    ByteWriter w(31);
    w.u8(0, 22).u8(1, 4).u8(10, result).u32(11, 3010001).u32(19, exp).u32(23, 500).u32(27, 7);
    Bytes bytes = w.bytes();
    bytes.resize(length, 0xee);
    return bytes;
}

// (22,5): a count at 10 and that many 8-byte commands from 11; `announced`
// may claim more than the message carries.
Bytes commandMessage(const std::vector<std::uint32_t>& ids, int announced = -1) {
    ByteWriter w(11 + 8 * ids.size());
    w.u8(0, 22).u8(1, 5).u8(10, static_cast<std::uint8_t>(announced < 0 ? ids.size() : announced));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t at = 11 + 8 * i;
        w.u8(at, BATTLE_COMMAND_SKILL).u32(at + 1, ids[i]).u8(at + 5, 1).u8(at + 6, 19).u8(at + 7, i % 2);
    }
    return w.bytes();
}

Bytes endMessage() { return ByteWriter(10).u8(0, 22).u8(1, 6).bytes(); }

class BattleStore : public RulesFixture {
protected:
    bool feed(const Bytes& bytes) {
        engine::RefPtr<engine::ByteBuffer> message = engine::ByteBuffer::create(bytes.data(), bytes.size());
        return m_data->readBattleRecordMessage(message.get());
    }
    std::vector<std::uint32_t> commandIds() const {
        std::vector<std::uint32_t> ids;
        for (const SCOMMAND& c : m_data->getBattleCommandList()) ids.push_back(c.id);
        return ids;
    }
};

}  // namespace

// One short battle, in the orders the server may send its record in.
TEST_F(BattleStore, RecordMessagesInTheOrdersTheServerUses) {
    const std::map<std::string, Bytes> messages = {
        {"setup", setupMessage(88, 3010003)},
        {"ownerless setup", setupMessage(0, 3020001)},
        {"result", resultMessage(1, 120)},
        {"commands 1 2", commandMessage({1, 2})},
        {"commands 3", commandMessage({3})},
        {"no commands", commandMessage({})},
        {"end", endMessage()},
    };
    struct Case {
        const char* what;
        std::vector<const char*> order;
        std::uint64_t owner;  // 0: no setup stored
        std::uint8_t result;
        std::vector<std::uint32_t> commands;
    };
    const Case cases[] = {
        {"setup, result, commands", {"setup", "result", "commands 1 2", "commands 3", "end"}, 88, 1, {1, 2, 3}},
        {"result before setup", {"result", "setup", "commands 1 2", "commands 3", "end"}, 88, 1, {1, 2, 3}},
        {"setup among the commands", {"result", "commands 1 2", "setup", "commands 3"}, 88, 1, {1, 2, 3}},
        {"an empty batch", {"setup", "result", "no commands", "commands 3"}, 88, 1, {3}},
        // Commands before the result header belong to an earlier record: the
        // header drops them.
        {"stale commands", {"commands 3", "setup", "commands 1 2", "result", "commands 1 2"}, 88, 1, {1, 2}},
        {"no header yet", {"setup", "commands 1 2"}, 88, 0, {1, 2}},
        // A setup without its owner is no battle: the one before stays.
        {"ownerless setup", {"setup", "result", "ownerless setup", "commands 3"}, 88, 1, {3}},
        {"only an ownerless setup", {"ownerless setup", "result"}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalData::releaseData();
        m_data = GlobalData::sharedData();
        for (const char* name : c.order) EXPECT_EQ(feed(messages.at(name)), std::string(name) != "end") << name;

        const SPlayerBattleInfoToClient setup = m_data->getBattleInfo();
        EXPECT_EQ(setup.side0.ownerId, c.owner);
        if (c.owner) {
            EXPECT_EQ(bytesOf(setup), Bytes(messages.at("setup").begin() + 10, messages.at("setup").end()));
            EXPECT_EQ(setup.side0.units[0].npcType, 3010003u);
            EXPECT_EQ(setup.furtherTeamCount, 1);
        }
        const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN result = m_data->getBattleResult();
        EXPECT_EQ(result.result, c.result);
        if (c.result) {
            EXPECT_EQ(bytesOf(result), messages.at("result"));
        }
        EXPECT_EQ(commandIds(), c.commands);
    }

    // Every field of a command as sent.
    GlobalData::releaseData();
    m_data = GlobalData::sharedData();
    feed(resultMessage(2, 5));
    feed(commandMessage({2011, 1501}));
    const std::vector<SCOMMAND> commands = m_data->getBattleCommandList();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].type, BATTLE_COMMAND_SKILL);
    EXPECT_EQ(commands[1].id, 1501u);
    EXPECT_EQ(commands[1].actor, 1);
    EXPECT_EQ(commands[1].target, 19);
    EXPECT_EQ(commands[1].critical, 1);
    EXPECT_EQ(m_data->getBattleResult().exp, 5u);
    EXPECT_EQ(m_data->getBattleResult().silver, 500u);
}

// A message shorter than its record is logged and dropped, and changes nothing.
TEST_F(BattleStore, ShortMessagesAreDropped) {
    feed(setupMessage(88, 3010003));
    feed(resultMessage(1, 120));
    feed(commandMessage({1, 2}));
    const Bytes setupBefore = bytesOf(m_data->getBattleInfo());
    const Bytes resultBefore = bytesOf(m_data->getBattleResult());

    struct Case {
        const char* what;
        Bytes message;
        const char* logged;  // nullptr: not a record message, nothing logged
    };
    const Bytes threeCommands = commandMessage({7, 8, 9});
    const Case cases[] = {
        {"setup one byte short", setupMessage(99, 1, 770), "(22,3)"},
        {"setup without its record", setupMessage(99, 1, 10), "(22,3)"},
        {"result one byte short", resultMessage(0, 1, 30), "(22,4)"},
        {"commands short of their count", commandMessage({7, 8}, 3), "(22,5)"},
        {"commands cut inside one", Bytes(threeCommands.begin(), threeCommands.end() - 1), "(22,5)"},
        {"commands without a count", Bytes(threeCommands.begin(), threeCommands.begin() + 10), "(22,5)"},
        {"a head only", Bytes{22, 5}, "(22,5)"},
        {"one byte", Bytes{22}, nullptr},
        {"nothing", Bytes{}, nullptr},
        {"another category", Bytes{21, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(feed(c.message));
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
            EXPECT_TRUE(log.contains("dropped"));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        EXPECT_EQ(bytesOf(m_data->getBattleInfo()), setupBefore);
        EXPECT_EQ(bytesOf(m_data->getBattleResult()), resultBefore);
        EXPECT_EQ(commandIds(), (std::vector<std::uint32_t>{1, 2}));
    }
    EXPECT_FALSE(m_data->readBattleRecordMessage(nullptr));

    // Longer than the record: the record is read, the rest ignored.
    EXPECT_TRUE(feed(resultMessage(1, 9, 40)));
    EXPECT_EQ(m_data->getBattleResult().exp, 9u);
    EXPECT_TRUE(feed(setupMessage(77, 2, 800)));
    EXPECT_EQ(m_data->getBattleInfo().side0.ownerId, 77u);
}

TEST_F(BattleStore, StartsEmpty) {
    EXPECT_EQ(bytesOf(m_data->getBattleInfo()), Bytes(761, 0));
    EXPECT_EQ(bytesOf(m_data->getBattleResult()), Bytes(31, 0));
    EXPECT_EQ(bytesOf(m_data->getTeamBattleResult()), Bytes(72, 0));
    EXPECT_TRUE(m_data->getBattleCommandList().empty());
    for (int slot = 0; slot < kBattlePetSlots; ++slot) {
        EXPECT_EQ(bytesOf(m_data->getNPCBattleCache(slot)), bytesOf(GLOBAL_NPC_DETAIL_INFO()));
    }
    // A fresh header names its message; the store's start all 0.
    const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE team;
    EXPECT_EQ(team.category, 22);
    EXPECT_EQ(team.id, 12);
}

// The formation pets as they were before the battle, in pet-list order, at
// most three.
TEST_F(BattleStore, SavedBattlePets) {
    addPlayer();  // formation: the main character (3), pet 1 (1), pet 2 (2); pet 3 outside
    m_data->addNPCStateInfo(pet(4, kLittleDragon, 30, {5, 5, 5, 5, 5, 5}, 4));  // a fourth, not yet cached
    m_data->saveNPCBattleCache();
    const std::uint32_t saved[] = {0, 1, 2};
    for (int slot = 0; slot < kBattlePetSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(m_data->getNPCBattleCache(slot).petKey, saved[slot]);
        EXPECT_EQ(bytesOf(m_data->getNPCBattleCache(slot)), bytesOf(m_data->getNPCDetailInfo(saved[slot])));
    }
    EXPECT_EQ(m_data->getNPCBattleCache(3).npctype, 0u);
    EXPECT_EQ(m_data->getNPCBattleCache(-1).npctype, 0u);

    // The reward screen compares them with the pets after the battle.
    m_data->updateNPCInfo(1, UPDATE_NPC_LEVEL, 16);
    EXPECT_EQ(m_data->getNPCBattleCache(1).level, 15);
    EXPECT_EQ(m_data->getNPCDetailInfo(1).level, 16);

    // A new snapshot starts from empty slots: with the main character and
    // pet 1 out of the formation, pets 2 and 4 fill slots 0 and 1.
    m_data->updateNPCInfo(0, UPDATE_NPC_FORMATION, 0);
    m_data->updateNPCInfo(1, UPDATE_NPC_FORMATION, 0);
    m_data->saveNPCBattleCache();
    EXPECT_EQ(m_data->getNPCBattleCache(0).petKey, 2u);
    EXPECT_EQ(m_data->getNPCBattleCache(1).petKey, 4u);
    EXPECT_EQ(m_data->getNPCBattleCache(1).npctype, kLittleDragon);
    EXPECT_EQ(bytesOf(m_data->getNPCBattleCache(2)), Bytes(sizeof(GLOBAL_NPC_DETAIL_INFO), 0));

    m_data->clearNPCBattleCache();
    for (int slot = 0; slot < kBattlePetSlots; ++slot) {
        EXPECT_EQ(bytesOf(m_data->getNPCBattleCache(slot)), Bytes(sizeof(GLOBAL_NPC_DETAIL_INFO), 0));
    }

    // The logout reset starts the next account without them.
    m_data->saveNPCBattleCache();
    m_data->clear();
    EXPECT_EQ(m_data->getNPCBattleCache(0).npctype, 0u);
}
