// The town's requests: the main-city upgrade and the vigour refill, decided
// by the shipped tables as the client checks them, with the pushes that carry
// the changes before each answer; and the notices. The refining house's
// look-up is RefiningHandlers.cpp's, the opening times of the activities are
// ActivityHandlers.cpp's.

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

constexpr std::uint8_t kMainCity = 0;  // the building byte of (21,56)
constexpr std::uint32_t kBuyVigourJump = 4001;  // the quick-go code of the dragon-ball task a refill counts toward

void pushAvatar(ServerContext& server, Session& session, eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value) {
    server.send(session, avatarUpdate(type, value));
}

void pushAccount(ServerContext& server, Session& session, eUPDATE_ACCOUNT_TYPE type, std::uint32_t value) {
    server.send(session, accountUpdate(type, value));
}

}  // namespace

// The gate that handlers pass first. On null they return without an answer, since the drop is
// already logged. Otherwise the pointer leads into the account store itself: changes made through
// it count at once, but reach the file when the handler calls save().
CharacterState* playingCharacter(ServerContext& server, Session& session, const char* what) {
    CharacterState* character =
        session.inGame ? server.accounts().mutableCharacter(session.accountId, session.serverId) : nullptr;
    if (!character) server.log(session, std::string("dropped ") + what + ": not in the game on this connection");
    return character;
}

// Gift gold goes first and bought gold pays the rest: with 30 gift, 100 bought and a price of 50,
// it takes 30 and 20 and leaves 0 and 80. The two together must cover the price, which the caller
// checks, as nothing here does.
void spendGold(CharacterState& c, std::uint32_t price) {
    const std::uint32_t fromGift = c.account.giftGold < price ? c.account.giftGold : price;
    c.account.giftGold -= fromGift;
    c.account.boughtGold -= price - fromGift;
}

// All refusals come before the first change. After that the price, the vigour, the purchase count
// and the task's progress are changed together and saved once, and the pushes go out ahead of the
// answer.
void onBuyTroop(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a vigour refill");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "vigour refill refused: " + why);
        server.send(session, messageOf(msg::kItemResult).u32(result).u32(kItemHandleBuyTroop));
    };
    const DevWorld& world = server.world();
    const BuildingRow* city = world.building(c->buildings.mainCity);
    // Without a row for the main city the limit is 0, so the first test below refuses the refill
    // as if the vigour were full.
    const std::uint32_t limit = city ? city->vigourMax : 0;
    // The number of the refill being bought, counted from 1: after two purchases today the price
    // of the third is looked up.
    const std::uint32_t next = c->avatar.vigourPurchases + 1u;
    // The last three digits of the building's number are its level, so 1012 asks for the price at
    // level 12.
    const std::uint32_t price = world.vigourPrice(c->buildings.mainCity % 1000, next);
    // Added in 64 bits, because two large 32-bit amounts could overflow and make a rich player
    // look poor.
    const std::uint64_t stones = std::uint64_t{c->account.giftGold} + c->account.boughtGold;
    if (c->avatar.vigour >= limit) return answer(kGameRefused, "vigour is full");
    if (c->avatar.vigourPurchases >= world.vigourRefillsPerDay(c->account.vipLevel))
        return answer(kGameRefused, "no refill left today");
    // A price of 0 means that the table has none for this refill; it is refused, not given away.
    if (price == 0) return answer(kGameRefused, "no price for refill " + std::to_string(next));
    if (stones < price) return answer(kGameRefused, "it costs " + std::to_string(price) + " stones");

    const CharacterState before = *c;
    spendGold(*c, price);
    c->avatar.vigour = limit;
    c->avatar.vigourPurchases = static_cast<std::uint8_t>(next);
    std::vector<coreframework::CFMessageWriter> taskPushes;
    // Counted before the save, so that the task's progress is stored, or put back, together with
    // the purchase. Its pushes are collected and not sent yet: a failed save drops them.
    countDragonBallTask(world, *c, kBuyVigourJump, taskPushes);
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "vigour refilled to " + std::to_string(limit) + " for " + std::to_string(price) + " stones");
    pushAvatar(server, session, UPDATE_AVATAR_VIGOUR, c->avatar.vigour);
    pushAvatar(server, session, UPDATE_AVATAR_VIGOUR_PURCHASES, c->avatar.vigourPurchases);
    pushAccount(server, session, UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold);
    pushAccount(server, session, UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold);
    for (const coreframework::CFMessageWriter& push : taskPushes) server.send(session, push);
    answer(kGameDone, std::string());
}

// The request names just the building. The server works out the next level and its price, and
// checks silver, vigour and map progress before it subtracts anything.
void onBuildingUpgrade(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a building upgrade");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "building upgrade refused: " + why);
        server.send(session, messageOf(msg::kBuildingUpgradeAck).u8(result));
    };
    if (in.u8(10) != kMainCity) return answer(kGameRefused, "only the main city is raised here");
    // Levels are neighbouring building numbers, so the next row is the current number plus 1, and
    // a missing row means that the top is reached.
    const std::uint32_t next = c->buildings.mainCity + 1;
    const BuildingRow* row = server.world().building(next);
    if (!row) return answer(kGameRefused, "the main city is at its top level");
    if (c->avatar.silver < row->silver)
        return answer(kGameRefused, "it costs " + std::to_string(row->silver) + " silver");
    if (c->avatar.vigour < row->vigour)
        return answer(kGameRefused, "it costs " + std::to_string(row->vigour) + " vigour");
    // A mapPassed of 0 asks for no map. Otherwise the progress must have reached that number;
    // equal is enough.
    if (row->mapPassed && c->avatar.mainLineProgress < row->mapPassed)
        return answer(kGameRefused, "map " + std::to_string(row->mapPassed) + " is not passed");

    const CharacterState before = *c;
    c->avatar.silver -= row->silver;
    c->avatar.vigour -= row->vigour;
    c->buildings.mainCity = next;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "main city raised to level " + std::to_string(next % 1000));
    pushAvatar(server, session, UPDATE_AVATAR_SILVER, c->avatar.silver);
    pushAvatar(server, session, UPDATE_AVATAR_VIGOUR, c->avatar.vigour);
    // Carries the full building number, not the level that the log line shows.
    server.send(session, messageOf(msg::kUpdateBuilding).u8(BUILDING_DATA_MAIN_CITY).u32(next));
    answer(kGameDone, std::string());
}

// Two messages share this handler and are told apart by category and id. Neither changes anything
// nor gets an answer.
void onClickNotice(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a notice")) return;
    server.log(session, in.is(msg::kClickSecretary.category, msg::kClickSecretary.id) ? "the secretary was opened"
                                                                                      : "the quick battle was used");
}

}  // namespace devserver
