// The dragon-ball event: whether it runs today (28,0) and the claim of the
// stage today's balls reached (28,5), by the ladder the client shows; and the
// progress of the task the vigour refill counts toward.

#include <array>

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// Both tables below are indexed by the same stage index from 0 to 8, so this size and the two
// tables must change together. The log counts stages from 1.
constexpr std::size_t kStages = 9;
// Today's balls each stage needs, and the bonus total once it is claimed.
constexpr std::array<std::uint32_t, kStages> kThresholds = {50, 100, 150, 300, 450, 600, 1200, 1800, 2400};
// The totals are cumulative and must keep rising, because a claim looks for the first total above
// what was already granted and pays only the difference.
constexpr std::array<std::uint32_t, kStages> kBonusTotals = {20, 40, 60, 120, 180, 240, 480, 720, 960};
constexpr std::uint8_t kTaskFinished = 2;
constexpr std::uint32_t kClaimed = 0;
constexpr std::uint32_t kNotClaimable = 1;
constexpr std::uint32_t kBeyondLastStage = 2;

// Adds forReward times count for each task whose id has a row; a task without one adds nothing.
// The sum is kept in 64 bits and capped, so a huge count cannot wrap round to a small total.
std::uint32_t todaysBalls(const DevWorld& world, const CharacterState& c) {
    std::uint64_t total = 0;
    for (const SDragonballInfo& task : c.dragonBallTasks)
        if (const DragonBallRow* row = world.dragonBallTask(task.missionId))
            total += std::uint64_t{row->forReward} * task.count;
    return total > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(total);
}

}  // namespace

void onDragonBallIsOpen(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a dragon-ball question");
    if (!c) return;
    server.send(session, messageOf(msg::kDragonBallIsOpenAck).u8(c->dragonBallOpen ? 1 : 0));
}

void onGetDragonBall(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a dragon-ball claim");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& why) {
        server.log(session, "dragon-ball claim: " + why);
        server.send(session, messageOf(msg::kGetDragonBallAck).u32(result));
    };
    const std::uint32_t total = todaysBalls(server.world(), *c);
    // With 40 already granted, the totals 20 and 40 are passed and the stage index is 2, which
    // needs 150 balls and pays 60 - 40 = 20. The request names no stage, and one claim grants one
    // stage even if the balls reach several.
    std::size_t stage = 0;  // the stages claimed: the next one to claim
    while (stage < kStages && kBonusTotals[stage] <= c->avatar.dragonBallRewards) ++stage;
    if (stage == kStages) return answer(kBeyondLastStage, "every stage is claimed");
    if (total < kThresholds[stage])
        return answer(kNotClaimable,
                      "today's " + std::to_string(total) + " balls are short of stage " + std::to_string(stage + 1));

    // Copied before the first change, so that a failed save puts back both the balls and the
    // granted total.
    const CharacterState before = *c;
    // Cannot wrap: the search stopped at a total greater than what was granted.
    const std::uint32_t bonus = kBonusTotals[stage] - c->avatar.dragonBallRewards;
    c->avatar.dragonBalls += bonus;
    c->avatar.dragonBallRewards = kBonusTotals[stage];
    if (!server.accounts().save()) {
        *c = before;
        return answer(kNotClaimable, "the accounts file cannot be written");
    }
    server.send(session, avatarUpdate(UPDATE_AVATAR_DRAGON_BALLS, c->avatar.dragonBalls));
    server.send(session, avatarUpdate(UPDATE_AVATAR_DRAGON_BALL_REWARDS, c->avatar.dragonBallRewards));
    answer(kClaimed, "stage " + std::to_string(stage + 1) + " claimed, " + std::to_string(bonus) + " balls");
}

// Returns true only when a count changed. The push is appended and nothing is sent or saved here,
// so both are left to the caller.
bool countDragonBallTask(const DevWorld& world, CharacterState& c, std::uint32_t jumpTo,
                         std::vector<CFMessageWriter>& pushes) {
    const std::uint32_t id = world.dragonBallTaskJumpingTo(jumpTo);
    const DragonBallRow* row = world.dragonBallTask(id);
    if (!row) return false;
    for (SDragonballInfo& task : c.dragonBallTasks) {
        if (task.missionId != id) continue;
        if (task.state == kTaskFinished) return false;
        ++task.count;
        // The state is settled before the push is built, so the push that carries the last count
        // also carries the finished state.
        if (task.count >= row->wannaNumber) task.state = kTaskFinished;
        pushes.push_back(
            messageOf(msg::kUpdateDragonBall).u8(task.key).u32(task.missionId).u32(task.count).u8(task.state));
        return true;
    }
    return false;
}

}  // namespace devserver
