// The team battle lobby's requests: the open teams of a stage (the world's,
// and the player's own), a team created with the player leading and joined
// at once by the world's first team mate, joining a world team, leaving and
// dismissing, the lobby's closing, and the team's battle: the stage map's
// monsters against the player's formation, the team mates' pets coming in as
// the further teams of the player's side as a team falls.

#include <algorithm>
#include <array>
#include <cstring>

#include "Data/BattleModeRecords.h"
#include "devserver/AccountStore.h"
#include "devserver/BattleMaker.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::uint8_t kDone = 0;
constexpr std::uint8_t kBadRequest = 1;  // the client's "参数错误!"
// Counts the player too. A world team of 2 still takes the player as its third member, while one
// of 3 is refused as full in onJoinTeam.
constexpr std::size_t kMaxMembers = 3;
// Session 7 leads team 900007. onJoinTeam looks among the world's teams alone, so this number
// serves the player's own requests and pushes.
constexpr std::uint32_t kOwnTeamBase = 900000;  // the player's team: this plus the session's number
// Both ends belong to the range: stages 500000 and 599999 pass the test in stageMap, 600000 does
// not.
constexpr std::uint32_t kTeamStageFirst = 500000;
constexpr std::uint32_t kTeamStageLast = 599999;
constexpr std::uint8_t kBriefUpdate = 3;
// 2^41 is 2199023255552, beyond any 32-bit number. In a battle mate 0 owns his side under that
// number and mate 1 under the next, so the mates' sides stay apart from each other.
constexpr std::int64_t kMateAccountBase = std::int64_t{1} << 41;

using LobbyTeam = Session::LobbyTeam;

std::uint32_t ownTeamId(const Session& session) { return kOwnTeamBase + session.number; }

// The stage's only map; 0 for no team-battle stage.
std::uint32_t stageMap(const GameRules& rules, std::uint32_t stage) {
    // The range is tested before the table is asked, so a stage of another kind gives 0 without a
    // look-up. A stage in the range whose TeamMapID is 0 gives 0 as well, and onCreateTeam refuses
    // both alike.
    if (stage < kTeamStageFirst || stage > kTeamStageLast) return 0;
    return rules.pve(stage).TeamMapID;
}

STeamMemberInfo member(std::uint8_t roleKind, const std::string& name, std::uint16_t level) {
    STeamMemberInfo m{};
    m.roleKind = roleKind;
    setRecordText(m.name, name);
    m.level = level;
    return m;
}

// The level shown for the player is that of the main character among the pets; it stays 1 when the
// list holds none.
STeamMemberInfo playerMember(const DevWorld& world, const CharacterState& c) {
    std::uint16_t level = 1;
    for (const SNPCStateInfoToClient& pet : c.npcs)
        if (world.isMainCharacter(pet.npcType)) level = static_cast<std::uint16_t>(pet.level);
    STeamMemberInfo m = member(c.avatar.roleKind, recordText(c.avatar.name), level);
    // Replaces the name that went through text with the avatar's own bytes, so the record carries
    // exactly what the avatar holds. The copy reads as many bytes as the member's field has, so
    // the avatar's field must be at least that long.
    std::memcpy(m.name, c.avatar.name, sizeof m.name);
    return m;
}

// The members of the player's own team: the player leading, then the mates who joined.
std::vector<STeamMemberInfo> ownMembers(const DevWorld& world, const CharacterState& c, std::size_t mates) {
    // The player is put in first, so the list is never empty; onCreateTeam relies on that when it
    // takes front(). The mates follow in the world's order, and a count above the world's mates is
    // cut to what there is.
    std::vector<STeamMemberInfo> members{playerMember(world, c)};
    for (std::size_t i = 0; i < mates && i < world.teamMates().size(); ++i) {
        const TeamMate& mate = world.teamMates()[i];
        members.push_back(member(mate.portrait, mate.name, mate.level));
    }
    return members;
}

// Both numbers must match, so a team's id sent with another stage finds nothing. The result points
// into the world's own list, and null means no such team.
const WorldTeam* worldTeam(const DevWorld& world, std::uint32_t stage, std::uint32_t id) {
    for (const WorldTeam& team : world.teams())
        if (team.stage == stage && team.id == id) return &team;
    return nullptr;
}

// The count byte is taken from the same list as the records behind it, so the two agree. The
// leader flag tells whether the player receiving the push leads the team.
CFMessageWriter membersPush(std::uint32_t teamId, bool leader, const std::vector<STeamMemberInfo>& members) {
    CFMessageWriter push =
        messageOf(msg::kTeamMembers).u32(teamId).u8(leader ? 1 : 0).u8(static_cast<std::uint8_t>(members.size()));
    for (const STeamMemberInfo& m : members) push.record(m);
    return push;
}

