// The fate stones' requests: refining with the character's alchemist (one
// stone, or every free lattice of the fate-stone bag), the jump to the next
// alchemist for gold, a sale, setting a stone into a slot of the main
// character and taking it out, and a smelting. Each is checked as the client
// checks it and against what the character holds; the pushes that carry a
// change come before the answer, and a change the accounts file cannot keep
// is undone and refused.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// The bag holds the 20 positions 196 to 215 and the slots are the four from 216 to 219. All fit in
// one byte, which is how the requests carry them.
constexpr std::uint16_t kFateBagFirst = 196;
constexpr std::uint16_t kFateBagLast = 215;
constexpr std::uint16_t kFateSlotFirst = 216;
constexpr std::uint16_t kFateSlotLast = 219;
constexpr std::size_t kPositionsAt = 11;  // (35,2): the materials; (35,8) starts at 10
// One entry for each lattice of the bag, so a request can name every stone at once. Unused entries
// are 0.
constexpr std::size_t kPositionCount = 20;
constexpr std::uint32_t kJumpPrice = 200;
constexpr std::uint32_t kExpPerMaterialLevel = 50;
// An alchemist's upRate is out of this number: 2500 means one refine in four.
constexpr std::uint32_t kRateScale = 10000;

std::string number(std::uint64_t n) { return std::to_string(n); }

bool within(std::uint32_t position, std::uint16_t first, std::uint16_t last) {
    return position >= first && position <= last;
}

// Gives a pointer into the item vector, or null for an empty position. Adding or erasing an item
// can invalidate it.
SItemInfoToClient* itemAt(CharacterState& c, std::uint32_t position) {
    const auto item = std::find_if(c.items.begin(), c.items.end(),
                                   [position](const SItemInfoToClient& i) { return i.position == position; });
    return item == c.items.end() ? nullptr : &*item;
}

// The fate-stone bag's lattices that hold nothing, lowest first.
std::vector<std::uint16_t> freeFateCells(CharacterState& c) {
    std::vector<std::uint16_t> out;
    for (std::uint16_t p = kFateBagFirst; p <= kFateBagLast; ++p)
        if (!itemAt(c, p)) out.push_back(p);
    return out;
}

// The last two digits of a stone's type are its level: a type ending in 03 has level 3.
std::uint32_t levelOf(std::uint32_t stone) { return stone % 100; }

// The experience pushed by (21,19), which carries 16 bits of it.
std::uint32_t pushedExp(std::uint32_t exp) { return std::min<std::uint32_t>(exp, 0xffff); }

// The value is narrowed to 16 bits, so experience must go through pushedExp first; positions fit
// as they are.
CFMessageWriter itemUpdate(std::uint16_t position, eUPDATE_ITEM_DATA_TYPE type, std::uint32_t value) {
    return messageOf(msg::kUpdateItem)
        .u16(position)
        .u8(static_cast<std::uint8_t>(type))
        .u16(static_cast<std::uint16_t>(value));
}

// A stone the alchemist refines: one of its stones by their chances.
std::uint32_t drawStone(ServerContext& server, const HunterRow& hunter) {
    // With no stones the result is 0, and the caller looks each result up in the item table before
    // it uses it.
    if (hunter.stones.empty()) return 0;
    std::vector<double> weights;
    // A stone without a rate of its own weighs 0. Three stones with the two rates 30 and 10 are
    // drawn at 75, 25 and 0 percent.
    for (std::size_t i = 0; i < hunter.stones.size(); ++i)
        weights.push_back(i < hunter.rates.size() ? hunter.rates[i] : 0.0);
    // The distribution needs a positive sum of weights, so when no weight is above 0 the first
    // stone is taken without a draw.
    if (std::all_of(weights.begin(), weights.end(), [](double w) { return w <= 0; })) return hunter.stones.front();
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return hunter.stones[pick(server.random())];
}

// Whether the save went through; when it did not, the character is as it was.
bool saved(ServerContext& server, CharacterState& c, const CharacterState& before) {
    if (server.accounts().save()) return true;
    c = before;
    return false;
}

// Only logs. The caller sends the answer, because the requests differ in message and in result
// width.
void refuse(ServerContext& server, Session& session, const char* what, const std::string& why) {
    server.log(session, std::string(what) + " refused: " + why);
}

}  // namespace

