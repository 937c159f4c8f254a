// The raising screens' requests: the training, the skills, the talents and
// the spirit. Each is checked as the client checks it and against what the
// character holds; the pushes that carry a change come before the answer,
// and a change the accounts file cannot keep is undone.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

constexpr std::uint32_t kTechBase = 1000000;
constexpr std::uint32_t kTalents = 5;
// A talent row that asks for a room of this level or higher is refused whatever room the character
// has.
constexpr std::uint32_t kTopRoomLevel = 100;
constexpr std::uint16_t kNoBook = 0xffff;  // (21,43): the slot's skill is forgotten
constexpr std::uint32_t kSlotLocked = 0;
constexpr std::uint32_t kSlotOpen = 1;  // open and empty; any other value a skill
constexpr std::uint32_t kBookSubtype = 8;
constexpr std::uint32_t kForgetPrice = 10;
constexpr std::uint32_t kFirstSlotLevel = 5;
constexpr std::size_t kSkillSlots = 4;

// The slot (1 to 5) of a talent's tech value, 0 for a value of no talent.
std::uint32_t talentSlot(std::uint32_t techValue) {
    // The millions must be 1 and the thousands give the slot: 1003002 / 1000 is 1003, and % 1000
    // leaves slot 3. 1006001 gives 6, which is above kTalents, so the result is 0.
    if (techValue / kTechBase != 1) return 0;
    const std::uint32_t slot = techValue / 1000 % 1000;
    return slot >= 1 && slot <= kTalents ? slot : 0;
}

// Slots are counted from 0 in the code and from 1 in the log.
std::string slotName(std::size_t slot) { return "slot " + std::to_string(slot + 1); }

// The field type is counted up from UPDATE_NPC_SKILL1, so the skill enumerators must stay
// consecutive. The slot must be below kSkillSlots; the callers check or derive it so.
coreframework::CFMessageWriter skillSlotUpdate(const SNPCStateInfoToClient& pet, std::size_t slot) {
    return messageOf(msg::kUpdateNpc)
        .u16(pet.key)
        .u8(static_cast<std::uint8_t>(UPDATE_NPC_SKILL1 + static_cast<int>(slot)))
        .u32(pet.skill[slot]);
}

// Called after a successful save, so the client hears of a spending only once it is kept. Both
// balances go out, because a price may be drawn from either.
void goldPushes(ServerContext& server, Session& session, const CharacterState& c) {
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold));
}

// Widened before the addition, so the sum of the two balances cannot wrap. The price checks
// compare against this before spendGold is called.
std::uint64_t goldOf(const CharacterState& c) { return std::uint64_t{c.account.giftGold} + c.account.boughtGold; }

}  // namespace

// ----------------------------------------------------------------- training

namespace {

constexpr std::uint32_t kMostTrainingPositions = 5;
constexpr std::uint32_t kQuickTrainingPrice = 20;
constexpr std::uint32_t kExp120PerUnit = 20;
constexpr std::uint8_t kMode120 = 2;

// One bit tells the length and another the 120 % mode: 6 units at 120 % give 16 | 2 = 18. Any
// count but 1 and 2 falls to 16, so the caller must have let through only 1, 2 and 6.
std::uint8_t modeBits(std::uint8_t units, bool exp120) {
    const std::uint8_t length = units == 1 ? 4 : units == 2 ? 8 : 16;
    return static_cast<std::uint8_t>(length | (exp120 ? kMode120 : 0));
}

// Finds the run by the pet's key, or gives nullptr. The pointer leads into the list of runs and
// must not be used after an erase from it.
TrainingRun* findRun(CharacterState& c, std::uint16_t key) {
    const auto run =
        std::find_if(c.trainings.begin(), c.trainings.end(), [key](const TrainingRun& r) { return r.key == key; });
    return run == c.trainings.end() ? nullptr : &*run;
}

coreframework::CFMessageWriter petUpdate(std::uint16_t key, eUPDATE_NPC_DATA_TYPE type, std::uint32_t value) {
    return messageOf(msg::kUpdateNpc).u16(key).u8(static_cast<std::uint8_t>(type)).u32(value);
}

// Gives a pet experience and the levels it covers, by the client's rule;
// appends the pushes of its experience and (when it changed) its level.
void grantExp(const DevWorld& world, CharacterState& c, std::uint16_t key, std::uint32_t exp,
              std::vector<coreframework::CFMessageWriter>& pushes) {
    SNPCStateInfoToClient* pet = findPet(c, key);
    if (!pet) return;
    pet->exp += exp;
    const std::uint32_t before = pet->level;
    const GameRules& rules = world.rules();
    // The need is asked again after each level, since the pet's new level can change it. If the
    // needs were 100 and then 120, 250 experience would give two levels and leave 30. A need of 0
    // ends the climb, and the experience then stays as it is.
    for (std::uint32_t needed = rules.levelUpExp(rules.petDetail(c, key)); needed != 0 && pet->exp >= needed;
         needed = rules.levelUpExp(rules.petDetail(c, key))) {
        pet->exp -= needed;
        ++pet->level;
    }
    // Pushed after the loop, so it carries what is left once the levels are paid for. It goes out
    // even when no level was gained.
    pushes.push_back(petUpdate(key, UPDATE_NPC_EXP, pet->exp));
    if (pet->level != before) pushes.push_back(petUpdate(key, UPDATE_NPC_LEVEL, pet->level));
}

std::uint32_t trainingHouseLevel(const CharacterState& c) {
    return GlobalData::getBuildingLevel(c.buildings.trainingHouse);
}

}  // namespace

