// The timed gifts of (21,66): the online-time gift (type 1) and the talisman
// gift (type 2), each due once its minutes of online time are counted; the
// count goes on from the stored one since the client entered the game. The
// rewards, the next gift and the count's reset go out before the answer: the
// screens recompute from them when the answer comes.

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::uint8_t kOnlineTimeGift = 1;
constexpr std::uint8_t kTalismanGift = 2;
constexpr std::uint8_t kNoTalismanGift = 255;
constexpr std::uint16_t kMostLowTalismans = 99;
constexpr std::uint64_t kMsPerMinute = 60000;

// The stored count and the online time since the session took it up, in ms.
std::uint64_t countedMs(const ServerContext& server, std::uint32_t stored, TimePoint since) {
    return stored + static_cast<std::uint64_t>(server.onlineTimeSince(since).count());
}

std::string dueIn(std::uint64_t due, std::uint64_t counted) {
    return "due in " + std::to_string((due - counted + 999) / 1000) + " s";
}

}  // namespace

void onGetReward(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a reward claim");
    if (!c) return;
    const std::uint8_t type = in.u8(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone)
            server.log(session, "reward claim of type " + std::to_string(type) + " refused: " + why);
        server.send(session, messageOf(msg::kGetRewardAck).u8(result).u8(type));
    };
    const DevWorld& world = server.world();
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string done;

    if (type == kOnlineTimeGift) {
        const std::uint8_t id = c->avatar.onlineGift;
        const OnlineAwardRow* gift = world.onlineAward(id);
        if (!gift) return answer(kGameRefused, "no online gift is left today");
        const std::uint64_t due = gift->minutes * kMsPerMinute;
        const std::uint64_t counted = countedMs(server, c->cooldowns.onlineGiftTime, session.onlineSince);
        if (counted < due)
            return answer(kGameRefused, "online gift " + std::to_string(id) + " is " + dueIn(due, counted));
        std::string why;
        if (!grantRewards(world, *c, gift->rewards, pushes, why)) return answer(kGameRefused, why);
        c->avatar.onlineGift = gift->next;
        c->cooldowns.onlineGiftTime = 0;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_ONLINE_GIFT, c->avatar.onlineGift));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_ONLINE_GIFT, 0));
        done = "online gift " + std::to_string(id) + " given, the next is " + std::to_string(gift->next);
    } else if (type == kTalismanGift) {
        const std::uint8_t state = c->avatar.talismanGift;
        if (state == kNoTalismanGift) return answer(kGameRefused, "no talisman gift is open");
        // A state without a row waits no time, as the client reads it.
        const OnlineAwardRow* gift = world.onlineAward(state);
        const std::uint64_t due = gift ? gift->minutes * kMsPerMinute : 0;
        const std::uint64_t counted = countedMs(server, c->cooldowns.talismanGiftTime, session.talismanSince);
        if (counted < due)
            return answer(kGameRefused, "talisman gift " + std::to_string(state) + " is " + dueIn(due, counted));
        if (c->avatar.lowTalismans >= kMostLowTalismans)
            return answer(kGameRefused, std::to_string(c->avatar.lowTalismans) + " talismans are held");
        ++c->avatar.lowTalismans;
        c->avatar.talismanGift = kNoTalismanGift;
        c->cooldowns.talismanGiftTime = 0;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_LOW_TALISMANS, c->avatar.lowTalismans));
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_TALISMAN_GIFT, c->avatar.talismanGift));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_TALISMAN_GIFT, 0));
        done = "talisman gift " + std::to_string(state) + " given, " + std::to_string(c->avatar.lowTalismans) + " held";
    } else {
        return answer(kGameRefused, "only the online-time and talisman gifts are played here");
    }

    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    (type == kOnlineTimeGift ? session.onlineSince : session.talismanSince) = server.now();
    server.log(session, done);
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answer(kGameDone, std::string());
}

}  // namespace devserver
