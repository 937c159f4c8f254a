#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/CharacterState.h"
#include "devserver/DevMessages.h"

namespace devserver {

class AccountStore;
class DevWorld;
struct CharacterState;
struct TradeOffer;

// A refining of another player that runs on the server (the world's
// "Refinings"): the time it is done at is the calendar's.
struct RunningRefining {
    std::string owner;
    std::uint16_t level = 1;
    std::uint32_t formulaId = 0;
    std::int64_t endsAt = 0;              // the calendar's ms
    std::vector<std::string> custodians;  // at most 8
};

// A place of the arena's ladder: a bot of the world's or a character, ranked
// from 1 (ArenaHandlers.cpp).
struct ArenaPlace {
    std::int64_t accountId = 0;  // a character's account, or a bot's id
    std::uint16_t serverId = 0;  // a character's game server; 0 for a bot
    std::uint16_t rank = 0;
    std::string name;
    std::uint8_t level = 1;
    std::array<std::uint32_t, 3> pets{};  // a bot's npc types
};

// The two ports the server listens on.
enum class Listener { Account, Gateway };

// The server's clock: every deadline and the heartbeats follow it.
using TimePoint = std::chrono::steady_clock::time_point;

// What the server keeps of one client connection.
struct Session {
    unsigned number = 0;  // in accept order, for the log
    Listener listener = Listener::Account;
    std::int64_t accountId = 0;  // account port: logged in; gateway: admitted
    std::uint16_t serverId = 0;  // gateway: the game server chosen
    bool inGame = false;         // gateway: the game data was sent
    // Gateway: when each heartbeat not yet answered was asked, oldest first
    // (answers come in order).
    std::deque<TimePoint> heartbeatsOwed;
    // Gateway, in the game: where the online time counted towards the online
    // gift and the talisman gift goes on from the stored counts.
    TimePoint onlineSince{};
    TimePoint talismanSince{};
    std::uint32_t battleMap = 0;  // gateway: a main-line map accepted, its record not asked for yet
    std::uint32_t worldBossBattle = 0;  // gateway: the boss type of an accepted challenge, its record not asked for yet
    std::size_t rouletteTurn = 0;    // gateway: the explorations so far, which pick the world's next roulette slot
    std::int64_t arenaOpponent = 0;  // gateway: an arena challenge accepted, its record not asked for yet
    // Gateway, in the game: from when the stored arena cooldown counts down.
    TimePoint arenaCooldownSince{};
    // Gateway: the pet card a won battle offers to catch (0 none), until it is caught or given up.
    std::uint32_t catchOffer = 0;
    // Gateway, in the game: from when the stored silver-collect cooldown counts down.
    TimePoint collectCooldownSince{};
    // Gateway: the resource point whose attack was accepted, its record not asked for yet (0 none).
    std::uint32_t resWarPoint = 0;
    // Gateway: the team the player leads or has joined in the team lobby.
    struct LobbyTeam {
        std::uint32_t stage = 0;  // 0: in no team
        std::uint32_t id = 0;
        bool leader = false;
        std::size_t mates = 0;        // the world's team mates who joined the player's own team
        bool battleAccepted = false;  // its battle accepted, the record not asked for yet
    } team;
};

// A recharge order of the VIP screen, by the payment SDK (the vendor's) or by
// an operator-billed text message (the operator's). It is confirmed once,
// some time after the vendor's order went out or the text message was sent.
struct RechargeOrder {
    std::int64_t accountId = 0;
    std::uint16_t serverId = 0;
    std::uint32_t offer = 0;  // "Beentype" of nintyone.txt
    bool bySms = false;
    std::string text;     // the order, or the billing text message
    bool sent = false;    // the text message was sent (the vendor's order: always)
    bool done = false;    // confirmed, or failed to be
};

// What a gateway login finds of its account's server choice.
enum class Admission { Admitted, NotChosen, Expired };

// The server as its message handlers see it. Everything runs on the
// server's one loop thread.
class ServerContext {
public:
    virtual const DevWorld& world() const = 0;
    virtual AccountStore& accounts() = 0;

    // An account that chose a game server at the account server may log in
    // once at the gateway, for a while: the gateway login carries nothing but
    // the id. Taking the admission uses it up, whatever it finds.
    virtual void admit(std::int64_t accountId, std::uint16_t serverId) = 0;
    virtual Admission takeAdmission(std::int64_t accountId, std::uint16_t& serverId) = 0;
    // The gateway address the account server hands out.
    virtual const std::string& gatewayHost() const = 0;
    virtual std::uint16_t gatewayPort() const = 0;