void onNpcTrain(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a training start");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleTrain, "training start", refusal);
    };
    // The mode flag is byte 10, the pet's key bytes 11 and 12, and the number of 4-hour units byte
    // 13.
    const bool exp120 = in.u8(10) != 0;
    const std::uint16_t key = in.u16(11);
    const std::uint8_t units = in.u8(13);
    const SNPCStateInfoToClient* pet = findPet(*c, key);
    if (!pet) return answer("pet " + std::to_string(key) + " is not owned");
    if (pet->trainingState != 0) return answer("pet " + std::to_string(key) + " is training");
    // The lengths on offer are 4, 8 and 24 hours. modeBits relies on this check.
    if (units != 1 && units != 2 && units != 6) return answer(std::to_string(units) + " units is no duration");
    if (units > server.world().rules().vip(c->account.vipLevel).TraningTimeLast)
        return answer("the VIP level allows no " + std::to_string(units * 4) + " hours");
    if (c->trainings.size() >= c->avatar.trainingPositions) return answer("no training position is free");
    const GLOBAL_BUILDINGTYPE_INFO house = server.world().rules().buildingType(c->buildings.trainingHouse);
    // Multiplied in 64 bits so that the price cannot wrap. Once the silver is known to cover it,
    // it fits the 32-bit cast below.
    const std::uint64_t silver = std::uint64_t{house.TrainingCoinCost} * units;
    if (c->avatar.silver < silver) return answer("it costs " + std::to_string(silver) + " silver");
    // The house's level is a ceiling: a pet that has reached it cannot start.
    if (pet->level >= trainingHouseLevel(*c)) return answer("the pet is not below the training house's level");
    // The 120 % mode costs gold for every unit, so 6 units cost 120; the normal mode costs silver
    // alone.
    const std::uint32_t gold = exp120 ? units * kExp120PerUnit : 0;
    if (goldOf(*c) < gold) return answer("it costs " + std::to_string(gold) + " gold");

    // Every refusal above leaves the character untouched. From here on the silver, the gold, the
    // run and the pet change together, and this copy restores them together.
    const CharacterState before = *c;
    c->avatar.silver -= static_cast<std::uint32_t>(silver);
    if (gold) spendGold(*c, gold);
    // The run records when it began, its length and its mode, but no experience: onNpcTrainCalcExp
    // works that out when the training is stopped.
    TrainingRun run;
    run.key = key;
    run.startMillis = server.calendarMillis();
    run.units = units;
    run.exp120 = exp120;
    c->trainings.push_back(run);
    // Looked up again because the checks held the pet through a pointer to const.
    SNPCStateInfoToClient* trained = findPet(*c, key);
    trained->trainingState = 1;
    trained->stateByte = modeBits(units, exp120);
    // Asked for the moment of the start, so the pet shows the run's time from its beginning.
    trained->timedStateLeft = run.leftAt(run.startMillis);
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " trains for " + std::to_string(units * 4) + " hours" +
                            (exp120 ? " at 120 %" : ""));
    server.send(session, petUpdate(key, UPDATE_NPC_TRAINING, 1));
    server.send(session, petUpdate(key, UPDATE_NPC_STATE, trained->stateByte));
    server.send(session, petUpdate(key, UPDATE_NPC_TIME_LEFT, trained->timedStateLeft));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    // A normal run spends no gold, so the balances are left out.
    if (gold) goldPushes(server, session, *c);
    answer(std::string());
}

