// The random-monster roulette (RndBattleScene): an exploration is paid as the
// client checks its price, stops on the world's next roulette slot, and gives
// that slot's reward before its answer, or answers and fights the slot's
// monster map at once (the client asks for no record). The tutorial's
// exploration meets the first monster of the area's first point.

#include <algorithm>

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// What an exploration costs ("CostType" of Rotary.txt).
constexpr std::uint32_t kCostSilver = 1;
constexpr std::uint32_t kCostStones = 2;
constexpr std::uint32_t kCostVigour = 3;
constexpr std::uint32_t kCostSouls = 4;
// No slot of the roulette: the client ends the exploration without a result.
constexpr std::uint8_t kNoSlot = 255;

void answer(ServerContext& server, Session& session, std::uint8_t slot) {
    server.send(session, messageOf(msg::kRandEventAck).u8(slot));
}

void refuse(ServerContext& server, Session& session, const std::string& why) {
    server.log(session, "exploration refused: " + why);
    answer(server, session, kNoSlot);
}

// Takes the price from the character; false with `why` when it falls short.
bool pay(CharacterState& c, const GLOBAL_ROTARY_INFO& roulette, std::vector<CFMessageWriter>& pushes,
         std::string& why) {
    const std::uint32_t cost = roulette.Cost;
    switch (roulette.CostType) {
        case kCostSilver:
            if (c.avatar.silver < cost) break;
            c.avatar.silver -= cost;
            pushes.push_back(avatarUpdate(UPDATE_AVATAR_SILVER, c.avatar.silver));
            return true;
        case kCostStones:
            if (std::uint64_t{c.account.giftGold} + c.account.boughtGold < cost) break;
            spendGold(c, cost);
            pushes.push_back(accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
            pushes.push_back(accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold));
            return true;
        case kCostVigour:
            if (c.avatar.vigour < cost) break;
            c.avatar.vigour -= cost;
            pushes.push_back(avatarUpdate(UPDATE_AVATAR_VIGOUR, c.avatar.vigour));
            return true;
        case kCostSouls:
            if (c.avatar.heroSoul < cost) break;
            c.avatar.heroSoul -= cost;
            pushes.push_back(avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c.avatar.heroSoul));
            return true;
        default:
            // As the client: a type it does not know costs nothing.
            return true;
    }
    why = "it costs " + std::to_string(cost) + " of cost type " + std::to_string(roulette.CostType);
    return false;
}

std::uint32_t monsterMapOf(const GLOBAL_ROTARY_INFO& roulette, std::uint32_t slot) {
    for (const GLOBAL_ROTARY_MAP& entry : roulette.Maps)
        if (entry.host == slot + 1) return entry.map;
    return 0;
}

// Gives what the slot holds and sends it: a reward before the answer, or the
// answer and then the monster's battle. False, with nothing sent and `why`
// set, when the reward cannot be given or the accounts file not written; the
// caller undoes the character.
bool stopOn(ServerContext& server, Session& session, CharacterState& c, const GLOBAL_ROTARY_INFO& roulette,
            std::uint32_t slot, std::vector<CFMessageWriter> pushes, std::string& why) {
    const std::uint32_t map = monsterMapOf(roulette, slot);
    if (map == 0) {
        for (const GLOBAL_ROTARY_ITEM& entry : roulette.Rewards)
            if (entry.host == slot + 1 &&
                !grantRewards(server.world(), c, {GLOBAL_ITEM_REWARD{entry.item, entry.count}}, pushes, why))
                return false;
    }
    if (!server.accounts().save()) {
        why = "the accounts file cannot be written";
        return false;
    }
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.log(session, "roulette " + std::to_string(roulette.RotaryID) + " stops on slot " + std::to_string(slot));
    answer(server, session, static_cast<std::uint8_t>(slot));
    if (map != 0) sendMapBattle(server, session, c, map);
    return true;
}

}  // namespace

void onRandEvent(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an exploration");
    if (!c) return;
    const std::uint32_t rotaryId = in.u32(10);
    const GLOBAL_ROTARY_INFO roulette = server.world().rules().rotary(rotaryId);
    if (roulette.RotaryID == 0) return refuse(server, session, "roulette " + std::to_string(rotaryId) + " is unknown");
    const std::vector<std::uint32_t>& slots = server.world().rouletteSlots();
    const std::uint32_t slot = slots[session.rouletteTurn % slots.size()];
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    if (!pay(*c, roulette, pushes, why)) return refuse(server, session, why);
    if (!stopOn(server, session, *c, roulette, slot, std::move(pushes), why)) {
        *c = before;
        return refuse(server, session, why);
    }
    ++session.rouletteTurn;
}

void onRandOfMission(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "the tutorial's exploration");
    if (!c) return;
    const GameRules& rules = server.world().rules();
    const GLOBAL_AREA_INFO area = rules.area(c->avatar.currentArea);
    if (area.PVN.empty()) return refuse(server, session, "area " + std::to_string(area.AreaID) + " has no point");
    const GLOBAL_ROTARY_INFO roulette = rules.rotary(rules.pve(area.PVN.front()).MapRotaryID);
    const auto first =
        std::min_element(roulette.Maps.begin(), roulette.Maps.end(),
                         [](const GLOBAL_ROTARY_MAP& a, const GLOBAL_ROTARY_MAP& b) { return a.host < b.host; });
    if (first == roulette.Maps.end() || first->host < 1 || first->host > DevWorld::kRouletteSlots)
        return refuse(server, session, "the area's first point has no monster");
    const CharacterState before = *c;
    std::string why;
    if (!stopOn(server, session, *c, roulette, first->host - 1, {}, why)) {
        *c = before;
        refuse(server, session, why);
    }
}

}  // namespace devserver
