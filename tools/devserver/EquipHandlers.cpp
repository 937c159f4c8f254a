// The equipment screens' requests: an item put on a pet and taken off, a
// strengthening step with its stones, and an inheritance of strengthening.
// Each is checked as the client checks it, by the client's own rules
// (GameRules), and against what the character holds; the pushes that carry
// a change come before the item result (21,17) that answers it.
//
// A strengthening step is decided without chance: it succeeds when the rate
// the client shows reaches 50, and a failure loses a level where the
// level's row says so ("LostResult" 1), unless a protection stone was put.

#include <algorithm>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/GameRules.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// Bag positions run from 100 to 195 inclusive; anything below 100 is worn by a pet.
constexpr std::uint16_t kBagFirst = 100;
constexpr std::uint16_t kBagLast = 195;
// Stands in a stone field of the strengthening request when no stone was put there.
constexpr std::uint16_t kNoStone = 0xffff;
constexpr std::uint32_t kLastEquipmentSubtype = 4;
constexpr std::uint32_t kLuckyStone = 5;
// With the span below, equipment ids run from 10000000 to 10999999 inclusive.
constexpr std::uint32_t kFirstEquipmentId = 10000000;
constexpr std::uint32_t kEquipmentIdSpan = 999999;
constexpr std::uint8_t kTopLevel = 20;
constexpr std::uint8_t kFirstProtectedLevel = 4;
constexpr std::uint32_t kRateToSucceed = 50;
constexpr std::uint32_t kInheritPrice = 30;
// The pets whose worn positions (key x 5 + slot) lie below the bag.
constexpr std::uint16_t kPetKeyEnd = 20;

std::string number(std::uint64_t n) { return std::to_string(n); }

// Gives a pointer into the character's item vector, or null when nothing lies at the position. An
// erase from that vector invalidates it, so look the item up again afterwards.
SItemInfoToClient* itemAt(CharacterState& c, std::uint16_t position) {
    const auto item = std::find_if(c.items.begin(), c.items.end(),
                                   [position](const SItemInfoToClient& i) { return i.position == position; });
    return item == c.items.end() ? nullptr : &*item;
}

bool isBag(std::uint16_t position) { return position >= kBagFirst && position <= kBagLast; }
// The lower bound is tested first, because the unsigned subtraction would wrap for a smaller id.
bool isEquipmentId(std::uint32_t itemType) {
    return itemType >= kFirstEquipmentId && itemType - kFirstEquipmentId <= kEquipmentIdSpan;
}

// The position names the item as the client still knows it, so for a move it is the old position
// and the value is the new one.
CFMessageWriter itemUpdate(std::uint16_t position, eUPDATE_ITEM_DATA_TYPE type, std::uint16_t value) {
    return messageOf(msg::kUpdateItem).u16(position).u8(static_cast<std::uint8_t>(type)).u16(value);
}

// Answers with (21,17); a refusal is logged with its reason.
void answerEquipRequest(ServerContext& server, Session& session, std::uint32_t operation, const char* what,
                        std::uint32_t result, const std::string& refusal) {
    // An empty reason means there is nothing to log as a refusal; a strengthening step that merely
    // fails uses this too.
    if (!refusal.empty()) server.log(session, std::string(what) + " refused: " + refusal);
    server.send(session, messageOf(msg::kItemResult).u32(result).u32(operation));
}

// Saves the change, or undoes it; whether it was kept.
bool keep(ServerContext& server, CharacterState& c, const CharacterState& before) {
    // The copy must have been taken before the caller's first change, since the whole character is
    // restored from it.
    if (server.accounts().save()) return true;
    c = before;
    return false;
}

}  // namespace

void onEquipItem(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a put-on");
    if (!c) return;
    auto refuse = [&](const std::string& why) {
        answerEquipRequest(server, session, kItemHandleEquip, "put-on", kGameRefused, why);
    };
    const std::uint32_t petId = in.u32(10);
    const std::uint16_t position = in.u16(14);
    // The id is checked before it is narrowed to 16 bits; otherwise 65536 would pass as pet 0. The
    // limit also keeps the highest worn position at 19 x 5 + 4 = 99, just below the bag.
    const SNPCStateInfoToClient* pet = petId < kPetKeyEnd ? findPet(*c, static_cast<std::uint16_t>(petId)) : nullptr;
    if (!pet) return refuse("no pet " + number(petId) + " to dress");
    const SItemInfoToClient* item = isBag(position) ? itemAt(*c, position) : nullptr;
    if (!item) return refuse("no bag item at " + number(position));
    const GLOBAL_ITEM_INFO row = server.world().rules().item(item->itemType);
    // Subtypes 0 to 4 double as the five slots of a pet, so a larger one would land in the next
    // pet's positions.
    if (row.Itemtype == 0 || row.Subtype > kLastEquipmentSubtype)
        return refuse("item " + number(item->itemType) + " is not equipment");
    if (row.Req_lv > pet->level) return refuse("it needs pet level " + number(row.Req_lv));

    // Pet 3 with an item of subtype 2 gives 3 x 5 + 2 = 17.
    const auto worn = static_cast<std::uint16_t>(petId * 5 + row.Subtype);
    // The new item is remembered by index because, once the old item has taken its bag position,
    // two items briefly share that position and a search by position could find the wrong one.
    const auto chosen = static_cast<std::size_t>(item - c->items.data());
    const CharacterState before = *c;
    // A worn item of that kind takes the bag position of the new one.
    if (SItemInfoToClient* old = itemAt(*c, worn)) old->position = position;
    c->items[chosen].position = worn;
    if (!keep(server, *c, before)) return refuse("the accounts file cannot be written");
    server.log(session, "pet " + number(petId) + " put on item " + number(row.Itemtype) + " from " + number(position));
    server.send(session, itemUpdate(position, UPDATE_ITEM_POSITION, worn));
    answerEquipRequest(server, session, kItemHandleEquip, "put-on", kGameDone, std::string());
}