void onNpcTrainQuick(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a quick training");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleTrainQuick, "quick training", refusal);
    };
    const std::uint16_t key = in.u16(10);
    const SNPCStateInfoToClient* pet = findPet(*c, key);
    // The pet must exist and have a run. The run is only a condition here: its start and length
    // stay as they are, so the later stop still pays its minutes.
    if (!pet || !findRun(*c, key)) return answer("pet " + std::to_string(key) + " is not training");
    if (pet->level >= trainingHouseLevel(*c)) return answer("the pet is not below the training house's level");
    // Kept in a variable because the counter is lowered below, while the choice of pushes at the
    // end still depends on how this training was paid.
    const bool free = c->avatar.freeQuickTrainings > 0;
    if (!free && goldOf(*c) < kQuickTrainingPrice)
        return answer("it costs " + std::to_string(kQuickTrainingPrice) + " gold");

    const CharacterState before = *c;
    std::vector<coreframework::CFMessageWriter> pushes;
    if (free) {
        --c->avatar.freeQuickTrainings;
    } else {
        spendGold(*c, kQuickTrainingPrice);
    }
    // A fifth of a 4-hour unit's experience; never a critical one here.
    const GLOBAL_BUILDINGTYPE_INFO house = server.world().rules().buildingType(c->buildings.trainingHouse);
    // Rounded down: a Traning_Exp of 1234 gives 246.8, so 246.
    const auto exp = static_cast<std::uint32_t>(std::floor(house.Traning_Exp * 0.2));
    // The pushes are collected, not sent, since the save can still fail and undo the experience
    // they report.
    grantExp(server.world(), *c, key, exp, pushes);
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " quick-trained for " + std::to_string(exp) + " experience");
    for (const auto& push : pushes) server.send(session, push);
    // Only what paid for the training is pushed: the free count or the gold.
    if (free) {
        server.send(session, avatarUpdate(UPDATE_AVATAR_FREE_QUICK_TRAININGS, c->avatar.freeQuickTrainings));
    } else {
        goldPushes(server, session, *c);
    }
    answer(std::string());
}

