#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Data/PlayerStateTypes.h"
#include "Data/ServerRecords.h"

namespace devserver {

// A good in one of the character's trading-house slots, kept whole so that
// what was put up comes back as it was.
struct __attribute__((packed)) TradeSlot {
    TradeGoodInfo good;         // as the client mirrors it; a running sale's state is its length in ms
    std::int64_t saleEnds;      // the calendar's ms when a running sale ends; 0 for none
    SNPCStateInfoToClient pet;  // the pet, when the good is one
    SItemInfoToClient item;     // else the item
};

// The character's own running refining, kept whole. Its custodians are
// the names the (21,50) record shows, an empty name an empty seat.
struct __attribute__((packed)) OwnRefining {
    std::uint32_t formulaId = 0;  // formula.txt "FormulaID"; 0: none runs
    std::int64_t endsAt = 0;      // the calendar's ms when it is done
    char custodians[8][37] = {};

    bool running() const { return formulaId != 0; }
};

// A pet in a training position: from when, for how many 4-hour units, and
// whether at 120 % (its pet record's training flag and mode bits say so too).
struct TrainingRun {
    std::uint16_t key = 0;
    std::int64_t startMillis = 0;  // the calendar's ms
    std::uint8_t units = 1;
    bool exp120 = false;

    std::int64_t endMillis() const { return startMillis + std::int64_t{units} * 4 * 3600 * 1000; }
    // The ms left at the calendar's `nowMillis`.
    std::uint32_t leftAt(std::int64_t nowMillis) const {
        return endMillis() > nowMillis ? static_cast<std::uint32_t>(endMillis() - nowMillis) : 0;
    }
};

// One character on one game server, kept as the very records the gateway
// sends, so that what is stored is what the client mirrors.
struct CharacterState {
    SAvatarInfoToClient avatar{};
    SPlayerAccountInfoToClient account{};
    SAvatarCDInfoToClient cooldowns{};
    SBuildingInfoToClient buildings{};
    std::array<std::uint32_t, kTechListCount> tech{};
    std::vector<SNPCStateInfoToClient> npcs;  // pet 0 is the main character
    std::vector<SItemInfoToClient> items;
    std::vector<SMissionInfo> missions;
    std::vector<std::uint32_t> petEggs;  // pushed one by one; not empty opens pet catching
    std::vector<TradeSlot> trades;       // slot 0 a bought good, 1 to 4 the sales
    bool discountMallOpened = false;
    // Friends by key; the online byte is kept 0: who is online is asked for.
    std::vector<SFriendInfoToClient> friends;
    std::vector<SMailInfoToClent> mails;
    // When hit-name money may be given again, in seconds since the epoch.
    std::int64_t hitNameMoneyUntil = 0;

    // Seconds of the hit-name money cooldown left at `now` (seconds since the epoch).
    std::uint32_t hitNameMoneyCooldown(std::int64_t now) const {
        return hitNameMoneyUntil > now ? static_cast<std::uint32_t>(hitNameMoneyUntil - now) : 0;
    }
    std::vector<SDragonballInfo> dragonBallTasks;     // today's, keys 0 to n - 1
    bool dragonBallOpen = true;                       // the dragon-ball event runs today
    std::vector<SSpecialTimeToClient> activityTimes;  // the operations open, with their times
    std::vector<SSpecialInfoToClient> activities;     // their progress and states, and the first-charge gift's (4001)
    OwnRefining refining;                             // the one that runs, if any
    std::vector<TrainingRun> trainings;  // one per pet in a training position
    // When the spirit cooldown ends, in the calendar's ms (DevServer's calendarMillis); 0 for none.
    std::int64_t spiritCooldownUntil = 0;
    // The world boss: the damage dealt to it so far, and the calendar's ms
    // until which a new challenge is refused.
    std::uint32_t worldBossDamage = 0;
    std::int64_t worldBossCooldownUntil = 0;

    // Whole seconds of the spirit cooldown left at the calendar's `nowMillis`, the last one begun counted.
    std::uint32_t spiritCooldown(std::int64_t nowMillis) const {
        if (spiritCooldownUntil <= nowMillis) return 0;
        return static_cast<std::uint32_t>((spiritCooldownUntil - nowMillis + 999) / 1000);
    }
    // The resource points the character holds (at most one of each kind), and
    // when the resource war's attack cooldown ends, in the calendar's ms (0 for none).
    std::vector<std::uint32_t> resourcePoints;
    std::int64_t resWarCooldownUntil = 0;

    // Whole seconds of the resource war's cooldown left at the calendar's `nowMillis`.
    std::uint32_t resWarCooldown(std::int64_t nowMillis) const {
        if (resWarCooldownUntil <= nowMillis) return 0;
        return static_cast<std::uint32_t>((resWarCooldownUntil - nowMillis + 999) / 1000);
    }
};

}  // namespace devserver
