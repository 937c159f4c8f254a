// The activities: the opening times of the operations open (30,0), asked by
// the town at entry and by the activities screen, and the claim of an
// operation's gift (30,4) once its state says it is ready.

#include <algorithm>

#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::size_t kMostTimesPerPacket = 255;  // the count is one byte
// Values of an activity's stored state: only kReady can be claimed, and the claim moves it to
// kClaimed, so a second claim is refused.
constexpr std::uint8_t kReady = 1;
constexpr std::uint8_t kClaimed = 2;

}  // namespace

// The loop body runs before its test, so a character without times still gets one packet, with
// count 0 and the last mark set.
void onOpenedActivities(ServerContext& server, Session& session, const CFMessageReader&) {
    const CharacterState* c = playingCharacter(server, session, "an activity request");
    if (!c) return;
    // Byte 11 marks the last packet: the screen waits for it.
    const std::vector<SSpecialTimeToClient>& times = c->activityTimes;
    std::size_t first = 0;
    do {
        // With 300 times the first packet takes 255 and is not the last, the second takes 45 and
        // is. With exactly 255, 0 + 255 equals the size, so one packet is enough.
        const std::size_t count = std::min(kMostTimesPerPacket, times.size() - first);
        const bool last = first + count == times.size();
        CFMessageWriter message =
            messageOf(msg::kOpenedActivitiesAck).u8(static_cast<std::uint8_t>(count)).u8(last ? 1 : 0);
        for (std::size_t i = first; i < first + count; ++i) message.record(times[i]);
        server.send(session, message);
        first += count;
    } while (first < times.size());
}

void onActivityReceive(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an activity claim");
    if (!c) return;
    const std::uint32_t id = in.u32(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "activity " + std::to_string(id) + " claim: " + why);
        server.send(session, messageOf(msg::kActivityReceiveAck).u8(result));
    };
    auto state = std::find_if(c->activities.begin(), c->activities.end(),
                              [id](const SSpecialInfoToClient& a) { return a.activityId == id; });
    // An id the character does not hold and one in another state get the same refusal.
    if (state == c->activities.end() || state->state != kReady) return answer(kGameRefused, "refused, not ready");
    const std::vector<GLOBAL_ITEM_REWARD>* rewards = server.world().operationRewards(id);
    if (!rewards) return answer(kGameRefused, "refused, not in operation.txt");

    // Copied before grantRewards changes the character, so a failed save can put back the rewards
    // and the state together.
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    if (!grantRewards(server.world(), *c, *rewards, pushes, why)) return answer(kGameRefused, "refused, " + why);
    // Set before the push is built, since the record sent must already show the claimed state.
    state->state = kClaimed;
    pushes.push_back(messageOf(msg::kUpdateActivity).record(*state));
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "refused, the accounts file cannot be written");
    }
    // The pushes wait for the save, so the client is not told of rewards that were rolled back,
    // and they go out before the answer.
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answer(kGameDone, "claimed");
}

}  // namespace devserver