void onNpcTrainCalcExp(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a training stop");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleTrainCalcExp, "training stop", refusal);
    };
    const std::uint16_t key = in.u16(10);
    const TrainingRun* run = findRun(*c, key);
    // Checking the pet as well as the run lets the second findPet below be used without a null
    // test.
    if (!findPet(*c, key) || !run) return answer("pet " + std::to_string(key) + " is not training");

    // There is no demand that the run be over: stopping early is allowed and pays for the minutes
    // so far.
    const CharacterState before = *c;
    // The minutes trained, at most the run's; 4 hours earn the house's Traning_Exp.
    const std::int64_t now = std::min(server.calendarMillis(), run->endMillis());
    // Only whole minutes count, so 90 minutes and 59 seconds are 90. A clock that stands before
    // the start gives 0 rather than a negative number, which the unsigned cast below would make
    // huge.
    const std::int64_t minutes = std::max<std::int64_t>(0, now - run->startMillis) / 60000;
    // The house as it is now sets the rate, not as it was when the run began.
    const GLOBAL_BUILDINGTYPE_INFO house = server.world().rules().buildingType(c->buildings.trainingHouse);
    // Multiplied before the division, so short runs are not rounded to nothing. With a Traning_Exp
    // of 1000, 90 minutes earn 1000 * 90 / 240 = 375, and the 120 % mode makes that 450.
    std::uint64_t exp = std::uint64_t{house.Traning_Exp} * static_cast<std::uint64_t>(minutes) / 240;
    if (run->exp120) exp = exp * 12 / 10;
    // The run's start and mode were read above; after the erase the pointer must not be used.
    c->trainings.erase(c->trainings.begin() + (run - c->trainings.data()));
    SNPCStateInfoToClient* pet = findPet(*c, key);
    // Clears the three fields that onNpcTrain set. A trainingState left at 1 would bar the pet
    // from training again.
    pet->trainingState = 0;
    pet->stateByte = 0;
    pet->timedStateLeft = 0;
    std::vector<coreframework::CFMessageWriter> pushes;
    // Capped at the largest 32-bit value, since a plain cast would drop the upper bits.
    grantExp(server.world(), *c, key, static_cast<std::uint32_t>(std::min<std::uint64_t>(exp, 0xffffffffu)), pushes);
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " stopped training after " + std::to_string(minutes) +
                            " minutes, " + std::to_string(exp) + " experience");
    // The end of the training is told before the experience and level it earned.
    server.send(session, petUpdate(key, UPDATE_NPC_TRAINING, 0));
    server.send(session, petUpdate(key, UPDATE_NPC_STATE, 0));
    server.send(session, petUpdate(key, UPDATE_NPC_TIME_LEFT, 0));
    for (const auto& push : pushes) server.send(session, push);
    answer(std::string());
}

void onOpenTrainBag(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a training position purchase");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleOpenTrainBag, "training position purchase", refusal);
    };
    // The number of open positions is the index into both tables below, where it finds the terms
    // of the next one.
    const std::uint32_t open = c->avatar.trainingPositions;
    // The second position comes with the main city; the third and fourth need VIP 2 and 4.
    static constexpr std::uint32_t kPrices[] = {0, 0, 50, 200, 500, 0};
    // With 3 open, the fourth costs 200 gold and needs VIP 2; with 4 open, the fifth costs 500 and
    // needs VIP 4.
    static constexpr std::uint32_t kVipNeeded[] = {0, 0, 0, 2, 4, 0};
    // The limit is tested first, which keeps the index inside the tables. A price of 0 marks a
    // position not sold here, as with 0 or 1 open.
    if (open >= kMostTrainingPositions || kPrices[open] == 0)
        return answer("position " + std::to_string(open + 1) + " is not for sale");
    if (c->account.vipLevel < kVipNeeded[open])
        return answer("position " + std::to_string(open + 1) + " needs VIP " + std::to_string(kVipNeeded[open]));
    if (goldOf(*c) < kPrices[open]) return answer("it costs " + std::to_string(kPrices[open]) + " gold");

    const CharacterState before = *c;
    spendGold(*c, kPrices[open]);
    c->avatar.trainingPositions = static_cast<std::uint8_t>(open + 1);
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "training position " + std::to_string(open + 1) + " bought");
    goldPushes(server, session, *c);
    server.send(session, avatarUpdate(UPDATE_AVATAR_TRAINING_POSITIONS, c->avatar.trainingPositions));
    answer(std::string());
}

// ------------------------------------------------------------------- skills

