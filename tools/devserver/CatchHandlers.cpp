// The pet catch after a won battle: a charm on the offer the battle made
// (the pet is added, the charm spent), or giving the offer up.

#include <algorithm>
#include <string>

#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

enum CatchAction : std::uint8_t { kGiveUp = 0, kCatch = 1 };
// The result byte of the answer. kCatchError goes with every refusal, and a refused catch leaves
// the offer standing.
enum CatchResult : std::uint8_t { kCaught = 0, kCatchError = 2, kGivenUp = 3 };
constexpr std::size_t kMaxPets = 0xffff;

}  // namespace

// session.catchOffer holds the item id of the offered pet card, 0 for none. All checks come before
// the first change, so a refusal costs neither the charm nor the offer.
void onCatchPet(ServerContext& server, Session& session, const coreframework::CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a catch");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result == kCatchError) server.log(session, "catch refused: " + why);
        server.send(session, messageOf(msg::kCatchPetAck).u8(result));
    };
    // The action is the byte at 10 of the body, the charm's item id the four bytes from 11.
    const std::uint8_t action = in.u8(10);
    const std::uint32_t charmId = in.u32(11);
    if (action == kGiveUp) {
        session.catchOffer = 0;
        server.log(session, "the offered pet was given up");
        return answer(kGivenUp, std::string());
    }
    if (action != kCatch) return answer(kCatchError, "no action " + std::to_string(action));
    if (session.catchOffer == 0) return answer(kCatchError, "no pet is on offer");
    const Charm* charm = charmOf(charmId);
    if (!charm) return answer(kCatchError, "item " + std::to_string(charmId) + " is not a charm");
    const std::uint16_t held = charmCount(c->avatar, charm->field);
    if (held == 0) return answer(kCatchError, "no charm " + std::to_string(charmId) + " is held");
    const GameRules& rules = server.world().rules();
    // The offer is an item, and its D_value gives the npc type of the pet to add.
    const std::uint32_t npcType = rules.item(session.catchOffer).D_value;
    if (rules.npc(npcType).npctype == 0)
        return answer(kCatchError, "the offer " + std::to_string(session.catchOffer) + " names no pet");
    std::uint32_t key = 0;
    // One above the highest key in use, so gaps are not filled: keys 0, 1 and 4 give 5.
    for (const SNPCStateInfoToClient& p : c->npcs) key = std::max<std::uint32_t>(key, p.key + 1u);
    if (key > kMaxPets) return answer(kCatchError, "no pet key is free");

    // The development server's catch always holds: the client shows the escape when the server says so.
    const CharacterState before = *c;
    // At least one charm is held at this point, so the count cannot wrap below zero.
    setCharmCount(c->avatar, charm->field, static_cast<std::uint16_t>(held - 1));
    const SNPCStateInfoToClient pet = server.world().newPet(static_cast<std::uint16_t>(key), npcType, 0);
    c->npcs.push_back(pet);
    if (!server.accounts().save()) {
        *c = before;
        return answer(kCatchError, "the accounts file cannot be written");
    }
    // Cleared only once the catch is saved; after a failed save the player can try again with the
    // same offer. The charm count and the new pet then go out ahead of the answer, so the client
    // has both when it learns of the catch.
    session.catchOffer = 0;
    server.send(session, avatarUpdate(charm->field, charmCount(c->avatar, charm->field)));
    server.send(session, messageOf(msg::kAddNpc).record(pet));
    server.log(session, "caught pet " + std::to_string(npcType) + " with charm " + std::to_string(charmId));
    answer(kCaught, std::string());
}

}  // namespace devserver
