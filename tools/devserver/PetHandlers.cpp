// The pet list's and the formation's requests: a new formation, a release
// and a pet slot bought for gold. Each is checked as the client checks it
// and against what the character holds; the pushes that carry a change come
// before the pet result (21,44) that answers it.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

using coreframework::CFMessageReader;

// An empty refusal means success: it is answered without a log line here, since the handlers log
// their own success. The operation is echoed so that the answer names its request.
void answerPetRequest(ServerContext& server, Session& session, std::uint32_t operation, const char* what,
                      const std::string& refusal) {
    if (!refusal.empty()) server.log(session, std::string(what) + " refused: " + refusal);
    server.send(session,
                messageOf(msg::kNpcResult).u32(refusal.empty() ? kNpcHandleSuccess : kNpcHandleFailed).u32(operation));
}

// The pointer leads into the character's own list, so a change through it changes the character.
// Erasing from the list can leave it dangling.
SNPCStateInfoToClient* findPet(CharacterState& c, std::uint16_t key) {
    const auto pet =
        std::find_if(c.npcs.begin(), c.npcs.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; });
    return pet == c.npcs.end() ? nullptr : &*pet;
}

namespace {

std::string petName(std::uint16_t key) { return "pet " + std::to_string(key); }

}  // namespace

bool wearsItems(const CharacterState& c, std::uint16_t key) {
    // Each equipment type has its own item position for this pet, so a worn item is found by
    // position, not by a mark on the pet. The loop counts through the enumerators from weapon to
    // talisman.
    for (int slot = ITEM_TYPE_WEAPON; slot <= ITEM_TYPE_TALISMAN; ++slot) {
        const std::uint32_t position = GlobalData::getEquipItemPos(key, static_cast<GLOBAL_ITEM_TYPE>(slot));
        if (std::any_of(c.items.begin(), c.items.end(),
                        [position](const SItemInfoToClient& item) { return item.position == position; }))
            return true;
    }
    return false;
}

void onSetBattlePos(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a formation");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleSetBattlePos, "formation", refusal);
    };
    // Front, middle and back: positions 1 to 3.
    const std::array<std::uint16_t, 3> placed = {in.u16(10), in.u16(12), in.u16(14)};
    // kNoPet leaves a place empty and may occur more than once, so it skips both the ownership and
    // the duplicate check.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i] == kNoPet) continue;
        if (!findPet(*c, placed[i])) return answer(petName(placed[i]) + " is not owned");
        if (std::count(placed.begin(), placed.end(), placed[i]) > 1)
            return answer(petName(placed[i]) + " is placed twice");
    }
    // Gives the new position of a pet, 0 when it is not placed. With pet 7 in front, nobody in the
    // middle and pet 9 at the back, pet 9 is at index 2 and gets position 3.
    auto positionOf = [&](std::uint16_t key) -> std::uint8_t {
        const auto at = std::find(placed.begin(), placed.end(), key);
        return at == placed.end() ? 0 : static_cast<std::uint8_t>(at - placed.begin() + 1);
    };
    // A main character in the formation may change places but not leave it. One that stands
    // outside already does not block the request.
    for (const SNPCStateInfoToClient& pet : c->npcs)
        if (pet.formationPos != 0 && positionOf(pet.key) == 0 && server.world().isMainCharacter(pet.npcType))
            return answer("the main character keeps a position");

    // Taken after the last check and before the first change, so one assignment puts everything
    // back.
    const CharacterState before = *c;
    // These pointers stay good until the pushes below because nothing adds or removes a pet in
    // between.
    std::vector<const SNPCStateInfoToClient*> changed;
    for (SNPCStateInfoToClient& pet : c->npcs) {
        const std::uint8_t position = positionOf(pet.key);
        // A pet that keeps its place gets no push; one that drops out is pushed with position 0.
        if (pet.formationPos == position) continue;
        pet.formationPos = position;
        changed.push_back(&pet);
    }
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "formation set: front " + std::to_string(placed[0]) + ", middle " + std::to_string(placed[1]) +
                            ", back " + std::to_string(placed[2]));
    for (const SNPCStateInfoToClient* pet : changed)
        server.send(session, messageOf(msg::kUpdateNpc).u16(pet->key).u8(UPDATE_NPC_FORMATION).u32(pet->formationPos));
    answer(std::string());
}

void onFreeNpc(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a release");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleFreeNpc, "release", refusal);
    };
    // The checks go from ownership to what still ties the pet down: a released pet may hold no
    // formation place and wear no equipment, or those items would stay at positions of a pet that
    // is gone.
    const std::uint16_t key = in.u16(10);
    const SNPCStateInfoToClient* pet = findPet(*c, key);
    if (!pet) return answer(petName(key) + " is not owned");
    if (server.world().isMainCharacter(pet->npcType)) return answer("the main character cannot be released");
    if (pet->formationPos != 0) return answer(petName(key) + " is in the formation");
    if (wearsItems(*c, key)) return answer(petName(key) + " wears equipment");

    const CharacterState before = *c;
    // The pointer is turned into an index for the erase. Afterwards it no longer points at this
    // pet, so the log line and the push use the key.
    c->npcs.erase(c->npcs.begin() + (pet - c->npcs.data()));
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, petName(key) + " released");
    server.send(session, messageOf(msg::kDeleteNpc).u16(key));
    answer(std::string());
}

void onOpenPetBag(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a pet slot purchase");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleOpenPetBag, "pet slot purchase", refusal);
    };
    const BuildingRow* room = server.world().building(c->buildings.petRoom);
    const std::uint32_t bought = c->avatar.petSlotsBought;
    // A pet room without a building row sells nothing. The count of slots already bought must be
    // below the room's limit.
    if (!room || bought >= room->petSlotsBuyable) return answer("the pet room sells no more slots");
    // The price depends on how many were bought before: with 2 bought, the cost is asked for 2 and
    // the count becomes 3.
    const std::uint32_t price = GlobalData::getPetSlotOpenCostGold(bought);
    // Added in 64 bits, so two large balances cannot wrap to a small sum and refuse a character
    // who can pay.
    if (std::uint64_t{c->account.giftGold} + c->account.boughtGold < price)
        return answer("it costs " + std::to_string(price) + " gold");

    const CharacterState before = *c;
    spendGold(*c, price);
    c->avatar.petSlotsBought = static_cast<std::uint8_t>(bought + 1);
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "pet slot " + std::to_string(bought + 1) + " bought for " + std::to_string(price) + " gold");
    // Both balances are sent, whichever of them the price came out of.
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    server.send(session, avatarUpdate(UPDATE_AVATAR_PET_SLOTS, c->avatar.petSlotsBought));
    answer(std::string());
}

}  // namespace devserver