void onLearnSkill(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a skill request");
    if (!c) return;
    // One field serves two requests: kNoBook asks to forget, any other value is the item position
    // of the book to learn from.
    const std::uint16_t position = in.u16(10);
    const bool forget = position == kNoBook;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleLearnSkill, forget ? "forget" : "learn", refusal);
    };
    const std::uint16_t key = in.u16(12);
    const std::size_t slot = in.u8(14);
    SNPCStateInfoToClient* pet = findPet(*c, key);
    if (!pet) return answer("pet " + std::to_string(key) + " is not owned");
    // The slot comes from the message and indexes the pet's skills below, so it must be checked
    // before either branch.
    if (slot >= kSkillSlots) return answer("a pet has no " + slotName(slot));

    // Taken before the branches because both need it. A refusal that comes before the first change
    // has nothing to restore.
    const CharacterState before = *c;
    if (forget) {
        // Locked and open are marks, not skills, so neither can be forgotten.
        if (pet->skill[slot] == kSlotLocked || pet->skill[slot] == kSlotOpen)
            return answer(slotName(slot) + " holds no skill");
        if (goldOf(*c) < kForgetPrice) return answer("it costs " + std::to_string(kForgetPrice) + " gold");
        spendGold(*c, kForgetPrice);
        // The slot stays open: a new skill can be learnt there without paying for the opening
        // again.
        pet->skill[slot] = kSlotOpen;
        if (!server.accounts().save()) {
            *c = before;
            return answer("the accounts file cannot be written");
        }
        server.log(session, "pet " + std::to_string(key) + " forgot the skill of " + slotName(slot));
        goldPushes(server, session, *c);
        server.send(session, skillSlotUpdate(*findPet(*c, key), slot));
        return answer(std::string());
    }

    const auto book = std::find_if(c->items.begin(), c->items.end(),
                                   [position](const SItemInfoToClient& item) { return item.position == position; });
    if (book == c->items.end()) return answer("no item at position " + std::to_string(position));
    // The item's row tells whether it is a book, and its D_value names the skill the book teaches.
    const GLOBAL_ITEM_INFO row = server.world().rules().item(book->itemType);
    if (row.Subtype != kBookSubtype) return answer("item " + std::to_string(book->itemType) + " is no skill book");
    const GLOBAL_SKILL_INFO skill = server.world().rules().skill(row.D_value);
    // A SkillID of 0 marks a skill without a row. Going on would write 0 into the slot, which
    // means locked.
    if (skill.SkillID == 0) return answer("skill.txt has no skill " + std::to_string(row.D_value));
    // A held skill is not overwritten; it has to be forgotten first.
    if (pet->skill[slot] != kSlotOpen) return answer(slotName(slot) + " is not open and empty");
    const std::uint32_t series = server.world().npcSeries(pet->npcType);
    // A requirement of 0 fits every series.
    if (skill.Series_Req != 0 && static_cast<std::uint32_t>(skill.Series_Req) != series)
        return answer("the skill is for series " + std::to_string(skill.Series_Req));
    // The price grows with the skill's Qual and the pet's level: Qual 2 at level 10 costs 3 * 10 *
    // 200 = 6000 silver.
    const std::uint64_t cost = std::uint64_t{skill.Qual + 1} * pet->level * 200;
    if (c->avatar.silver < cost) return answer("it costs " + std::to_string(cost) + " silver");

    c->avatar.silver -= static_cast<std::uint32_t>(cost);
    // The book is used up. The iterator is invalid after this, so what follows works with the
    // skill row and the position from the message.
    c->items.erase(c->items.begin() + (book - c->items.begin()));
    pet = findPet(*c, key);
    pet->skill[slot] = skill.SkillID;
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "pet " + std::to_string(key) + " learnt skill " + std::to_string(skill.SkillID) + " in " +
                            slotName(slot));
    server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    // The client is told to drop the book by its position, the same value it sent.
    server.send(session, messageOf(msg::kDeleteItem).u16(position));
    server.send(session, skillSlotUpdate(*pet, slot));
    answer(std::string());
}

void onOpenNpcSkill(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a skill slot opening");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        answerPetRequest(server, session, kNpcHandleOpenNpcSkill, "skill slot opening", refusal);
    };
    const std::uint16_t key = in.u16(10);
    SNPCStateInfoToClient* pet = findPet(*c, key);
    if (!pet) return answer("pet " + std::to_string(key) + " is not owned");
    // The main character is turned away here, so the gold prices below concern the other pets.
    if (server.world().isMainCharacter(pet->npcType)) return answer("the main character's slots open by level");
    if (pet->level < kFirstSlotLevel) return answer("the pet is below level 5");
    // The record is packed: its slots are read by value.
    std::array<std::uint32_t, kSkillSlots> slots{};
    for (std::size_t i = 0; i < kSkillSlots; ++i) slots[i] = pet->skill[i];
    // Slots that hold a skill count as open too. The result is 0 to 4, which the price table
    // covers in full.
    const auto open =
        std::count_if(slots.begin(), slots.end(), [](std::uint32_t value) { return value != kSlotLocked; });
    // Indexed by the number of open slots: 1 open makes the next cost 20, 2 make it 50 and 3 make
    // it 100. With none or all four open the price is 0 and the request is refused.
    static constexpr std::uint32_t kPrices[] = {0, 20, 50, 100, 0};
    const std::uint32_t price = kPrices[open];
    if (price == 0) return answer(std::to_string(open) + " slots are open");
    if (goldOf(*c) < price) return answer("it costs " + std::to_string(price) + " gold");

    const CharacterState before = *c;
    spendGold(*c, price);
    pet = findPet(*c, key);
    // The first locked slot is taken. The price check leaves 1 to 3 open, so there is one: for
    // slots {1, 1, 0, 0} the price is 50 and index 2, the third slot, opens.
    const auto slot = static_cast<std::size_t>(std::find(slots.begin(), slots.end(), kSlotLocked) - slots.begin());
    pet->skill[slot] = kSlotOpen;
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session,
               "pet " + std::to_string(key) + " opened " + slotName(slot) + " for " + std::to_string(price) + " gold");
    goldPushes(server, session, *c);
    server.send(session, skillSlotUpdate(*pet, slot));
    answer(std::string());
}