void onUnequipItem(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a take-off");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& why) {
        answerEquipRequest(server, session, kItemHandleUnequip, "take-off", result, why);
    };
    const std::uint16_t to = in.u16(10);
    const std::uint16_t worn = in.u16(12);
    // Only positions below the bag count as worn, so this request cannot move an item that already
    // lies in the bag.
    SItemInfoToClient* item = worn < kBagFirst ? itemAt(*c, worn) : nullptr;
    if (!item) return answer(kGameRefused, "nothing is worn at " + number(worn));
    const std::vector<std::uint16_t> free = freeBagCells(server.world(), *c);
    // Tested before the wanted cell, so that a full bag gets its own result instead of the general
    // refusal.
    if (free.empty()) return answer(kBagFull, "the bag is full");
    // The client chooses the cell, but it must be one the server itself finds free; otherwise two
    // items could end up at one position.
    if (std::find(free.begin(), free.end(), to) == free.end())
        return answer(kGameRefused, "bag position " + number(to) + " is not free");

    const CharacterState before = *c;
    // The pointer stays usable for the log below, because the character is replaced only when the
    // save fails, and that path returns.
    item->position = to;
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.log(session, "took item " + number(item->itemType) + " off " + number(worn) + " to " + number(to));
    server.send(session, itemUpdate(worn, UPDATE_ITEM_POSITION, to));
    answer(kGameDone, std::string());
}

// Every check comes before the first change, so a refusal costs nothing. A step that is carried
// out but fails still takes the silver and the stones, and is answered with its own result.
void onEquipLevelup(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a strengthening step");
    if (!c) return;
    auto refuse = [&](const std::string& why) {
        answerEquipRequest(server, session, kItemHandleLevelup, "strengthening step", kGameRefused, why);
    };
    const GameRules& rules = server.world().rules();
    const std::uint16_t position = in.u16(10);
    const std::uint16_t lucky = in.u16(12);
    const std::uint16_t protect = in.u16(14);
    // The item may be worn or in the bag; positions above the bag are ruled out.
    const SItemInfoToClient* item = position <= kBagLast ? itemAt(*c, position) : nullptr;
    if (!item || !isEquipmentId(item->itemType)) return refuse("no equipment at " + number(position));
    const std::uint8_t level = item->strengthenLevel;
    if (level >= kTopLevel) return refuse("it is at the top level");
    // The row is that of the present level, not of the level to be reached.
    const GLOBAL_STRENGENING_INFO row = rules.strengthening(level);

    std::uint32_t luckyValue = 0;
    if (lucky != kNoStone) {
        const SItemInfoToClient* stone = isBag(lucky) ? itemAt(*c, lucky) : nullptr;
        // Without a stone an empty row stands in, and the next test refuses on the missing stone
        // before it looks at the row.
        const GLOBAL_ITEM_INFO stoneRow = stone ? rules.item(stone->itemType) : GLOBAL_ITEM_INFO();
        if (!stone || stoneRow.Subtype != kLuckyStone) return refuse("no lucky stone at " + number(lucky));
        luckyValue = stoneRow.D_value;
    }
    if (protect != kNoStone) {
        const SItemInfoToClient* stone = isBag(protect) ? itemAt(*c, protect) : nullptr;
        // A protection stone is accepted only from level 4 on, when the level's row names one, and
        // when the stone is exactly that type. A stone that could do nothing refuses the step
        // instead of being used up.
        if (level < kFirstProtectedLevel || row.ProStoneReq == 0 || !stone || stone->itemType != row.ProStoneReq)
            return refuse("no protection stone for level " + number(level) + " at " + number(protect));
    }
    const std::uint32_t cost = rules.levelupCost(*item);
    if (c->avatar.silver < cost) return refuse("it costs " + number(cost) + " silver");

    const GLOBAL_ITEM_DETAIL_INFO detail = rules.itemDetail(*item);
    const std::uint32_t rate = GlobalData::getStrengthenRate(row, detail.Qual, luckyValue);
    // A rate of 50 succeeds and 49 fails.
    const bool success = rate >= kRateToSucceed;
    // A failed step keeps this level when the row takes none, when a protection stone was put, or
    // when the level is already 0, where a subtraction would wrap to 255.
    std::uint8_t after = level;
    if (success) {
        after = static_cast<std::uint8_t>(level + 1);
    } else if (row.LostResult == 1 && protect == kNoStone && level > 0) {
        after = static_cast<std::uint8_t>(level - 1);
    }

    const CharacterState before = *c;
    c->avatar.silver -= cost;
    // Done before the stones are erased, and looked up by position because the earlier pointer is
    // read-only. After an erase that pointer could refer to another item.
    itemAt(*c, position)->strengthenLevel = after;
    std::vector<std::uint16_t> spent;
    // The stones put are used up whether the step succeeds or fails. Their positions are kept,
    // because the delete pushes go out only after the save.
    for (std::uint16_t stone : {lucky, protect}) {
        if (stone == kNoStone) continue;
        c->items.erase(std::find_if(c->items.begin(), c->items.end(),
                                    [stone](const SItemInfoToClient& i) { return i.position == stone; }));
        spent.push_back(stone);
    }
    if (!keep(server, *c, before)) return refuse("the accounts file cannot be written");
    server.log(session, "strengthening of " + number(position) + " at rate " + number(rate) + ": level " +
                            number(level) + " to " + number(after));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    for (std::uint16_t stone : spent) server.send(session, messageOf(msg::kDeleteItem).u16(stone));
    // A failure that loses no level sends no level push; the client then learns of it from the
    // result alone.
    if (after != level) server.send(session, itemUpdate(position, UPDATE_ITEM_STRENGTHEN, after));
    answerEquipRequest(server, session, kItemHandleLevelup, "strengthening step", success ? kGameDone : kLevelupFailed,
                       std::string());
}

