// The mission claim (27,3): the mission in that slot, once completed, gives
// its mission.txt rewards (an amount below 0 per main-city level). A main-line
// mission then leaves the list and the next one takes its slot; a daily one
// stays, finished. The pushes go out before the answer, or the client's scene
// manager, which claims a completed main mission before every change of
// screen, would claim it again.

#include <algorithm>

#include "Data/GlobalData.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::uint8_t kStateCompleted = 1;
constexpr std::uint8_t kStateFinished = 2;
constexpr std::uint8_t kKindMainLine = 1;

}  // namespace

void onOverMission(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a mission claim");
    if (!c) return;
    const std::uint8_t key = in.u8(10);
    auto refuse = [&](const std::string& why) {
        server.log(session, "mission claim of slot " + std::to_string(key) + " refused: " + why);
        server.send(session, messageOf(msg::kOverMissionAck).u8(kGameRefused));
    };
    auto slot =
        std::find_if(c->missions.begin(), c->missions.end(), [key](const SMissionInfo& m) { return m.key == key; });
    if (slot == c->missions.end()) return refuse("no mission in that slot");
    if (slot->state != kStateCompleted)
        return refuse("mission " + std::to_string(slot->missionId) + " is not completed");
    const DevWorld& world = server.world();
    const MissionRow* row = world.mission(slot->missionId);
    if (!row) return refuse("mission " + std::to_string(slot->missionId) + " is not in mission.txt");

    const CharacterState before = *c;
    const std::uint32_t claimed = slot->missionId;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    const std::uint32_t level = GlobalData::getBuildingLevel(c->buildings.mainCity);
    if (!grantRewards(world, *c, world.missionRewards(*row, level), pushes, why)) return refuse(why);
    // The rewards may have moved the list's storage: find the slot again.
    slot = std::find_if(c->missions.begin(), c->missions.end(), [key](const SMissionInfo& m) { return m.key == key; });
    std::string done = "mission " + std::to_string(claimed) + " claimed";
    if (slot->kind == kKindMainLine && row->next && world.mission(row->next)) {
        pushes.push_back(messageOf(msg::kDeleteMission).u8(key));
        SMissionInfo next{};
        next.key = key;
        next.missionId = row->next;
        next.kind = DevWorld::missionKind(row->next);
        *slot = next;
        pushes.push_back(messageOf(msg::kAddMission).record(next));
        done += ", the next is " + std::to_string(row->next);
    } else {
        slot->state = kStateFinished;
        pushes.push_back(messageOf(msg::kUpdateMission)
                             .u8(key)
                             .u8(static_cast<std::uint8_t>(UPDATE_MISSION_STATE))
                             .u32(kStateFinished));
    }
    if (!server.accounts().save()) {
        *c = before;
        return refuse("the accounts file cannot be written");
    }
    server.log(session, done);
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.send(session, messageOf(msg::kOverMissionAck).u8(kGameDone));
}

}  // namespace devserver