// ------------------------------------------------------------------ talents

void onTechUplevel(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a talent raise");
    if (!c) return;
    // Talents have their own answer, with 0 for done and 1 for refused, instead of the pet result.
    auto answer = [&](const std::string& refusal) {
        if (!refusal.empty()) server.log(session, "talent raise refused: " + refusal);
        server.send(session, messageOf(msg::kTechUplevelAck).u32(refusal.empty() ? 0 : 1));
    };
    const std::uint32_t techId = in.u32(10);
    // A slot of 0 must be refused before slot - 1 is used as an index.
    const std::uint32_t slot = talentSlot(techId);
    if (slot == 0) return answer("tech " + std::to_string(techId) + " is no talent's");
    const std::uint32_t held = c->tech[slot - 1];
    // A talent not yet held starts at level 1: slot 3 gives 1000000 + 3000 + 1 = 1003001. A held
    // 1003004 leads to 1003005.
    const std::uint32_t next = held != 0 ? held + 1 : kTechBase + slot * 1000 + 1;
    // The client names the level it wants, but only the very next one is accepted, so a repeated
    // request cannot pay twice for the same level.
    if (techId != next) return answer("tech " + std::to_string(techId) + " is not the talent's next level");
    const GLOBAL_TECH_INFO row = server.world().rules().tech(techId);
    // A TechID of 0 means there is no such row, which also stops a talent that has no further
    // level.
    if (row.TechID == 0) return answer("tech.txt has no tech " + std::to_string(techId));
    const std::uint32_t room = GlobalData::getBuildingLevel(c->buildings.techRoom);
    if (row.Req_Tech_room_Lv >= kTopRoomLevel || row.Req_Tech_room_Lv > room)
        return answer("it needs a tech room of level " + std::to_string(row.Req_Tech_room_Lv));
    if (c->avatar.heroSoul < row.Soul_cost) return answer("it costs " + std::to_string(row.Soul_cost) + " soul");

    const CharacterState before = *c;
    c->avatar.heroSoul -= row.Soul_cost;
    c->tech[slot - 1] = techId;
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "talent " + std::to_string(slot) + " raised to " + std::to_string(techId));
    server.send(session, avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c->avatar.heroSoul));
    // The value held before the change decides: the first level is a new tech for the client, a
    // later one replaces what it has.
    server.send(session, messageOf(held != 0 ? msg::kUpdateTech : msg::kAddTech).u32(techId));
    answer(std::string());
}

// ------------------------------------------------------------------- spirit

namespace {

constexpr std::uint32_t kFirstSpiritStep = 110011;
constexpr std::uint32_t kBreakPoint = 6;

// The step after the spirit value V: the first one, the next point of the
// stage, or after a break the next stage's first point.
std::uint32_t nextSpiritStep(std::uint32_t spirit) {
    // A value of 0 means that no step has been taken yet.
    if (spirit == 0) return kFirstSpiritStep;
    // The last digit is the point within the stage: 110011 goes on to 110012, and from the break
    // at 110016 adding 5 leads to 110021.
    return spirit % 10 == kBreakPoint ? spirit + 5 : spirit + 1;
}

std::uint32_t mainCharacterLevel(const DevWorld& world, const CharacterState& c) {
    for (const SNPCStateInfoToClient& pet : c.npcs)
        if (world.isMainCharacter(pet.npcType)) return pet.level;
    // Without a main character the level counts as 0, so a step that asks for any level is
    // refused.
    return 0;
}

}  // namespace

