#pragma once

// The requests of the screens that list the running refinings of others and
// guard one: a page of the list (21,40) and the guard (21,39). Packed,
// little-endian, built on the stack and sent whole; every byte their
// constructors do not set is 0. The look-up by name, the record it brings
// and the page push are the refining messages of ComposeMessages.h.

#include <cstdint>
#include <string>

#include "CoreFramework/CFMessage.h"
#include "Data/ServerRecords.h"
#include "Scenes/ComposeMessages.h"

namespace custodianmsg {

constexpr std::uint8_t kDataCategory = 21;
// Guardians a refining takes.
constexpr std::size_t kMostGuardians = 8;

#pragma pack(push, 1)

// (21,40): a page of the running refinings, 0-based.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_COMPOSE_LIST {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 40};
    std::uint32_t page = 0;
};
// (21,39): guard the refining of the player named.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 39};
    char name[composemsg::kNameField] = {};

    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE() = default;
    // The name cut to 36 bytes, the rest of the field 0.
    explicit MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE(const std::string& owner) {
        setRecordText(name, owner);
    }
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_COMPOSE_LIST) == 14, "(21,40) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE) == 47, "(21,39) is 47 bytes");

}  // namespace custodianmsg
