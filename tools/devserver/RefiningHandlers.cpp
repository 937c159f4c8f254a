// The refining house's requests. A character runs at most one refining of
// its own, kept in the accounts file; the others' are the world's
// ("Refinings"), as the server keeps them while it runs. Times left follow
// the server's calendar. A start is checked as the client checks it and
// against what the character holds: the pushes that carry what it took come
// before the pet result (21,44) that answers it.

#include <algorithm>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::uint32_t kNpcHandleCompose = 7;
constexpr std::uint32_t kNpcHandleFinishCompose = 8;
// Byte offset of the searched name in the request. The start requests read their own first field
// at the same offset.
constexpr std::size_t kNameAt = 10;
// Caps both the guardian names composeInfo copies and the guardian count composeList reports.
constexpr std::size_t kSeats = 8;
constexpr std::size_t kListPage = 8;
// Normal formulas, one a refining-house level, and the special ones of formula pages.
constexpr std::uint32_t kFirstNormalFormula = 1000000;
// With the range below, normal ids run from 1000000 to 1999999 and special ones from 2000000 to
// 2999999, so no id is both.
constexpr std::uint32_t kFirstSpecialFormula = 2000000;
constexpr std::uint32_t kFormulaRange = 999999;
constexpr std::uint32_t kFormulaPageSubtype = 9;
// Required types strictly between these stand for a whole series.
constexpr std::uint32_t kSeriesRequirementAbove = 8099999;
// Both bounds are exclusive: 8100000 to 8999999 ask for a series, anything else for one exact npc
// type.
constexpr std::uint32_t kSeriesRequirementBelow = 9000000;

// A refining past its end gives 0, never a negative time.
std::int64_t timeLeft(std::int64_t endsAt, std::int64_t now) { return endsAt > now ? endsAt - now : 0; }

// A seat whose first character is zero is free and is skipped, so the names close up: seats 0 and
// 3 taken give a list of two, and the seat numbers are lost.
std::vector<std::string> seated(const OwnRefining& refining) {
    std::vector<std::string> names;
    for (const auto& seat : refining.custodians)
        if (seat[0]) names.push_back(recordText(seat));
    return names;
}

// Why a pet of the character cannot go into a refining for a required type
// at a level; empty when it can.
std::string unfitPet(const DevWorld& world, CharacterState& c, std::uint16_t key, std::uint32_t required,
                     std::uint32_t level) {
    const std::string name = "pet " + std::to_string(key);
    // The pet must be found before the other checks, which all read its record. They stop at the
    // first reason, so a refusal names a single cause.
    const SNPCStateInfoToClient* pet = findPet(c, key);
    if (!pet) return name + " is not owned";
    if (world.isMainCharacter(pet->npcType)) return name + " is the main character";
    if (pet->formationPos != 0) return name + " is in the formation";
    if (pet->trainingState != 0) return name + " is training";
    if (wearsItems(c, key)) return name + " wears equipment";
    const bool series = required > kSeriesRequirementAbove && required < kSeriesRequirementBelow;
    // A series requirement compares the series of both types, so any member of it will do;
    // otherwise the type must match exactly.
    if (series ? world.npcSeries(pet->npcType) != world.npcSeries(required) : pet->npcType != required)
        return name + " is not of npc type " + std::to_string(required);
    // The required level itself is enough: for level 30, a pet at 30 passes and one at 29 does
    // not.
    if (pet->level < level) return name + " is below level " + std::to_string(level);
    return std::string();
}

// The lower bound is tested first because the subtraction is unsigned: 999999 - 1000000 would wrap
// to a huge number instead of going negative.
bool isNormalFormula(std::uint32_t id) { return id >= kFirstNormalFormula && id - kFirstNormalFormula <= kFormulaRange; }
bool isSpecialFormula(std::uint32_t id) {
    return id >= kFirstSpecialFormula && id - kFirstSpecialFormula <= kFormulaRange;
}

// Whether the refining house at its level has unlocked the normal formula.
bool houseUnlocked(const DevWorld& world, const CharacterState& c, std::uint32_t formulaId) {
    // Only the last three digits count as the level, so a stored 6001003 would give 3.
    const std::uint32_t level = c.buildings.refiningHouse % 1000;
    // The loop includes both ends, so level 3 looks up 6001000 to 6001003 and a formula unlocked
    // at a lower level stays available. Level 0 still looks up one row.
    for (std::uint32_t i = 0; i <= level; ++i)
        if (world.rules().formulaSupply(6001000 + i) == formulaId) return true;
    return false;
}

