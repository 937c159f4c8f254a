// The aptitude refinings and the cure building's refills. Each is checked as
// the client checks it and against what the character holds; the pushes
// that carry a change come before the answer, and a failed save undoes it.

#include <algorithm>
#include <string>
#include <vector>

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/GameRules.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// Code 0 stands for all the aptitudes; other codes name a single one by its update type.
constexpr std::uint8_t kRefineAll = 0;
constexpr std::uint8_t kFirstAptitudeCode = UPDATE_NPC_HP_APTITUDE;  // 12 to 17, HP to perception
constexpr std::uint32_t kMaterialSubtype = 101;
// Added to the usual silver price when a pet is refined without a material.
constexpr std::uint64_t kSilverOnlyExtra = 20000;
constexpr std::uint8_t kRecoverDone = 0;
constexpr std::uint8_t kRecoverRefused = 1;

// Both kinds of refining answer through here: with the reason when refused, with a default string
// once the change is saved and pushed.
void answerRefine(ServerContext& server, Session& session, const std::string& refusal) {
    answerPetRequest(server, session, msg::kNpcHandleRefine, "refining", refusal);
}

// The price rises with the pet's level and is multiplied by its quality. Level 40 at quality 3
// costs (25 * 40 + 2500) * 3 = 10500 silver. The ull factors keep the calculation in 64 bits.
std::uint64_t materialCost(const DevWorld& world, const SNPCStateInfoToClient& pet) {
    return (25ull * pet.level + 2500ull) * world.npcQuality(pet.npcType);
}

// Raises each aptitude refined (one, or all for code 0) a tenth of the way
// to its limit, at least 1, and gives the updates to push.
std::vector<CFMessageWriter> refine(const DevWorld& world, SNPCStateInfoToClient& pet, std::uint8_t code) {
    // The pet is changed in place, so the caller must have copied the character first to be able
    // to undo it.
    std::vector<CFMessageWriter> pushes;
    for (int i = APTITUDE_HP; i <= APTITUDE_PERCEPTION; ++i) {
        // The update type doubles as the request's code: code 14 matches only i = 2, as 12 + 2 =
        // 14.
        const auto type = static_cast<std::uint8_t>(kFirstAptitudeCode + i);
        if (code != kRefineAll && code != type) continue;
        // Perception takes its limit from the pet's type, the other aptitudes from limits stored
        // with the pet itself.
        const std::uint32_t limit =
            i == APTITUDE_PERCEPTION ? world.perceptionLimit(pet.npcType) : pet.aptitudeLimit[i];
        // An aptitude at its limit gets neither a rise nor an update. The test also keeps limit
        // minus aptitude, both unsigned, from wrapping.
        if (pet.aptitude[i] >= limit) continue;
        // At 100 with a limit of 155 the gap of 55 gives a rise of 5. At 95 of 100 the tenth
        // rounds down to 0 and becomes 1, so the last steps still reach the limit. As the gap is
        // at least 1 here, the rise cannot pass it.
        const std::uint32_t rise = std::max<std::uint32_t>(1, (limit - pet.aptitude[i]) / 10);
        pet.aptitude[i] = static_cast<std::uint16_t>(pet.aptitude[i] + rise);
        // Carries the new value, not the rise.
        pushes.push_back(messageOf(msg::kUpdateNpc).u16(pet.key).u8(type).u32(pet.aptitude[i]));
    }
    return pushes;
}

// Gives a pointer into the character's pet list, good only while that list is not reassigned or
// resized. When it returns null, refusal holds the reason for the answer.
SNPCStateInfoToClient* refinablePet(ServerContext& server, CharacterState& c, std::uint16_t key, std::string& refusal) {
    const auto pet =
        std::find_if(c.npcs.begin(), c.npcs.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; });
    if (pet == c.npcs.end()) {
        refusal = "pet " + std::to_string(key) + " is not owned";
        return nullptr;
    }
    if (server.world().isMainCharacter(pet->npcType)) {
        refusal = "the main character is not refined";
        return nullptr;
    }
    return &*pet;
}

}  // namespace

