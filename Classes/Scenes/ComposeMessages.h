#pragma once

// The refining messages more than one family of screens uses: the look-up of
// a player's running refining by name (21,41), which the town, its quick
// entries, the dragon-ball screen and the refining screens send; the running
// refining's record (21,50) that answers it, kept whole and handed on
// unchanged to the screen that shows it; and the list of running refinings
// (21,49). The request is packed, little-endian and built whole; the answers
// are read with CFMessageReader after checking their size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/ServerRecords.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"

namespace composemsg {

constexpr std::uint8_t kDataCategory = 21;
// A player name's field: at most 36 bytes, then 0.
constexpr std::size_t kNameField = 37;

#pragma pack(push, 1)
// (21,41): look up a player's running refining by name. Answered by (21,50),
// or by the pet result (21,44) of operation 12 when none runs.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 41};
    char name[kNameField] = {};

    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE() = default;
    // The name cut to 36 bytes, the rest of the field 0.
    explicit MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE(const std::string& player) {
        setRecordText(name, player);
    }
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE) == 47, "(21,41) is 47 bytes");

// Sends the look-up on the game connection with write tag 0.
inline void sendSearchCompose(const std::string& player) {
    const MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE request(player);
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
}

// The player's own name, as the look-up of the own refining carries it.
inline std::string ownName(const SAvatarInfoToClient& avatar) { return recordText(avatar.name); }

// (21,50), the running refining, whole: the record of Data/ServerRecords.h.
using ::MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO;
constexpr std::uint8_t kComposeInfo = 50;
constexpr std::size_t kComposeInfoSize = sizeof(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO);
static_assert(kComposeInfoSize == 318, "(21,50) is 318 bytes");
constexpr std::size_t kCustodianSeats = 8;

// Copies a (21,50) into `out`, all 318 bytes as they came. False for any
// other message, and for one shorter than its record, which is logged with
// the screen's name and dropped: nothing is read past its end.
inline bool readComposeInfo(const coreframework::CFMessageReader& in, const char* screen,
                            MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& out) {
    if (!in.is(kDataCategory, kComposeInfo)) return false;
    if (!in.has(kComposeInfoSize)) {
        engine::log("%s: refining record of %zu bytes dropped", screen, in.length());
        return false;
    }
    return in.record(0, out);
}

// The name in a custodian seat (0 to 7), read within its field; empty for an
// empty seat.
inline std::string custodianName(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& info,
                                 std::size_t seat) {
    return seat < kCustodianSeats ? recordText(info.guardians[seat]) : std::string();
}

// (21,49), a page of running refinings: count u8 at 10, pages u16 at 11,
// then the count's 52-byte entries from 13.
constexpr std::uint8_t kComposeList = 49;
constexpr std::size_t kComposeListHeadSize = 13;
constexpr std::size_t kComposeListPage = 8;  // entries a page shows

struct ComposeListPage {
    std::size_t count = 0;     // entries the message announced
    std::uint16_t pages = 0;
    std::vector<SNPCComposeToClient> entries;  // the first kComposeListPage of them
};

// Reads a (21,49). False for any other message, and for one shorter than
// its head and the entries it announces, which is logged with the screen's
// name and dropped whole.
inline bool readComposeList(const coreframework::CFMessageReader& in, const char* screen, ComposeListPage& out) {
    if (!in.is(kDataCategory, kComposeList)) return false;
    const std::size_t count = in.has(kComposeListHeadSize) ? in.u8(10) : 0;
    if (!in.has(kComposeListHeadSize + count * sizeof(SNPCComposeToClient))) {
        engine::log("%s: refining list of %zu bytes dropped", screen, in.length());
        return false;
    }
    out.count = count;
    out.pages = in.u16(11);
    out.entries.assign(count < kComposeListPage ? count : kComposeListPage, SNPCComposeToClient{});
    for (std::size_t i = 0; i < out.entries.size(); ++i)
        in.record(kComposeListHeadSize + i * sizeof(SNPCComposeToClient), out.entries[i]);
    return true;
}

}  // namespace composemsg