void onUpgradeSpirit(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a spirit step");
    if (!c) return;
    auto answer = [&](const std::string& refusal) {
        if (!refusal.empty()) server.log(session, "spirit step refused: " + refusal);
        server.send(session, messageOf(msg::kUpgradeSpiritAck).u8(refusal.empty() ? 0 : 1));
    };
    // The step follows from the stored value alone; nothing is read from the message, so the
    // client cannot choose or skip a step.
    const std::uint32_t step = nextSpiritStep(c->buildings.spirit);
    const GLOBAL_SPIRIT_INFO row = server.world().rules().spirit(step);
    // A SpiritID of 0 means the computed step has no row, so the spirit can go no further.
    if (row.SpiritID == 0) return answer("no step follows " + std::to_string(c->buildings.spirit));
    // A SpiritReq of 0 asks for no earlier step.
    if (row.SpiritReq != 0 && row.SpiritReq != c->buildings.spirit)
        return answer("step " + std::to_string(step) + " needs step " + std::to_string(row.SpiritReq));
    if (mainCharacterLevel(server.world(), *c) < row.ChaLvReq)
        return answer("step " + std::to_string(step) + " needs the main character at level " +
                      std::to_string(row.ChaLvReq));
    // Read once, so the cooldown check and the new cooldown's end rest on the same moment.
    const std::int64_t now = server.calendarMillis();
    if (c->spiritCooldown(now) != 0)
        return answer(std::to_string(c->spiritCooldown(now)) + " s of the cooldown are left");
    if (c->avatar.heroSoul < row.SoulCost) return answer("it costs " + std::to_string(row.SoulCost) + " soul");

    const CharacterState before = *c;
    c->avatar.heroSoul -= row.SoulCost;
    c->buildings.spirit = step;
    // The row gives seconds and the clock milliseconds: a CD of 90 ends 90000 after now. It is
    // widened before the multiplication so that a long one cannot overflow.
    c->spiritCooldownUntil = row.CD ? now + std::int64_t{row.CD} * 1000 : 0;
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    server.log(session, "spirit step " + std::to_string(step) + " done");
    server.send(session, avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c->avatar.heroSoul));
    server.send(session, messageOf(msg::kUpdateBuilding).u8(BUILDING_DATA_SPIRIT).u32(step));
    server.send(session, cooldownUpdate(UPDATE_AVATAR_CD_SPIRIT, row.CD));
    answer(std::string());
}

void onClearSpiritCooldown(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a spirit cooldown clearing");
    if (!c) return;
    // Each outcome has its own code: 0 cleared, 1 nothing to clear, 2 too little gold, 3 not
    // saved. The text goes to the log only.
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != 0) server.log(session, "spirit cooldown clearing refused: " + why);
        server.send(session, messageOf(msg::kClearSpiritCooldownAck).u8(result));
    };
    const std::uint32_t left = c->spiritCooldown(server.calendarMillis());
    if (left == 0) return answer(1, "no cooldown runs");
    // Two gold for every minute begun, as the client prices it.
    const std::uint32_t price = 2 * ((left + 59) / 60);
    if (goldOf(*c) < price) return answer(2, "it costs " + std::to_string(price) + " gold");

    const CharacterState before = *c;
    spendGold(*c, price);
    c->spiritCooldownUntil = 0;
    if (!server.accounts().save()) {
        *c = before;
        return answer(3, "the accounts file cannot be written");
    }
    server.log(session, "spirit cooldown cleared for " + std::to_string(price) + " gold");
    goldPushes(server, session, *c);
    // A cooldown of 0 tells the client that the next step need not wait.
    server.send(session, cooldownUpdate(UPDATE_AVATAR_CD_SPIRIT, 0));
    answer(0, std::string());
}

}  // namespace devserver