// Changes the character step by step while the pushes are collected, then saves, and only then
// sends. A failure at any step restores the copy, so the client never sees part of a refine.
void onRefiningDiamond(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a fate-stone refine");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) refuse(server, session, "fate-stone refine", why);
        server.send(session, messageOf(msg::kRefiningDiamondAck).u8(result));
    };
    const DevWorld& world = server.world();
    const bool all = in.u8(10) != 0;
    const bool silver = in.u8(11) != 0;
    const HunterRow* hunter = world.hunter(c->avatar.fateHunter);
    if (!hunter) return answer(kRefiningDataError, "no alchemist " + number(c->avatar.fateHunter));
    if (all && !silver) return answer(kRefiningDataError, "every lattice is refined for silver only");
    // Listed once before the loop: stone i goes to cell i of this list, so a stone added earlier
    // cannot be given the same cell.
    const std::vector<std::uint16_t> free = freeFateCells(*c);
    if (free.empty()) return answer(kRefiningBagFull, "the fate-stone bag is full");
    const std::size_t count = all ? free.size() : 1;
    // Every stone at the price of the alchemist the player saw.
    const std::uint64_t price = std::uint64_t{silver ? hunter->silver : hunter->soul} * count;
    // Refining 12 free lattices at 500 silver costs 6000, and all of it must be at hand before the
    // first draw; there is no partial refine.
    if (silver && c->avatar.silver < price)
        return answer(kRefiningSilverShort, "it costs " + number(price) + " silver");
    if (!silver && c->avatar.heroSoul < price)
        return answer(kRefiningSoulShort, "it costs " + number(price) + " martial soul");

    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string made;
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up afresh each round, because the end of the previous round may have changed the
        // alchemist. Later stones are therefore drawn from another list, though the price stays
        // the same.
        const HunterRow* now = world.hunter(c->avatar.fateHunter);
        const std::uint32_t stone = now ? drawStone(server, *now) : 0;
        // A stone the item table does not know cancels the whole refine, including the stones
        // already added in earlier rounds.
        if (!world.item(stone)) {
            *c = before;
            return answer(kRefiningDataError,
                          "alchemist " + number(c->avatar.fateHunter) + " refines no stone of itemtype.txt");
        }
        // The braces set every other field to zero, so a new stone starts without experience.
        SItemInfoToClient item{};
        item.itemType = stone;
        item.position = free[i];
        c->items.push_back(item);
        pushes.push_back(messageOf(msg::kAddItem).record(item));
        made += (made.empty() ? "" : ", ") + number(stone) + " at " + number(free[i]);
        // The alchemist hands over to the next one by its chance, else the first comes back.
        const bool up = std::uniform_int_distribution<std::uint32_t>(0, kRateScale - 1)(server.random()) < now->upRate;
        // The draw runs from 0 to 9999 and must lie below upRate, so a rate of 0 never moves up
        // and 10000 always does.
        const HunterRow* next = up ? world.nextHunter(now->id) : &world.hunters().front();
        c->avatar.fateHunter = static_cast<std::uint16_t>(next->id);
    }
    // Neither subtraction can wrap, and the price fits in 32 bits, because it was found to be no
    // more than the balance before the loop.
    if (silver) {
        c->avatar.silver -= static_cast<std::uint32_t>(price);
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    } else {
        c->avatar.heroSoul -= static_cast<std::uint32_t>(price);
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c->avatar.heroSoul));
    }
    // Compared with the copy and not round by round: if the alchemist changes and comes back
    // within one request, no push is needed.
    if (c->avatar.fateHunter != before.avatar.fateHunter)
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_FATE_HUNTER, c->avatar.fateHunter));
    if (!saved(server, *c, before)) return answer(kRefiningDataError, "the accounts file cannot be written");
    server.log(session, "refined " + made + "; alchemist " + number(c->avatar.fateHunter));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answer(kGameDone, std::string());
}

void onJumpGrid(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "an alchemist jump");
    if (!c) return;
    // Nothing answers a jump but the new alchemist; a refusal comes as a refine's data error.
    auto refused = [&](const std::string& why) {
        refuse(server, session, "alchemist jump", why);
        server.send(session, messageOf(msg::kRefiningDiamondAck).u8(kRefiningDataError));
    };
    // The current alchemist only decides which one comes next; the price is the same for each
    // jump, and no chance is involved.
    const HunterRow* next = server.world().nextHunter(c->avatar.fateHunter);
    if (!next) return refused("no alchemist " + number(c->avatar.fateHunter));
    // The sum is taken in 64 bits so that two large balances cannot wrap below the price.
    if (std::uint64_t{c->account.giftGold} + c->account.boughtGold < kJumpPrice)
        return refused("it costs " + number(kJumpPrice) + " gold");
    const CharacterState before = *c;
    spendGold(*c, kJumpPrice);
    c->avatar.fateHunter = static_cast<std::uint16_t>(next->id);
    if (!saved(server, *c, before)) return refused("the accounts file cannot be written");
    server.log(session, "jumped to alchemist " + number(next->id) + " for " + number(kJumpPrice) + " gold");
    // Both balances are pushed because the price may have been taken from either of them.
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    server.send(session, avatarUpdate(UPDATE_AVATAR_FATE_HUNTER, c->avatar.fateHunter));
}