// The costs the client checks before it creates or joins: vigour, souls, silver.
std::string shortOf(const CharacterState& c, const GLOBAL_MAP_INFO& map) {
    // Gives the first shortage in the order vigour, souls, silver; an empty string means that all
    // three can be paid. Holding exactly the cost is enough. onTeamInBattle subtracts the same
    // three costs unsigned, so this test has to pass before it does.
    if (c.avatar.vigour < static_cast<std::uint32_t>(map.Cost3)) return "too little vigour";
    if (c.avatar.heroSoul < static_cast<std::uint32_t>(map.Cost4)) return "too few souls";
    if (c.avatar.silver < static_cast<std::uint32_t>(map.Cost1)) return "too little silver";
    return std::string();
}

// The reason reaches the log alone and is ignored for kDone; the client gets just the result byte.
// Creating a team has its own refusal because that answer carries more fields.
void answerResult(ServerContext& server, Session& session, MessageKey key, std::uint8_t result, const char* what,
                  const std::string& why) {
    if (result != kDone) server.log(session, std::string(what) + " refused: " + why);
    server.send(session, messageOf(key).u8(result));
}

}  // namespace

void onTeamList(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a team list");
    if (!c) return;
    // The requests' fields start at offset 10: a four-byte stage here, then the team at 14 and the
    // map at 18 in the handlers that read them.
    const std::uint32_t stage = in.u32(10);
    std::vector<STeamBriefInfo> teams;
    for (const WorldTeam& team : server.world().teams()) {
        if (team.stage != stage) continue;
        STeamBriefInfo brief{};
        brief.teamId = team.id;
        brief.portrait = team.portrait;
        setRecordText(brief.name, team.name);
        brief.memberCount = team.members;
        brief.order = team.order;
        teams.push_back(brief);
    }
    // A team the player leads is not in the world's list and has to be added. A joined world team
    // was already listed by the loop above, so a member who does not lead adds nothing.
    if (session.team.stage == stage && session.team.leader) {
        STeamBriefInfo own{};
        own.teamId = session.team.id;
        own.portrait = c->avatar.roleKind;
        std::memcpy(own.name, c->avatar.name, sizeof own.name);
        own.memberCount = static_cast<std::uint8_t>(1 + session.team.mates);
        teams.push_back(own);
    }
    CFMessageWriter answer = messageOf(msg::kTeamListAck).u8(static_cast<std::uint8_t>(teams.size()));
    for (const STeamBriefInfo& team : teams) answer.record(team);
    server.send(session, answer);
}

// Checks the stage, then that the player is free, then the costs, and stores the team before it
// answers. Nothing is paid here: the costs are taken in onTeamInBattle, once the leader starts the
// battle.
void onCreateTeam(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a new team");
    if (!c) return;
    const std::uint32_t stage = in.u32(10);
    const DevWorld& world = server.world();
    // A refusal keeps the header of the successful answer, with the id and both bytes after it as
    // zeros, but no member record follows.
    auto refuse = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "new team refused: " + why);
        server.send(session, messageOf(msg::kCreateTeamAck).u8(result).u32(0).u8(0).u8(0));
    };
    const std::uint32_t mapId = stageMap(world.rules(), stage);
    if (mapId == 0) return refuse(kBadRequest, std::to_string(stage) + " is no team-battle stage");
    // A stage of 0 marks a session without a team; the handlers that end a team go back to it by
    // storing a fresh LobbyTeam.
    if (session.team.stage != 0) return refuse(kBadRequest, "the player is in a team already");
    const std::string shortfall = shortOf(*c, world.rules().map(mapId));
    if (!shortfall.empty()) return refuse(kBadRequest, shortfall);

    session.team = LobbyTeam();
    session.team.stage = stage;
    session.team.id = ownTeamId(session);
    session.team.leader = true;
    const std::vector<STeamMemberInfo> alone = ownMembers(world, *c, 0);
    CFMessageWriter answer =
        messageOf(msg::kCreateTeamAck).u8(kDone).u32(session.team.id).u8(1).u8(1).record(alone.front());
    server.send(session, answer);
    server.log(session, "team " + std::to_string(session.team.id) + " created for stage " + std::to_string(stage));
    // Without mates in the world the team keeps one member, and onTeamInBattle refuses it, as 1 +
    // 0 is below 2.
    if (world.teamMates().empty()) return;
    // The first team mate joins: the list's count, then the members (which leave the lobby in its team).
    session.team.mates = 1;
    // Built after mates became 1, so the list holds the player and the first mate, and the count
    // in the brief is 2.
    const std::vector<STeamMemberInfo> members = ownMembers(world, *c, session.team.mates);
    CFMessageWriter brief = messageOf(msg::kTeamBrief)
                                .u8(kBriefUpdate)
                                .u32(session.team.id)
                                .u8(static_cast<std::uint8_t>(members.size()))
                                .u32(0)
                                .u8(c->avatar.roleKind);
    const std::string name = recordText(c->avatar.name);
    // The length passed is one more than the name's, which leaves a place for the closing zero.
    brief.text(name, name.size() + 1);
    server.send(session, brief);
    server.send(session, membersPush(session.team.id, true, members));
    server.log(session, world.teamMates().front().name + " joined team " + std::to_string(session.team.id));
}