// The request names a pet, an aptitude code and the bag position of a material. Everything is
// checked before the first change, so a refusal up to that point has nothing to undo.
void onNpcRefine(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a refining");
    if (!c) return;
    std::string refusal;
    SNPCStateInfoToClient* pet = refinablePet(server, *c, in.u16(10), refusal);
    if (!pet) return answerRefine(server, session, refusal);
    const std::uint8_t code = in.u8(12);
    // Only 0 and the codes from HP to perception pass. Any other code would match nothing in
    // refine, yet the silver and the material would still be taken.
    if (code != kRefineAll && (code < kFirstAptitudeCode || code > kFirstAptitudeCode + APTITUDE_PERCEPTION))
        return answerRefine(server, session, "no aptitude has code " + std::to_string(code));
    const std::uint16_t position = in.u16(13);
    const auto material = std::find_if(c->items.begin(), c->items.end(),
                                       [position](const SItemInfoToClient& item) { return item.position == position; });
    // An empty bag position and an item type without a row both end as a null row, so the next
    // test covers them together with items of another subtype.
    const ItemRow* row = material == c->items.end() ? nullptr : server.world().item(material->itemType);
    if (!row || row->subtype != kMaterialSubtype)
        return answerRefine(server, session, "bag position " + std::to_string(position) + " holds no material");
    const std::uint64_t cost = materialCost(server.world(), *pet);
    // Besides refusing a poor player, this keeps the subtraction of the silver below from
    // wrapping.
    if (c->avatar.silver < cost) return answerRefine(server, session, "it costs " + std::to_string(cost) + " silver");

    // Must come before refine, which already writes to the pet inside this character.
    const CharacterState before = *c;
    const std::uint16_t key = pet->key;
    const std::vector<CFMessageWriter> pushes = refine(server.world(), *pet, code);
    c->avatar.silver -= static_cast<std::uint32_t>(cost);
    // Removes the bag entry, after which the iterator may no longer be used. The log and the
    // delete message go by the position instead.
    c->items.erase(material);
    if (!server.accounts().save()) {
        *c = before;
        return answerRefine(server, session, "the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " refined (code " + std::to_string(code) + ") for " +
                            std::to_string(cost) + " silver and the material at " + std::to_string(position));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    // The material leaves the client's bag by position, the same key the request used to pick it.
    server.send(session, messageOf(msg::kDeleteItem).u16(position));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answerRefine(server, session, std::string());
}

// Takes no aptitude code and no material: each aptitude below its limit is raised, for more silver
// and within a daily allowance.
void onMoneyNpcRefine(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a silver refining");
    if (!c) return;
    std::string refusal;
    SNPCStateInfoToClient* pet = refinablePet(server, *c, in.u16(10), refusal);
    if (!pet) return answerRefine(server, session, refusal);
    // The level 40, quality 3 pet that costs 10500 silver with a material costs 30500 here.
    const std::uint64_t cost = materialCost(server.world(), *pet) + kSilverOnlyExtra;
    if (c->avatar.silver < cost) return answerRefine(server, session, "it costs " + std::to_string(cost) + " silver");
    // The allowance depends on the account's VIP level, while the uses are counted on the
    // character.
    const std::uint32_t allowed = server.world().silverRefinesPerDay(c->account.vipLevel);
    if (c->avatar.directRefinesUsed >= allowed)
        return answerRefine(server, session, "the " + std::to_string(allowed) + " silver refinings of today are used");

    const CharacterState before = *c;
    const std::uint16_t key = pet->key;
    const std::vector<CFMessageWriter> pushes = refine(server.world(), *pet, kRefineAll);
    c->avatar.silver -= static_cast<std::uint32_t>(cost);
    // The use is counted in the same save as the silver and the aptitudes, so a failed save gives
    // it back too.
    c->avatar.directRefinesUsed = static_cast<std::uint8_t>(c->avatar.directRefinesUsed + 1);
    if (!server.accounts().save()) {
        *c = before;
        return answerRefine(server, session, "the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " refined for " + std::to_string(cost) + " silver alone");
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    server.send(session, avatarUpdate(UPDATE_AVATAR_DIRECT_REFINES, c->avatar.directRefinesUsed));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answerRefine(server, session, std::string());
}

// The client sends how much HP and SP to add to the reserves, not the new totals.
void onRecover(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a cure refill");
    if (!c) return;
    auto refuse = [&](const std::string& why) {
        server.log(session, "cure refill refused: " + why);
        server.send(session, messageOf(msg::kRecoverAck).u8(kRecoverRefused));
    };
    const std::uint32_t hp = in.u32(10);
    const std::uint32_t sp = in.u32(14);
    const BuildingRow* city = server.world().building(c->buildings.mainCity);
    // The main city's row sets how much each reserve can hold. Without a row, or with a reserve
    // already at or above its maximum, the room is 0 instead of a wrapped difference.
    const std::uint64_t hpRoom =
        city && city->hpCureMax > c->avatar.hpReserve ? city->hpCureMax - c->avatar.hpReserve : 0;
    const std::uint64_t spRoom =
        city && city->spCureMax > c->avatar.spReserve ? city->spCureMax - c->avatar.spReserve : 0;
    // Too large an amount is refused, not cut down to fit. What passes can therefore be added
    // below without exceeding the maximum.
    if (hp > hpRoom || sp > spRoom) return refuse("more than the reserves hold");
    // Ten HP cost one silver, rounded down, and each SP costs one: 1005 HP and 30 SP come to 100 +
    // 30 = 130. The sum is made in 64 bits so large amounts cannot wrap into a low price.
    const std::uint64_t price = hp / 10 + std::uint64_t{sp};
    if (c->avatar.silver < price) return refuse("it costs " + std::to_string(price) + " silver");

    // One copy covers the silver and both reserves, which have to change together or not at all.
    const CharacterState before = *c;
    c->avatar.silver -= static_cast<std::uint32_t>(price);
    c->avatar.hpReserve += hp;
    c->avatar.spReserve += sp;
    if (!server.accounts().save()) {
        *c = before;
        return refuse("the accounts file cannot be written");
    }
    server.log(session, "cure refilled by " + std::to_string(hp) + " HP and " + std::to_string(sp) + " SP for " +
                            std::to_string(price) + " silver");
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    server.send(session, avatarUpdate(UPDATE_AVATAR_HP_RESERVE, c->avatar.hpReserve));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SP_RESERVE, c->avatar.spReserve));
    server.send(session, messageOf(msg::kRecoverAck).u8(kRecoverDone));
}

namespace {

constexpr std::uint32_t kNpcHandleFull = 4;
constexpr std::uint32_t kNpcHandleHelpCompose = 9;
// Refinings in one page of the list; the client asks for pages counted from 0.
constexpr std::size_t kPage = 8;
constexpr std::size_t kMostGuardians = 8;

// The same message type also closes the list of refinings, so the second number tells the client
// which request the result belongs to.
void answerGuard(ServerContext& server, Session& session, std::uint32_t result, const std::string& refusal) {
    if (!refusal.empty()) server.log(session, "guard refused: " + refusal);
    server.send(session, messageOf(msg::kNpcResult).u32(result).u32(kNpcHandleHelpCompose));
}

}  // namespace

void onLookComposeList(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a page of the refinings")) return;
    const std::vector<RunningRefining>& running = server.refinings();
    const std::uint32_t page = in.u32(10);
    // Rounds up: 17 refinings make (17 + 7) / 8 = 3 pages. With none running there are 0 pages, so
    // even page 0 gets the end of the list.
    const std::size_t pages = (running.size() + kPage - 1) / kPage;
    if (page >= pages) {
        server.send(session, messageOf(msg::kNpcResult).u32(kNpcHandleListEnd).u32(kNpcHandleComposeList));
        return;
    }
    // Page 2 of 17 refinings starts at 16 and holds min(8, 17 - 16) = 1. The page check above
    // keeps the subtraction from wrapping.
    const std::size_t first = std::size_t{page} * kPage;
    server.send(session, composeList(running, first, std::min(kPage, running.size() - first), pages,
                                     server.calendarMillis()));
}

// Guarding joins another player's running refining. It costs one of the guard's uses and puts the
// guard's name on the refining, in the list shared by all sessions.
void onHelpNpcCompose(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a guard");
    if (!c) return;
    const std::string owner = in.text(10, kCharacterNameField);
    const std::string self = recordText(c->avatar.name);
    std::vector<RunningRefining>& running = server.refinings();
    // Refinings are found by the owner's character name, the first match being taken.
    const auto refining =
        std::find_if(running.begin(), running.end(), [&](const RunningRefining& r) { return r.owner == owner; });
    // An entry can still be in the list when its time is up, so the end time is checked as well as
    // the name.
    if (refining == running.end() || refining->endsAt <= server.calendarMillis())
        return answerGuard(server, session, kNpcHandleNotFound, "no refining of " + quotedText(owner) + " runs");
    if (refining->custodians.size() >= kMostGuardians)
        return answerGuard(server, session, kNpcHandleFull, "the refining of " + quotedText(owner) + " is full");
    if (owner == self) return answerGuard(server, session, kNpcHandleFailed, "the refining is the player's own");
    // Guards are kept by name, so this comparison is what stops one character from taking two of
    // the eight places.
    if (std::find(refining->custodians.begin(), refining->custodians.end(), self) != refining->custodians.end())
        return answerGuard(server, session, kNpcHandleFailed, "the player guards it already");
    // Also makes sure that the decrement below starts from at least 1.
    if (c->avatar.helpingUsesLeft == 0) return answerGuard(server, session, kNpcHandleFailed, "no guards left today");
    const GLOBAL_FOMULA_INFO formula = server.world().rules().formula(refining->formulaId);
    // The last three digits of the building's id are taken as its level: an id ending in 007
    // counts as level 7.
    if (c->buildings.refiningHouse % 1000 < formula.Helper_Rdroom_Lv_Req)
        return answerGuard(server, session, kNpcHandleFailed,
                           "the refining house is below level " + std::to_string(formula.Helper_Rdroom_Lv_Req));

    // This copy covers only the character. The guard's name goes into the server's list, so a
    // failed save has to take it off separately with pop_back.
    const CharacterState before = *c;
    c->avatar.helpingUsesLeft = static_cast<std::uint8_t>(c->avatar.helpingUsesLeft - 1);
    refining->custodians.push_back(self);
    if (!server.accounts().save()) {
        *c = before;
        refining->custodians.pop_back();
        return answerGuard(server, session, kNpcHandleFailed, "the accounts file cannot be written");
    }
    server.log(session, quotedText(self) + " guards the refining of " + quotedText(owner));
    server.send(session, avatarUpdate(UPDATE_AVATAR_HELPING_USES, c->avatar.helpingUsesLeft));
    server.send(session, messageOf(msg::kNpcResult).u32(kNpcHandleSuccess).u32(kNpcHandleHelpCompose));
}

}  // namespace devserver