// Starts a refining of the formula with two pets; `page` is the bag position
// of the formula page it takes, 0 for none.
void startRefining(ServerContext& server, Session& session, CharacterState& c, const GLOBAL_FOMULA_INFO& formula,
                   std::uint16_t page, std::uint16_t mainPet, std::uint16_t assistantPet) {
    // An empty refusal reports success; any other text is the reason for refusing. Each path
    // through this function answers exactly once.
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleCompose, "refining start", refusal);
    };
    const DevWorld& world = server.world();
    if (c.refining.running()) return answer("a refining runs already");
    // When both requirements accept the same pet, it would pass both checks below and one pet
    // would pay for two.
    if (mainPet == assistantPet) return answer("the same pet twice");
    std::string unfit = unfitPet(world, c, mainPet, formula.Npctype_Req1, formula.Npctype_Lv_Req1);
    // The assistant is looked at only if the main pet fits, so the main pet's reason is the one
    // given when both fail.
    if (unfit.empty()) unfit = unfitPet(world, c, assistantPet, formula.Npctype_Req2, formula.Npctype_Lv_Req2);
    if (!unfit.empty()) return answer(unfit);
    // Both costs are checked before either is taken, so a refusal for want of soul leaves the
    // silver untouched.
    if (c.avatar.silver < formula.Coin_Cost) return answer("it costs " + std::to_string(formula.Coin_Cost) + " silver");
    if (c.avatar.heroSoul < formula.Soul_Cost) return answer("it costs " + std::to_string(formula.Soul_Cost) + " soul");

    // Copy of the whole character, taken after the last check and before the first change, so that
    // a failed save can undo silver, soul, pets, page and refining together.
    const CharacterState before = c;
    c.avatar.silver -= formula.Coin_Cost;
    c.avatar.heroSoul -= formula.Soul_Cost;
    c.npcs.erase(std::remove_if(c.npcs.begin(), c.npcs.end(),
                                [&](const SNPCStateInfoToClient& p) { return p.key == mainPet || p.key == assistantPet; }),
                 c.npcs.end());
    if (page)
        c.items.erase(std::remove_if(c.items.begin(), c.items.end(),
                                     [&](const SItemInfoToClient& item) { return item.position == page; }),
                      c.items.end());
    // Starting from an empty record clears the custodians of an earlier refining.
    c.refining = OwnRefining{};
    c.refining.formulaId = formula.FormulaID;
    // The cost is in minutes and the calendar in milliseconds: 90 minutes add 5400000. Widening
    // before the multiplication matters, as in 32 bits the product would overflow from 71583
    // minutes on.
    c.refining.endsAt = server.calendarMillis() + std::int64_t{formula.Time_Cost} * 60000;
    // The save comes before any push, so the client never hears of a start that was not written.
    if (!server.accounts().save()) {
        c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "refining " + std::to_string(formula.FormulaID) + " started with pets " +
                            std::to_string(mainPet) + " and " + std::to_string(assistantPet) + " for " +
                            std::to_string(formula.Time_Cost) + " minutes");
    // The pushes carry the new totals, not the amounts taken.
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c.avatar.silver));
    server.send(session, avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c.avatar.heroSoul));
    server.send(session, messageOf(msg::kDeleteNpc).u16(mainPet));
    server.send(session, messageOf(msg::kDeleteNpc).u16(assistantPet));
    if (page) server.send(session, messageOf(msg::kDeleteItem).u16(page));
    answer(std::string());
}

}  // namespace

// Clamps the time at 0 itself, so a caller may pass a raw difference. Custodians beyond the eighth
// are dropped.
CFMessageWriter composeInfo(std::uint32_t formulaId, std::int64_t left, const std::vector<std::string>& custodians) {
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO record;
    record.formulaId = formulaId;
    record.timeLeft = left > 0 ? left : 0;
    for (std::size_t seat = 0; seat < kSeats && seat < custodians.size(); ++seat)
        setRecordText(record.guardians[seat], custodians[seat]);
    return CFMessageWriter().record(record);
}

// Writes up to `count` refinings from `first` on. The header takes `count` as given while the loop
// stops at the end of `running`, so the caller must keep first + count within its size for the two
// to agree. The count travels in one byte.
CFMessageWriter composeList(const std::vector<RunningRefining>& running, std::size_t first, std::size_t count,
                            std::size_t pages, std::int64_t now) {
    CFMessageWriter list = messageOf(msg::kComposeList);
    list.u8(static_cast<std::uint8_t>(count)).u16(static_cast<std::uint16_t>(pages));
    for (std::size_t i = first; i < first + count && i < running.size(); ++i) {
        const RunningRefining& r = running[i];
        SNPCComposeToClient entry{};
        entry.used = 1;
        setRecordText(entry.name, r.owner);
        entry.level = r.level;
        entry.timeLeft = timeLeft(r.endsAt, now);
        // The list tells only how many custodians sit, not who: ten would be reported as 8.
        entry.guardianCount = static_cast<std::uint8_t>(std::min(r.custodians.size(), kSeats));
        list.record(entry);
    }
    return list;
}