void onDismissTeam(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a team dismissal")) return;
    const std::uint32_t teamId = in.u32(10);
    // The stage is tested as well as the id, so that a player without a team cannot match by
    // sending the id of an empty LobbyTeam. A member who does not lead gets the same refusal and
    // has to use onQuitTeam.
    if (session.team.stage == 0 || session.team.id != teamId || !session.team.leader)
        return answerResult(server, session, msg::kDismissTeamAck, kBadRequest, "team dismissal",
                            "the player leads no team " + std::to_string(teamId));
    // The session forgets the team before the messages go out; they use the id read from the
    // request, not the cleared one.
    session.team = LobbyTeam();
    answerResult(server, session, msg::kDismissTeamAck, kDone, "team dismissal", std::string());
    server.send(session, messageOf(msg::kTeamDismissed).u32(teamId).u8(1));
}

// The costs are checked but not taken. The player joins without becoming leader, so onTeamInBattle
// will not start a battle for this team. The world's own entry keeps its member count.
void onJoinTeam(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a team join");
    if (!c) return;
    const std::uint32_t stage = in.u32(10);
    const std::uint32_t teamId = in.u32(14);
    const DevWorld& world = server.world();
    const WorldTeam* team = worldTeam(world, stage, teamId);
    auto refuse = [&](const std::string& why) {
        answerResult(server, session, msg::kJoinTeamAck, kBadRequest, "team join", why);
    };
    if (!team) return refuse("stage " + std::to_string(stage) + " has no team " + std::to_string(teamId));
    if (session.team.stage != 0) return refuse("the player is in a team already");
    if (team->members >= kMaxMembers) return refuse("team " + std::to_string(teamId) + " is full");
    const std::string shortfall = shortOf(*c, world.rules().map(stageMap(world.rules(), stage)));
    if (!shortfall.empty()) return refuse(shortfall);

    session.team = LobbyTeam();
    session.team.stage = stage;
    session.team.id = teamId;
    answerResult(server, session, msg::kJoinTeamAck, kDone, "team join", std::string());
    // Its leader, the team mates for its other places, then the player.
    std::vector<STeamMemberInfo> members{member(team->portrait, team->name, 30)};
    // Fills the team up to its listed count, before the player is added. With a count of 2 the
    // list is the leader and mate 0, then the player as third; with 1 no mate is taken. If the
    // world has too few mates, the list is just shorter.
    for (std::size_t i = 0; members.size() < team->members && i < world.teamMates().size(); ++i)
        members.push_back(member(world.teamMates()[i].portrait, world.teamMates()[i].name, world.teamMates()[i].level));
    members.push_back(playerMember(world, *c));
    server.send(session, membersPush(teamId, false, members));
}

void onQuitTeam(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a team leaving")) return;
    // The team stands at offset 14, as in a join; the four bytes before it are not read.
    const std::uint32_t teamId = in.u32(14);
    if (session.team.stage == 0 || session.team.id != teamId)
        return answerResult(server, session, msg::kQuitTeamAck, kBadRequest, "team leaving",
                            "the player is not in team " + std::to_string(teamId));
    session.team = LobbyTeam();
    answerResult(server, session, msg::kQuitTeamAck, kDone, "team leaving", std::string());
}

// Sends no answer. A team with an accepted battle is kept because teamBattleInfo still needs its
// stage and its mates after the lobby has closed.
void onTeamCloseLobby(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!playingCharacter(server, session, "the team lobby's closing")) return;
    // A player who leaves the lobby leaves the team, unless its battle is on the way.
    if (!session.team.battleAccepted) session.team = LobbyTeam();
    server.log(session, "closed the team lobby");
}

