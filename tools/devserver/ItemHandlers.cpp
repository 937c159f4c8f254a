// The bag's requests: a sale, a use (a pet card or a box) and one more bag
// cell bought for gold. Each is checked as the client checks it and against
// what the character holds; the pushes that carry a change come before the
// item result (21,17) that answers it.

#include <algorithm>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// Both ends belong to the bag, so it spans 195 - 100 + 1 = 96 positions. bagItem does not find an
// item outside them, so such an item can be neither sold nor used.
constexpr std::uint16_t kBagFirst = 100;
constexpr std::uint16_t kBagLast = 195;
constexpr std::uint32_t kPetCard = 101;
constexpr std::uint32_t kBox = 102;
constexpr std::uint32_t kEveryReward = 2;  // "AllorOne"
// A pet card's pet takes the lowest free key below this (the keys whose worn items fit below the bag).
constexpr std::uint16_t kPetKeyEnd = 20;

std::string number(std::uint64_t n) { return std::to_string(n); }

// The refusal text goes to the server's log, not to the client, which gets the result code and the
// operation as two 32-bit values. For kGameDone the text is ignored, so callers pass an empty
// string.
void answerItemRequest(ServerContext& server, Session& session, std::uint32_t operation, const char* what,
                       std::uint32_t result, const std::string& refusal) {
    if (result != kGameDone) server.log(session, std::string(what) + " refused: " + refusal);
    server.send(session, messageOf(msg::kItemResult).u32(result).u32(operation));
}

// The bag item at a position, or nullptr.
SItemInfoToClient* bagItem(CharacterState& c, std::uint16_t position) {
    if (position < kBagFirst || position > kBagLast) return nullptr;
    const auto item = std::find_if(c.items.begin(), c.items.end(),
                                   [position](const SItemInfoToClient& i) { return i.position == position; });
    return item == c.items.end() ? nullptr : &*item;
}

// The index comes from pointer arithmetic, so item must be non-null and point into c.items.
// Erasing invalidates item and pointers to the items after it; callers copy what they still need
// first.
void removeItem(CharacterState& c, const SItemInfoToClient* item) {
    c.items.erase(c.items.begin() + (item - c.items.data()));
}

// Tries the keys upward from 0: with 0, 1 and 3 taken the answer is 2. kNoPet means that 0 to 19
// are in use.
std::uint16_t freeCardKey(const CharacterState& c) {
    for (std::uint16_t key = 0; key < kPetKeyEnd; ++key)
        if (std::none_of(c.npcs.begin(), c.npcs.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; }))
            return key;
    return kNoPet;
}

// The limit is the pet room's petsMax plus the slots bought, so 10 and 2 are full at 12 pets.
// Without a row for the pet room its share counts as 0.
bool petsFull(const DevWorld& world, const CharacterState& c) {
    const BuildingRow* room = world.building(c.buildings.petRoom);
    return c.npcs.size() >= (room ? room->petsMax : 0) + c.avatar.petSlotsBought;
}

}  // namespace

void onSellItem(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a sale");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& refusal) {
        answerItemRequest(server, session, kItemHandleSell, "sale", result, refusal);
    };
    const std::uint16_t position = in.u16(10);
    const SItemInfoToClient* item = bagItem(*c, position);
    if (!item) return answer(kGameRefused, "no bag item at " + number(position));
    // Copied now because removeItem invalidates item, while the log line after the save still
    // needs the type.
    const std::uint32_t itemType = item->itemType;
    const ItemRow* row = server.world().item(itemType);
    if (!row || row->coinReturn == 0) return answer(kGameRefused, "item " + number(itemType) + " is not sold");

    // A copy of the whole character lets a failed save undo the removal and the silver together.
    // The pushes wait for the save, so the client is not told of a change that was rolled back.
    const CharacterState before = *c;
    removeItem(*c, item);
    // The sum stops at UINT32_MAX instead of wrapping. With silver 10 below that maximum and a
    // return of 25, silver exceeds UINT32_MAX - 25 and the result is UINT32_MAX.
    c->avatar.silver =
        c->avatar.silver > UINT32_MAX - row->coinReturn ? UINT32_MAX : c->avatar.silver + row->coinReturn;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "sold item " + number(itemType) + " at " + number(position) + " for " +
                            number(row->coinReturn) + " silver");
    server.send(session, messageOf(msg::kDeleteItem).u16(position));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    answer(kGameDone, std::string());
}