    virtual void send(Session& session, const coreframework::CFMessageWriter& message) = 0;
    // Closes the connection once what was sent on it is out.
    virtual void close(Session& session) = 0;
    // Kicks, with (13,0), every other gateway session of the account.
    virtual void kickOtherSessions(const Session& session, std::int64_t accountId) = 0;
    // The sessions in the game on a game server: every one, or the one of an account (nullptr for none).
    virtual void forEachInGame(std::uint16_t serverId, const std::function<void(Session&)>& visit) = 0;
    virtual Session* inGame(std::uint16_t serverId, std::int64_t accountId) = 0;
    virtual void log(const Session& session, const std::string& line) = 0;
    // The server's clock.
    virtual TimePoint now() const = 0;
    // The online time counted since a moment of the clock: the time passed,
    // as fast as the clients run (ServerOptions::onlineTimeSpeed).
    virtual std::chrono::milliseconds onlineTimeSince(TimePoint since) const = 0;

    // The trading house's offers of other players: the world's, less those bought since the start.
    virtual std::vector<TradeOffer>& market() = 0;
    // A goods id for a good put up for sale, none of the market's.
    virtual std::uint64_t newGoodsId() = 0;
    // The calendar the sales run on, in ms: the wall clock at the start, then the server's clock.
    virtual std::int64_t calendarMillis() const = 0;
    // The recharge orders of this run, by serial (from 1).
    virtual std::map<std::uint64_t, RechargeOrder>& rechargeOrders() = 0;
    // Runs `task` on the loop once `delay` has passed on the server's clock.
    virtual void runAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // The gateway session in the game with that character, or nullptr.
    virtual Session* gameSession(std::int64_t accountId, std::uint16_t serverId) = 0;
    // The others' running refinings: the world's, as they stand.
    virtual std::vector<RunningRefining>& refinings() = 0;
    // The server's draws, seeded by ServerOptions::seed.
    virtual std::mt19937& random() = 0;
    // The arena's ladder of this run: the world's bots and the characters that came, by rank.
    virtual std::vector<ArenaPlace>& arena() = 0;

protected:
    ~ServerContext() = default;
};

// Handles one message whose size the server has already checked against the
// message catalogue.
using MessageHandler = void (*)(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

struct HandlerEntry {
    Listener listener;
    MessageKey key;
    MessageHandler handle;
};

// The character of an in-game session, for a change; nullptr otherwise (the
// request, named by `what`, is logged as dropped).
CharacterState* playingCharacter(ServerContext& server, Session& session, const char* what);
// Takes a price in gold the character has, gift gold first (TownHandlers.cpp).
void spendGold(CharacterState& character, std::uint32_t price);
// The character's pet of a key, or nullptr; whether it wears an item (PetHandlers.cpp).
SNPCStateInfoToClient* findPet(CharacterState& character, std::uint16_t key);
bool wearsItems(const CharacterState& character, std::uint16_t key);

// The messages the server handles, by port and (category, id). To handle one
// more: add its row here (HandlerTable.cpp), its entry to the catalogue
// (MessageCatalogue.cpp) and the handler.
const std::vector<HandlerEntry>& handlerTable();

// Account server.
void onLogin(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onRegister(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onQuickRegister(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onServerListRequest(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSelectServer(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLeave(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// Gateway.
void onGatewayLogin(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCreatePlayer(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onEnterGame(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onHeartbeatAnswer(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onConfiguration(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The aptitude refinings and the cure building's refills (ArtificeHandlers.cpp).
void onNpcRefine(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onMoneyNpcRefine(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onRecover(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The refinings open to guarding, a page at a time, and the guard (ArtificeHandlers.cpp).
void onLookComposeList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onHelpNpcCompose(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The town (TownHandlers.cpp).
void onBuyTroop(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onBuildingUpgrade(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onClickNotice(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The timed gifts (RewardHandlers.cpp).
void onGetReward(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The VIP screen's recharges (PaymentHandlers.cpp).
void onPayOrderRequest(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSmsOrderRequest(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSmsSent(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The shops, the catch screen's charms and the strengthening stones (ShopHandlers.cpp).
void onBuyItem(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// Silver collecting and the lucky egg (SilverEggHandlers.cpp).
void onCollect(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onClearCollectCooldown(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onPlayLuckEgg(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The trading house (TradeHandlers.cpp): the town's way in, the goods pages and the sale page.
void onPlayerTrade(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLookPetList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLookEggList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLookGoodDetail(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onBuyGood(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onGetGood(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSellPet(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSellEgg(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onResell(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCancelSell(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The good of a slot as the client mirrors it, its sale state at the calendar's moment.
TradeGoodInfo clientRecord(const TradeSlot& slot, std::int64_t calendarMillis);

// The settings screen (SettingHandlers.cpp).
void onModifyPassword(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLogout(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The welfare panel's other gifts (RewardHandlers.cpp) and the mission claim (MissionHandlers.cpp).
void onGetFruit(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onGetLoginGift(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onGetLevelGift(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onOverMission(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The dragon-ball screen (DragonBallHandlers.cpp): the event's open flag and the stage claim.
void onDragonBallIsOpen(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onGetDragonBall(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// Counts one toward the unfinished dragon-ball task whose quick-go code is
// `jumpTo`, appending its push (21,91); false when there is none to count.
bool countDragonBallTask(const DevWorld& world, CharacterState& character, std::uint32_t jumpTo,
                         std::vector<coreframework::CFMessageWriter>& pushes);

// The activities (ActivityHandlers.cpp): the opening times (also the town's at entry) and a claim.
void onOpenedActivities(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onActivityReceive(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The battle screen (BattleHandlers.cpp): a main-line or dragon-land map, its record.
void onAddPve(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCatchPet(ServerContext& server, Session& session, const coreframework::CFMessageReader& in);
void onBattleInfoRequest(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// A map's battle against its monsters: fought, a win paid, and sent as (22,3) to (22,6).
void sendMapBattle(ServerContext& server, Session& session, CharacterState& character, std::uint32_t mapId);
// The random-monster roulette (RndBattleScene, RouletteHandlers.cpp): one exploration, and the tutorial's.
void onRandEvent(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onRandOfMission(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The arena (AthleticsScene, ArenaHandlers.cpp): the ladder, the top ten, a challenge and its record,
// a challenge bought, the cooldown cleared.
void onArenaLadder(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onArenaTopTen(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onArenaChallenge(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void sendArenaBattle(ServerContext& server, Session& session, CharacterState& character);
void onArenaBuyChallenge(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onArenaClearCooldown(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The pet result (21,44) of an operation: result 0, or 1 with the refusal,
// named by `what`, in the log (PetHandlers.cpp).
void answerPetRequest(ServerContext& server, Session& session, std::uint32_t operation, const char* what,
                      const std::string& refusal);
// The pet list and the formation (PetHandlers.cpp).
void onSetBattlePos(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onFreeNpc(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onOpenPetBag(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The raising screens (RaiseHandlers.cpp): training, skills, talents, spirit.
void onNpcTrain(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onNpcTrainQuick(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onNpcTrainCalcExp(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onOpenTrainBag(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLearnSkill(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onOpenNpcSkill(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onTechUplevel(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onUpgradeSpirit(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onClearSpiritCooldown(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The bag (ItemHandlers.cpp): a sale, a use and one more bag cell.
void onSellItem(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onUseItem(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onOpenItemBag(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The equipment screens (EquipHandlers.cpp): putting on and taking off, a
// strengthening step and an inheritance.
void onEquipItem(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onUnequipItem(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onEquipLevelup(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onEquipInherit(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The fate stones (FateHandlers.cpp).
void onRefiningDiamond(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onUpgradeDiamond(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onEquipDiamond(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onUnequipDiamond(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onSellDiamond(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onJumpGrid(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The refining house (RefiningHandlers.cpp): the look-up of a refining by its
// owner's name (also the town's, the quick entries' and the dragon-ball
// screen's), a start by a formula or a formula page, the quick finish and the
// list of running refinings.
void onSearchCompose(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onComposeNormal(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCompose(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onFinishCompose(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onLookBehelp(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
// The (21,50) record of a refining: its formula, its time left (not below 0)
// and its custodians' names, each cut to 36 bytes.
coreframework::CFMessageWriter composeInfo(std::uint32_t formulaId, std::int64_t timeLeft,
                                           const std::vector<std::string>& custodians);
// The (21,49) list of `count` of the world's refinings from `first`, naming
// `pages` pages: owner, level, time left (not below 0), guardians (at most 8).
coreframework::CFMessageWriter composeList(const std::vector<RunningRefining>& running, std::size_t first,
                                           std::size_t count, std::size_t pages, std::int64_t now);

// The world-boss hall and detail (BossBattleScene, BossDetailScene; BossHandlers.cpp): the
// open boss, the damage list, the challenge, and the record of an accepted one.
void onWorldBossInfo(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onWorldBossHurtList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onWorldBossBattle(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void fightWorldBoss(ServerContext& server, Session& session, CharacterState& character);

// The dragon land (DragonLandScene): back to its first map.
void onDragonLandToFirstMap(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

// The resource war (ResWarHandlers.cpp): a page of points, an attack, the
// cooldown's clearing, and the record of an accepted attack (true when the
// session's (22,2) was one).
void onResWarInfoList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onResWarInBattle(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onResWarClearCd(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
bool resWarBattleInfo(ServerContext& server, Session& session, CharacterState& character);
// The team battle lobby (TeamBattleHandlers.cpp), and the record of an accepted team battle.
void onTeamList(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCreateTeam(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onDismissTeam(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onJoinTeam(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onQuitTeam(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onTeamCloseLobby(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onTeamInBattle(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
bool teamBattleInfo(ServerContext& server, Session& session, CharacterState& character);

// The chat window, the friend panel and the mailbox (SocialHandlers.cpp).
void onChat(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onHitNameMoney(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onApplyFriend(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onDeleteFriend(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onFriendStates(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onWishes(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onReadMail(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onDeleteMail(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);
void onCollectAttachment(ServerContext& server, Session& session, const coreframework::CFMessageReader& message);

}  // namespace devserver