// Moves strengthening from the source to the target: the target takes the level the rule gives,
// and the source drops to 0 whatever level it had.
void onEquipInherit(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an inheritance");
    if (!c) return;
    auto refuse = [&](const std::string& why) {
        answerEquipRequest(server, session, kItemHandleInherit, "inheritance", kGameRefused, why);
    };
    const GameRules& rules = server.world().rules();
    const std::uint16_t targetAt = in.u16(10);
    const std::uint16_t level = in.u16(12);
    const std::uint16_t sourceAt = in.u16(14);
    const SItemInfoToClient* target = targetAt <= kBagLast ? itemAt(*c, targetAt) : nullptr;
    const SItemInfoToClient* source = sourceAt <= kBagLast ? itemAt(*c, sourceAt) : nullptr;
    // Naming one position twice is refused, since that item would first be given the level and
    // then be set to 0.
    if (!target || !source || targetAt == sourceAt || !isEquipmentId(target->itemType) ||
        !isEquipmentId(source->itemType))
        return refuse("no pair of equipment at " + number(sourceAt) + " and " + number(targetAt));
    // An already strengthened target would have its level overwritten.
    if (target->strengthenLevel != 0) return refuse("the target is strengthened");
    // The comparison is strict: a target with the same required level as the source is refused.
    if (rules.item(target->itemType).Req_lv <= rules.item(source->itemType).Req_lv)
        return refuse("the target needs no higher level than the source");
    // Widened to 64 bits before the addition, so two large balances cannot wrap to a sum below the
    // price.
    if (std::uint64_t{c->account.giftGold} + c->account.boughtGold < kInheritPrice)
        return refuse("it costs " + number(kInheritPrice) + " gold");
    const std::uint8_t inherited = rules.inheritLevel(*source, *target);
    // The level the client asked for must match the server's own result, so if 5 is asked and the
    // rule gives 4 the request is refused before gold is spent. A rule result of 0 is refused as
    // well, as nothing would be gained.
    if (inherited == 0 || level != inherited)
        return refuse("level " + number(level) + " asked, the rule gives " + number(inherited));

    const CharacterState before = *c;
    spendGold(*c, kInheritPrice);
    itemAt(*c, targetAt)->strengthenLevel = inherited;
    itemAt(*c, sourceAt)->strengthenLevel = 0;
    if (!keep(server, *c, before)) return refuse("the accounts file cannot be written");
    server.log(session,
               "item at " + number(targetAt) + " inherits level " + number(inherited) + " from " + number(sourceAt));
    server.send(session, itemUpdate(targetAt, UPDATE_ITEM_STRENGTHEN, inherited));
    server.send(session, itemUpdate(sourceAt, UPDATE_ITEM_STRENGTHEN, 0));
    // Both balances are pushed, so the client is right however the price was split between them.
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    answerEquipRequest(server, session, kItemHandleInherit, "inheritance", kGameDone, std::string());
}

}  // namespace devserver