void onSearchCompose(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a refining search");
    if (!c) return;
    const std::string name = in.text(kNameAt, kCharacterNameField);
    const std::int64_t now = server.calendarMillis();
    // The own refining, another character's on this server, then the world's.
    const CharacterState* owner = nullptr;
    if (name == recordText(c->avatar.name)) {
        owner = c;
    } else if (const std::int64_t id = server.accounts().characterOwner(session.serverId, name)) {
        owner = server.accounts().character(id, session.serverId);
    }
    // A character found without a running refining does not end the search; the name is still
    // looked for among the world's.
    if (owner && owner->refining.running()) {
        server.send(session, composeInfo(owner->refining.formulaId, timeLeft(owner->refining.endsAt, now),
                                         seated(owner->refining)));
        return;
    }
    for (const RunningRefining& r : server.refinings()) {
        if (r.owner != name) continue;
        server.send(session, composeInfo(r.formulaId, timeLeft(r.endsAt, now), r.custodians));
        return;
    }
    server.log(session, "no refining of " + quotedText(name) + " runs");
    server.send(session, messageOf(msg::kNpcResult).u32(kNpcHandleNotFound).u32(kNpcHandleComposeInfo));
}

void onComposeNormal(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a refining start");
    if (!c) return;
    const std::uint32_t formulaId = in.u32(10);
    // A FormulaID of 0 in the returned row is taken as no such formula.
    const GLOBAL_FOMULA_INFO formula = server.world().rules().formula(formulaId);
    if (formula.FormulaID == 0 || !isNormalFormula(formulaId) || !houseUnlocked(server.world(), *c, formulaId))
        return answerPetRequest(server, session, kNpcHandleCompose, "refining start",
                                "the refining house has not unlocked formula " + std::to_string(formulaId));
    // Page 0: a normal formula takes nothing from the bag.
    startRefining(server, session, *c, formula, 0, in.u16(14), in.u16(16));
}

void onCompose(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a refining start");
    if (!c) return;
    // The bag position is two bytes where a normal start has a four-byte formula id, so the pets
    // follow at 12 and 14 instead of 14 and 16.
    const std::uint16_t position = in.u16(10);
    const auto page = std::find_if(c->items.begin(), c->items.end(),
                                   [position](const SItemInfoToClient& item) { return item.position == position; });
    // The end iterator must not be dereferenced, so a missing page looks up item 0; the check
    // below refuses it whatever that row holds.
    const GLOBAL_ITEM_INFO row = server.world().rules().item(page == c->items.end() ? 0 : page->itemType);
    // The page's item row names its formula in D_value.
    const GLOBAL_FOMULA_INFO formula = server.world().rules().formula(row.D_value);
    if (page == c->items.end() || row.Subtype != kFormulaPageSubtype || formula.FormulaID == 0 ||
        !isSpecialFormula(formula.FormulaID))
        return answerPetRequest(server, session, kNpcHandleCompose, "refining start",
                                "no formula page at position " + std::to_string(position));
    startRefining(server, session, *c, formula, position, in.u16(12), in.u16(14));
}

void onFinishCompose(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a quick finish");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleFinishCompose, "quick finish", refusal);
    };
    if (!c->refining.running()) return answer("no refining runs");
    // Fetched before the refining is cleared, since the formula id is lost with it. The price, the
    // egg and the log all need this row.
    const GLOBAL_FOMULA_INFO formula = server.world().rules().formula(c->refining.formulaId);
    const std::uint32_t price = formula.Fasten_Gold_Cost;
    // Gift and bought gold pay together. The sum is made in 64 bits: 4000000000 + 1000000000 would
    // wrap to 705032704 in 32 and refuse a character who can pay.
    if (std::uint64_t{c->account.giftGold} + c->account.boughtGold < price)
        return answer("it costs " + std::to_string(price) + " gold");

    // Taken before the gold is spent, so a failed save gives back both the gold and the running
    // refining.
    const CharacterState before = *c;
    spendGold(*c, price);
    c->refining = OwnRefining{};
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    // Only the first wanted type is used; front() on an empty list is undefined, hence the 0.
    const std::uint32_t egg = formula.Wanted_Npctype_Create.empty() ? 0 : formula.Wanted_Npctype_Create.front();
    server.log(session, "refining " + std::to_string(formula.FormulaID) + " finished for " + std::to_string(price) +
                            " gold; the egg " + std::to_string(egg) + " is mailed");
    // Both balances are sent, as the price may have come out of either.
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    answer(std::string());
}

void onLookBehelp(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!playingCharacter(server, session, "a look at the refinings")) return;
    const std::vector<RunningRefining>& running = server.refinings();
    // No refinings are answered with the list-end result rather than a list of zero entries.
    if (running.empty()) {
        server.send(session, messageOf(msg::kNpcResult).u32(kNpcHandleListEnd).u32(kNpcHandleComposeList));
        return;
    }
    // Only the first page is sent, and the page count is fixed at 1: with 3 running all 3 go out,
    // with 20 the first 8. Clamping the count to the size keeps the header true to the entries.
    server.send(session, composeList(running, 0, std::min(running.size(), kListPage), 1, server.calendarMillis()));
}

}  // namespace devserver