// Takes the costs and marks the battle as accepted, but does not fight it: teamBattleInfo does
// that later from the session's team. The order is check, charge, save, push the new amounts, then
// answer.
void onTeamInBattle(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a team battle");
    if (!c) return;
    const std::uint32_t stage = in.u32(10);
    const std::uint32_t teamId = in.u32(14);
    const std::uint32_t mapId = in.u32(18);
    const DevWorld& world = server.world();
    auto refuse = [&](const std::string& why) {
        answerResult(server, session, msg::kTeamInBattleAck, kBadRequest, "team battle", why);
    };
    if (session.team.stage != stage || session.team.id != teamId || !session.team.leader)
        return refuse("the player leads no team " + std::to_string(teamId) + " of stage " + std::to_string(stage));
    // The map comes from the client, so it is compared with the stage's own before its costs are
    // used.
    if (mapId != stageMap(world.rules(), stage)) return refuse("map " + std::to_string(mapId) + " is not the stage's");
    if (1 + session.team.mates < 2) return refuse("the team has one player");
    const GLOBAL_MAP_INFO map = world.rules().map(mapId);
    // Checked again, because what the player holds may have changed since the team was created.
    // Without it a subtraction below could wrap: 5 vigour less 6 would become 4294967295.
    const std::string shortfall = shortOf(*c, map);
    if (!shortfall.empty()) return refuse(shortfall);

    const CharacterState before = *c;
    c->avatar.vigour -= static_cast<std::uint32_t>(map.Cost3);
    c->avatar.heroSoul -= static_cast<std::uint32_t>(map.Cost4);
    c->avatar.silver -= static_cast<std::uint32_t>(map.Cost1);
    // Saved before anything is pushed. When that fails the copy puts every amount back,
    // battleAccepted stays as it was, and the client gets result 2 without having seen a charge.
    if (!server.accounts().save()) {
        *c = before;
        return answerResult(server, session, msg::kTeamInBattleAck, 2, "team battle",
                            "the accounts file cannot be written");
    }
    if (map.Cost3) server.send(session, avatarUpdate(UPDATE_AVATAR_VIGOUR, c->avatar.vigour));
    if (map.Cost4) server.send(session, avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c->avatar.heroSoul));
    if (map.Cost1) server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    session.team.battleAccepted = true;
    answerResult(server, session, msg::kTeamInBattleAck, kDone, "team battle", std::string());
    server.send(session, messageOf(msg::kAddPveAck).u8(kGameDone));
}

// Returns false, having sent nothing, when no team battle was accepted; true means that the battle
// was made and its messages sent.
bool teamBattleInfo(ServerContext& server, Session& session, CharacterState& c) {
    if (!session.team.battleAccepted) return false;
    const DevWorld& world = server.world();
    const GameRules& rules = world.rules();
    const GLOBAL_MAP_INFO map = rules.map(stageMap(rules, session.team.stage));
    // The order of this list matters: the player's formation stands first, and the mates follow as
    // the teams that come in after it.
    std::vector<BattleSide> teams{formationSide(rules, session.accountId, c)};
    for (std::size_t i = 0; i < session.team.mates && i < world.teamMates().size(); ++i) {
        const TeamMate& mate = world.teamMates()[i];
        // Three places filled with zeros first: a mate with two pets leaves the last at 0, and a
        // fourth pet would be left out.
        std::array<std::uint32_t, 3> pets{};
        std::copy_n(mate.pets.begin(), std::min(mate.pets.size(), pets.size()), pets.begin());
        BattleSide side = monsterSide(rules, mate.name, pets);
        side.ownerId = kMateAccountBase + static_cast<std::int64_t>(i);
        teams.push_back(side);
    }
    const BattleRecord record = makeTeamBattle(
        rules, teams, monsterSide(rules, map.Mapname, {map.NPC_Conf[0], map.NPC_Conf[1], map.NPC_Conf[2]}));
    server.log(session, "team battle on map " + std::to_string(map.Maptype) + (record.won ? " won" : " lost") + " in " +
                            std::to_string(record.commands.size()) + " commands");
    // The team parts after its battle.
    session.team = LobbyTeam();
    // Default rewards and an empty list go in, so the character gains nothing here. The team was
    // cleared just before, so asking again returns false instead of fighting a second time.
    for (const CFMessageWriter& message : battleMessages(record, BattleRewards(), {})) server.send(session, message);
    return true;
}

}  // namespace devserver