// A sale is all or nothing: every position is checked and priced first, and a single bad one
// refuses the request before a stone is removed.
void onSellDiamond(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a fate-stone sale");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& why) {
        if (result != kGameDone) refuse(server, session, "fate-stone sale", why);
        server.send(session, messageOf(msg::kItemResult).u32(result).u32(kItemHandleSell));
    };
    std::vector<std::uint16_t> positions;
    std::uint64_t proceeds = 0;
    for (std::size_t i = 0; i < kPositionCount; ++i) {
        const std::uint16_t position = in.u8(10 + i);
        // Zero marks an unused entry; it is skipped and does not end the list, so gaps are
        // allowed.
        if (position == 0) continue;
        // A position named twice would be paid twice, and its second erase would look for a stone
        // that is already gone.
        if (std::find(positions.begin(), positions.end(), position) != positions.end())
            return answer(kGameRefused, "position " + number(position) + " named twice");
        const SItemInfoToClient* stone = within(position, kFateBagFirst, kFateBagLast) ? itemAt(*c, position) : nullptr;
        if (!stone) return answer(kGameRefused, "no fate stone at " + number(position));
        const ItemRow* row = server.world().item(stone->itemType);
        // A return of 0 marks a stone that cannot be sold, so it is refused and not taken for
        // nothing.
        if (!row || row->coinReturn == 0)
            return answer(kGameRefused, "stone " + number(stone->itemType) + " is not sold");
        positions.push_back(position);
        proceeds += row->coinReturn;
    }
    if (positions.empty()) return answer(kGameRefused, "no stone named");

    const CharacterState before = *c;
    // Each erase shifts the items behind it, so the index is worked out anew for each position.
    // The lookup finds its stone because the positions were checked above and none repeats.
    for (std::uint16_t position : positions)
        c->items.erase(c->items.begin() + (itemAt(*c, position) - c->items.data()));
    // Added in 64 bits and capped at 4294967295, so a sale by a rich character cannot wrap the
    // silver to a small amount.
    c->avatar.silver = static_cast<std::uint32_t>(std::min<std::uint64_t>(c->avatar.silver + proceeds, UINT32_MAX));
    if (!saved(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.log(session, "sold " + number(positions.size()) + " fate stones for " + number(proceeds) + " silver");
    for (std::uint16_t position : positions) server.send(session, messageOf(msg::kDeleteItem).u16(position));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    answer(kGameDone, std::string());
}

void onEquipDiamond(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a fate stone set");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) refuse(server, session, "fate stone set", why);
        server.send(session, messageOf(msg::kEquipDiamondAck).u8(result));
    };
    const std::uint16_t from = in.u8(10);
    const std::uint16_t to = in.u8(11);
    SItemInfoToClient* stone = within(from, kFateBagFirst, kFateBagLast) ? itemAt(*c, from) : nullptr;
    if (!stone) return answer(kGameRefused, "no fate stone at " + number(from));
    // An occupied slot is refused, so nothing is swapped here, unlike the put-on of equipment; the
    // old stone must be taken out first.
    if (!within(to, kFateSlotFirst, kFateSlotLast) || itemAt(*c, to))
        return answer(kGameRefused, "slot " + number(to) + " is not an empty slot");
    const ItemRow* row = server.world().item(stone->itemType);
    // Pet 0 is the main character, whose level decides. If it or the stone's row is missing, the
    // stone is refused.
    const SNPCStateInfoToClient* hero = findPet(*c, 0);
    if (!row || !hero || hero->level < row->reqLevel)
        return answer(kGameRefused,
                      "stone " + number(stone->itemType) + " needs level " + number(row ? row->reqLevel : 0));
    const CharacterState before = *c;
    // Setting a stone only rewrites its position, so its type and experience go with it.
    stone->position = to;
    if (!saved(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.log(session,
               "fate stone " + number(itemAt(*c, to)->itemType) + " set from " + number(from) + " into " + number(to));
    server.send(session, itemUpdate(from, UPDATE_ITEM_POSITION, to));
    answer(kGameDone, std::string());
}

void onUnequipDiamond(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a fate stone taken out");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) refuse(server, session, "fate stone taken out", why);
        server.send(session, messageOf(msg::kUnequipDiamondAck).u8(result));
    };
    const std::uint16_t slot = in.u8(10);
    SItemInfoToClient* stone = within(slot, kFateSlotFirst, kFateSlotLast) ? itemAt(*c, slot) : nullptr;
    if (!stone) return answer(kGameRefused, "no fate stone in slot " + number(slot));
    // The request names only the slot; the server picks the lowest free lattice and tells the
    // client through the position push.
    const std::vector<std::uint16_t> free = freeFateCells(*c);
    if (free.empty()) return answer(kGameRefused, "the fate-stone bag is full");
    const CharacterState before = *c;
    stone->position = free.front();
    if (!saved(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.log(session, "fate stone taken out of " + number(slot) + " to " + number(free.front()));
    server.send(session, itemUpdate(slot, UPDATE_ITEM_POSITION, free.front()));
    answer(kGameDone, std::string());
}

// Burns the material stones into the main one: their experience is summed, the materials are
// removed, and the main stone then climbs as many levels as the sum pays for. Refusals carry
// position 0, and success carries the main stone's position.
void onUpgradeDiamond(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a smelting");
    if (!c) return;
    auto answer = [&](std::uint8_t result, std::uint8_t position, const std::string& why) {
        if (result != kGameDone) refuse(server, session, "smelting", why);
        server.send(session, messageOf(msg::kUpgradeDiamondAck).u8(result).u8(position));
    };
    const DevWorld& world = server.world();
    const std::uint16_t mainAt = in.u8(10);
    const SItemInfoToClient* main = within(mainAt, kFateBagFirst, kFateBagLast) ? itemAt(*c, mainAt) : nullptr;
    const ItemRow* mainRow = main ? world.item(main->itemType) : nullptr;
    // A row with upExp 0 marks the top level, which can gain nothing. Such a stone may still serve
    // as material.
    if (!mainRow || mainRow->upExp == 0)
        return answer(kUpgradeMainInvalid, 0, "no stone below its top level at " + number(mainAt));
    std::vector<std::uint16_t> materials;
    std::uint64_t gained = 0;
    for (std::size_t i = 0; i < kPositionCount; ++i) {
        // Byte 10 holds the main stone, so the materials start one byte later.
        const std::uint16_t position = in.u8(kPositionsAt + i);
        if (position == 0) continue;
        const SItemInfoToClient* stone = within(position, kFateBagFirst, kFateBagLast) ? itemAt(*c, position) : nullptr;
        // The main stone cannot feed itself, and a material named twice would give its experience
        // twice.
        if (!stone || position == mainAt || std::find(materials.begin(), materials.end(), position) != materials.end())
            return answer(kUpgradeFailed, 0, "position " + number(position) + " is not another stone of the bag");
        materials.push_back(position);
        // A level 3 stone holding 120 experience gives 120 + 50 x 3 = 270.
        gained += stone->value + kExpPerMaterialLevel * levelOf(stone->itemType);
    }
    if (materials.empty()) return answer(kUpgradeFailed, 0, "no material");

    const CharacterState before = *c;
    for (std::uint16_t position : materials)
        c->items.erase(c->items.begin() + (itemAt(*c, position) - c->items.data()));
    // Looked up again because the erases above may have moved the main stone, which leaves the
    // earlier pointer stale. Its row belongs to the world's table and stays usable.
    SItemInfoToClient* stone = itemAt(*c, mainAt);
    const std::uint32_t oldType = stone->itemType;
    std::uint64_t exp = stone->value + gained;
    std::uint32_t type = oldType;
    // With 250 experience and steps of 100 and then 200, the first pass leaves 150 and raises the
    // type by one; 150 is short of 200, so the climb ends there.
    for (const ItemRow* row = mainRow; row && row->upExp != 0 && exp >= row->upExp;) {
        // The next level is the next type number. It is looked up before anything is deducted, so
        // a gap in the table ends the climb without loss of experience.
        const ItemRow* next = world.item(type + 1);
        if (!next) break;
        exp -= row->upExp;
        type += 1;
        row = next;
        if (row->upExp == 0) exp = 0;  // the top level keeps no experience
    }
    stone->itemType = type;
    // The stored value is capped in the same way as the pushed one, so the account and the client
    // hold the same number.
    stone->value = pushedExp(static_cast<std::uint32_t>(std::min<std::uint64_t>(exp, UINT32_MAX)));
    const SItemInfoToClient result = *stone;
    // On failure the materials come back along with the old type and experience, since the copy
    // was taken before the first erase.
    if (!saved(server, *c, before)) return answer(kUpgradeFailed, 0, "the accounts file cannot be written");
    server.log(session, "smelted " + number(materials.size()) + " stones into " + number(type) + " at " +
                            number(mainAt) + ", experience " + number(result.value));
    for (std::uint16_t position : materials) server.send(session, messageOf(msg::kDeleteItem).u16(position));
    // A changed type is sent as a delete and an add at the same position. The delete must go
    // first, or it would remove the new stone; a stone that only gained experience needs just the
    // value push.
    if (type != oldType) {
        server.send(session, messageOf(msg::kDeleteItem).u16(mainAt));
        server.send(session, messageOf(msg::kAddItem).record(result));
    } else {
        server.send(session, itemUpdate(mainAt, UPDATE_ITEM_VALUE, result.value));
    }
    answer(kGameDone, static_cast<std::uint8_t>(mainAt), std::string());
}

}  // namespace devserver