void onUseItem(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a use");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& refusal) {
        answerItemRequest(server, session, kItemHandleUse, "use", result, refusal);
    };
    const DevWorld& world = server.world();
    const std::uint16_t position = in.u16(10);
    const SItemInfoToClient* item = bagItem(*c, position);
    if (!item) return answer(kGameRefused, "no bag item at " + number(position));
    const std::uint32_t itemType = item->itemType;
    const ItemRow* row = world.item(itemType);
    if (!row || (row->subtype != kPetCard && row->subtype != kBox))
        return answer(kGameRefused, "item " + number(itemType) + " is not used");
    // The last three digits of the main city's number are compared with the required level: 1012
    // gives 12, which passes a requirement of 10.
    if (c->buildings.mainCity % 1000 < row->reqLevel)
        return answer(kGameRefused, "it needs main-city level " + number(row->reqLevel));

    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string what;
    if (row->subtype == kPetCard) {
        const std::uint16_t key = freeCardKey(*c);
        // Room and keys can run out separately: bought slots may allow a pet when no key below 20
        // is left, so both are checked before the list changes.
        if (petsFull(world, *c) || key == kNoPet) return answer(kGameRefused, "the pets are full");
        if (!world.isNpc(row->dValue)) return answer(kGameRefused, "npc " + number(row->dValue) + " is not in npc.txt");
        const std::uint16_t aptitude[6] = {};
        const std::uint16_t limits[5] = {};
        const SNPCStateInfoToClient pet = world.petOf(key, row->dValue, aptitude, limits);
        c->npcs.push_back(pet);
        pushes.push_back(messageOf(msg::kAddNpc).record(pet));
        what = "pet " + number(pet.npcType) + " as pet " + number(key);
    } else {
        const BoxRow* box = world.box(row->dValue);
        if (!box) return answer(kGameRefused, "no box " + number(row->dValue));
        std::vector<GLOBAL_ITEM_REWARD> given;
        for (const GLOBAL_ITEM_REWARD& reward : box->rewards) {
            if (reward.ItemID == kRewardCoupons) {
                server.log(session, "box " + number(row->dValue) + ": coupons are not given here");
            } else {
                given.push_back(reward);
            }
            // Unless the box gives everything, the loop ends after the first entry, so that entry
            // is the one considered; nothing is drawn at random.
            if (box->allOrOne != kEveryReward) break;
        }
        // A reward of 3 pieces counts as 3 cells, while currencies take none. The 64-bit sum keeps
        // several large counts from wrapping.
        std::uint64_t pieces = 0;
        for (const GLOBAL_ITEM_REWARD& reward : given)
            if (reward.ItemID < kFirstCurrencyId) pieces += reward.Count;
        // The box has not been removed yet, so its own cell does not help. With 3 pieces and a
        // roomNeeded of 5, five free cells are required.
        const std::size_t free = freeBagCells(world, *c).size();
        if (free < std::max<std::uint64_t>(pieces, box->roomNeeded))
            return answer(kBagFull, "the bag has " + number(free) + " free cells");
        std::string why;
        if (!grantRewards(world, *c, given, pushes, why)) {
            *c = before;
            return answer(kGameRefused, why);
        }
        what = "box " + number(row->dValue);
    }
    // Looked up again by position, because the rewards may have grown c->items and moved its
    // storage, which would leave the earlier pointer dangling.
    removeItem(*c, bagItem(*c, position));
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "used item " + number(itemType) + " at " + number(position) + ": " + what);
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.send(session, messageOf(msg::kDeleteItem).u16(position));
    answer(kGameDone, std::string());
}

void onOpenItemBag(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a bag cell purchase");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& refusal) {
        answerItemRequest(server, session, kItemHandleOpenBag, "bag cell purchase", result, refusal);
    };
    const BuildingRow* warehouse = server.world().building(c->buildings.warehouse);
    const std::uint32_t bought = c->avatar.bagCellsBought;
    if (!warehouse || bought >= warehouse->bagCellsBuyable)
        return answer(kGameRefused, "the warehouse sells no more cells");
    const std::uint32_t price = GlobalData::getOpenBackpackCostGold(bought);
    // Added in 64 bits, so two large balances cannot wrap to a small sum and look too poor to pay.
    if (std::uint64_t{c->account.giftGold} + c->account.boughtGold < price)
        return answer(kGameRefused, "it costs " + number(price) + " gold");

    const CharacterState before = *c;
    spendGold(*c, price);
    c->avatar.bagCellsBought = static_cast<std::uint8_t>(bought + 1);
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "bag cell " + number(bought + 1) + " bought for " + number(price) + " gold");
    // Both balances go out, so the client is right whichever of them spendGold drew on.
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    server.send(session, avatarUpdate(UPDATE_AVATAR_BAG_CELLS, c->avatar.bagCellsBought));
    answer(kGameDone, std::string());
}

}  // namespace devserver
