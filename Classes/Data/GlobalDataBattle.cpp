// The battle record between the server's messages and the battle screens,
// and the saved battle pets the reward screen compares with.

#include <cstring>

#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "engine/base/Log.h"

namespace {

// Turns three kinds of category 22 message into stored battle state, and keeps copies of the pets
// that stand in the formation. A payload is size-checked, copied into a local struct and only then
// handed to the store's setters. A record-begin message empties the command list and later command
// messages append to it, so the begin has to arrive before its commands. The pet copies are filled
// in one pass and then read back by slot.
constexpr std::uint8_t kBattleCategory = 22;
constexpr std::uint8_t kBattleInfoId = 3;
constexpr std::uint8_t kRecordBeginId = 4;
constexpr std::uint8_t kRecordCommandId = 5;

// Setup and command count share one offset because they belong to different messages; the commands
// start one byte later, after the one-byte count.
constexpr std::size_t kBattleInfoAt = coreframework::kGameMessageHeadSize;
constexpr std::size_t kCommandCountAt = coreframework::kGameMessageHeadSize;
constexpr std::size_t kCommandsAt = kCommandCountAt + 1;

}  // namespace

bool GlobalData::readBattleRecordMessage(const engine::ByteBuffer* message) {
    return readBattleRecordMessage(coreframework::CFMessageReader(message));
}

bool GlobalData::readBattleRecordMessage(const coreframework::CFMessageReader& in) {
    // False means either "not a battle message" or "dropped"; only a size failure writes a log
    // line.
    if (in.category() != kBattleCategory || in.length() < coreframework::kMessageHeadSize) return false;
    switch (in.id()) {
        case kBattleInfoId: {
            SPlayerBattleInfoToClient setup;
            if (!in.has(kBattleInfoAt, sizeof setup)) {
                engine::log("battle setup (22,3): %zu bytes, needs %zu; dropped", in.length(),
                            kBattleInfoAt + sizeof setup);
                return false;
            }
            in.record(kBattleInfoAt, setup);
            setBattleInfo(setup);
            return true;
        }
        case kRecordBeginId: {
            MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
            // This struct is read from offset 0, so it includes the message head, unlike the
            // setup, which is read from behind it. A short message leaves the previous result and
            // its commands untouched.
            if (!in.has(sizeof header)) {
                engine::log("battle result (22,4): %zu bytes, needs %zu; dropped", in.length(), sizeof header);
                return false;
            }
            in.record(0, header);
            setBattleResult(header);
            clearBattleCommand();
            return true;
        }
        case kRecordCommandId: {
            // A record's commands come in batches; a batch is taken whole or not at all.
            const std::size_t count = in.u8(kCommandCountAt);
            // Measured before the first command is added, so a short batch cannot leave half its
            // commands in the list.
            if (!in.has(kCommandsAt, count * sizeof(SCOMMAND))) {
                engine::log("battle commands (22,5): %zu bytes for %zu commands; dropped", in.length(), count);
                return false;
            }
            for (std::size_t i = 0; i < count; ++i) {
                SCOMMAND command;
                in.record(kCommandsAt + i * sizeof command, command);
                addBattleCommand(command);
            }
            return true;
        }
        default:
            return false;
    }
}

void GlobalData::saveNPCBattleCache() {
    clearNPCBattleCache();
    std::size_t slot = 0;
    // By index: computing a detail may not change the pet list, but keep no
    // iterator across it.
    for (std::size_t i = 0; i < m_npcList.size() && slot < m_npcBattleCache.size(); ++i) {
        // Pets outside the formation use up no slot, so slots follow list order and not formation
        // position: positions 0, 3, 1 put the second pet in slot 0 and the third in slot 1.
        if (m_npcList[i].formationPos == 0) continue;
        m_npcBattleCache[slot++] = getNPCDetailInfo(m_npcList[i].key);
    }
}

void GlobalData::clearNPCBattleCache() {
    // Zeroes raw bytes, so the struct must not gain members that own memory, such as std::string.
    for (GLOBAL_NPC_DETAIL_INFO& pet : m_npcBattleCache) std::memset(static_cast<void*>(&pet), 0, sizeof pet);
}

GLOBAL_NPC_DETAIL_INFO GlobalData::getNPCBattleCache(int slot) const {
    // The negative test has to precede the cast to size_t; a slot out of range yields a default
    // record.
    if (slot < 0 || slot >= kBattlePetSlots) return GLOBAL_NPC_DETAIL_INFO();
    return m_npcBattleCache[static_cast<std::size_t>(slot)];
}
