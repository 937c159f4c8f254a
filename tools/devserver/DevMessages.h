#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessageWriter.h"

namespace devserver {

// A message's category and id, bytes 0 and 1 of its body.
struct MessageKey {
    std::uint8_t category;
    std::uint8_t id;

    constexpr bool operator==(const MessageKey& o) const { return category == o.category && id == o.id; }
    constexpr bool operator<(const MessageKey& o) const {
        return category != o.category ? category < o.category : id < o.id;
    }
};

// A new body with the key's head (and the zero forward field of a game message).
inline coreframework::CFMessageWriter messageOf(MessageKey key) { return {key.category, key.id}; }

namespace msg {

// Account server (categories 1 and 2).
constexpr MessageKey kLogin{1, 0};
constexpr MessageKey kGatewayAddress{1, 3};
constexpr MessageKey kLoginRefused{1, 4};
constexpr MessageKey kLoginAccepted{1, 5};
constexpr MessageKey kRegister{1, 6};
constexpr MessageKey kRegisterResult{1, 8};
constexpr MessageKey kQuickRegister{1, 9};
constexpr MessageKey kQuickRegisterResult{1, 10};
constexpr MessageKey kServerListRequest{1, 11};
constexpr MessageKey kServerListVersion{1, 12};
constexpr MessageKey kServerList{1, 13};
constexpr MessageKey kSelectServer{1, 14};
constexpr MessageKey kRefuse{1, 15};
constexpr MessageKey kRefreshServerList{1, 17};
constexpr MessageKey kLeave{2, 1};

// Gateway (categories 11 to 13).
constexpr MessageKey kGatewayLogin{11, 0};
constexpr MessageKey kEnterGame{11, 1};
constexpr MessageKey kGatewayLoginResult{11, 3};
constexpr MessageKey kCreatePlayer{11, 5};
constexpr MessageKey kCreatePlayerResult{11, 6};
constexpr MessageKey kHeartbeatAsk{12, 0};
constexpr MessageKey kHeartbeatAnswer{12, 1};
constexpr MessageKey kKick{13, 0};
constexpr MessageKey kLogout{13, 1};

// Game data (category 21): the pushes after entering, and the client's configuration.
constexpr MessageKey kConfiguration{21, 0};
constexpr MessageKey kItemList{21, 18};
constexpr MessageKey kNpcList{21, 45};
constexpr MessageKey kTechList{21, 53};
constexpr MessageKey kBuildingInfo{21, 58};
constexpr MessageKey kAvatarInfo{21, 74};
constexpr MessageKey kAccountInfo{21, 75};
constexpr MessageKey kAvatarCdInfo{21, 76};
constexpr MessageKey kFriendList{21, 77};
constexpr MessageKey kMissionList{21, 79};
constexpr MessageKey kDragonBallList{21, 80};
constexpr MessageKey kActivityList{21, 81};
constexpr MessageKey kPetInfo{21, 82};
constexpr MessageKey kDiscountMallOpened{21, 83};
constexpr MessageKey kDataLoaded{21, 84};

// The town's requests, their answers and the pushes that come with them.
constexpr MessageKey kBuyTroop{21, 12};
constexpr MessageKey kItemResult{21, 17};
constexpr MessageKey kUpdateItem{21, 19};
constexpr MessageKey kAddItem{21, 20};
constexpr MessageKey kDeleteItem{21, 21};
constexpr MessageKey kSearchCompose{21, 41};
// The refining house (OgreFormulaScene, OgrePutScene, OgreDetailScene,
// MyCustodianScene): a start by a formula or a page, the quick finish, the
// list of running refinings and the refining record.
constexpr MessageKey kComposeNormal{21, 36};
constexpr MessageKey kCompose{21, 37};
constexpr MessageKey kFinishCompose{21, 38};
constexpr MessageKey kLookBehelp{21, 42};
constexpr MessageKey kComposeList{21, 49};
constexpr MessageKey kComposeInfo{21, 50};
constexpr MessageKey kNpcResult{21, 44};
constexpr MessageKey kAddNpc{21, 46};
constexpr MessageKey kDeleteNpc{21, 48};
constexpr MessageKey kBuildingUpgrade{21, 56};
constexpr MessageKey kBuildingUpgradeAck{21, 57};
constexpr MessageKey kUpdateBuilding{21, 59};
constexpr MessageKey kGetReward{21, 66};
constexpr MessageKey kGetRewardAck{21, 67};
// The welfare panel's gifts and the mission book's claim, with the mission pushes.
constexpr MessageKey kGetFruit{21, 68};
constexpr MessageKey kFruitAck{21, 69};
constexpr MessageKey kGetLoginGift{21, 70};
constexpr MessageKey kLoginGiftAck{21, 71};
constexpr MessageKey kGetLevelGift{21, 72};
constexpr MessageKey kLevelGiftAck{21, 73};
constexpr MessageKey kUpdateMission{21, 90};
constexpr MessageKey kAddMission{21, 94};
constexpr MessageKey kDeleteMission{21, 98};
constexpr MessageKey kOverMission{27, 3};
constexpr MessageKey kOverMissionAck{27, 4};
constexpr MessageKey kUpdateAvatar{21, 85};
constexpr MessageKey kUpdateAccount{21, 86};
constexpr MessageKey kUpdateAvatarCd{21, 87};
constexpr MessageKey kClickQuickBattle{21, 105};
constexpr MessageKey kClickSecretary{21, 106};

// The battle screen's: the town's quick battle (a main-line map), its record, and what a win pays.
constexpr MessageKey kUpdateNpc{21, 47};
constexpr MessageKey kAddPve{22, 0};
constexpr MessageKey kAddPveAck{22, 1};
constexpr MessageKey kBattleInfoRequest{22, 2};
constexpr MessageKey kBattleInfo{22, 3};
constexpr MessageKey kRecordBegin{22, 4};
constexpr MessageKey kRecordCommands{22, 5};
constexpr MessageKey kRecordEnd{22, 6};
// The pet catch after a battle (CatchPetScene); the pet it adds is (21,46).
constexpr MessageKey kCatchPet{22, 7};
constexpr MessageKey kCatchPetAck{22, 8};
// The random-monster roulette (RndBattleScene): the tutorial's exploration, one exploration, its slot.
constexpr MessageKey kRandOfMission{22, 9};
constexpr MessageKey kRandEvent{22, 10};
constexpr MessageKey kRandEventAck{22, 11};

// The VIP screen's recharges.
constexpr MessageKey kSmsOrder{21, 14};
constexpr MessageKey kSmsSent{21, 15};
constexpr MessageKey kSmsOrderAck{21, 23};
constexpr MessageKey kRechargeResult{21, 25};
constexpr MessageKey kPayOrder{21, 109};
constexpr MessageKey kPayOrderAck{21, 110};

// The dragon-ball screen's: the event's open flag, the stage claim and the task pushes.
constexpr MessageKey kUpdateDragonBall{21, 91};
constexpr MessageKey kDragonBallIsOpen{28, 0};
constexpr MessageKey kDragonBallIsOpenAck{28, 1};
constexpr MessageKey kGetDragonBall{28, 5};
constexpr MessageKey kGetDragonBallAck{28, 6};
// The dragon land's way back to its first map.
constexpr MessageKey kDragonLandToFirstMap{28, 7};
constexpr MessageKey kDragonLandToFirstMapAck{28, 8};
// The arena (AthleticsScene): the ladder, a challenge, the cooldown cleared, a challenge bought, the top ten.
constexpr MessageKey kArenaLadder{29, 0};
constexpr MessageKey kArenaLadderAck{29, 1};
constexpr MessageKey kArenaChallenge{29, 2};
constexpr MessageKey kArenaChallengeAck{29, 3};
constexpr MessageKey kArenaClearCooldown{29, 4};
constexpr MessageKey kArenaClearCooldownAck{29, 5};
constexpr MessageKey kArenaBuyChallenge{29, 6};
constexpr MessageKey kArenaBuyChallengeAck{29, 7};
constexpr MessageKey kArenaTopTen{29, 8};
constexpr MessageKey kArenaTopTenAck{29, 9};

// The world-boss hall and detail (BossBattleScene, BossDetailScene): the open
// boss, the damage list and the challenge; its record is the battle's (22,2).
constexpr MessageKey kWorldBossInfo{31, 0};
constexpr MessageKey kWorldBossInfoAck{31, 1};
constexpr MessageKey kWorldBossHurtList{31, 2};
constexpr MessageKey kWorldBossHurtListAck{31, 3};
constexpr MessageKey kWorldBossBattle{31, 4};
constexpr MessageKey kWorldBossBattleAck{31, 5};

constexpr MessageKey kOpenedActivities{30, 0};
constexpr MessageKey kOpenedActivitiesAck{30, 1};
// A new activity state (the first recharge's gift).
constexpr MessageKey kAddActivity{30, 2};

// The trading house (TradeEggScene, TradePetScene, TradeSaleScene, and the
// town's way in): the pages of offers, the look-up, the purchase and pick-up,
// the sales, their result and the pushes that keep the client's slots.
constexpr MessageKey kLookPetList{32, 0};
constexpr MessageKey kLookEggList{32, 1};
constexpr MessageKey kLookGoodDetail{32, 2};

// The activities screen's claim and the state push that comes with it.
constexpr MessageKey kUpdateActivity{30, 3};
constexpr MessageKey kActivityReceive{30, 4};
constexpr MessageKey kActivityReceiveAck{30, 5};
constexpr MessageKey kPlayerTrade{32, 3};
constexpr MessageKey kSellPet{32, 4};
constexpr MessageKey kSellEgg{32, 5};
constexpr MessageKey kResell{32, 6};
constexpr MessageKey kCancelSell{32, 7};
constexpr MessageKey kBuyGood{32, 8};
constexpr MessageKey kGetGood{32, 9};
constexpr MessageKey kTradeResult{32, 10};
constexpr MessageKey kAddTrade{32, 11};
constexpr MessageKey kUpdateTrade{32, 12};
constexpr MessageKey kDeleteTrade{32, 13};
constexpr MessageKey kLookPetListAck{32, 14};
constexpr MessageKey kLookEggListAck{32, 15};
constexpr MessageKey kLookGoodDetailAck{32, 16};
constexpr MessageKey kTradeList{32, 17};

// The purchase in the shops (and of the catch screen's charms and the
// strengthening stones); the item it adds is (21,20).
constexpr MessageKey kBuyItem{21, 8};
// Silver collecting (GlodenScene, GoldenCatScene) and the lucky egg (LuckyEggScene).
constexpr MessageKey kCollect{21, 62};
constexpr MessageKey kCollectAck{21, 63};
constexpr MessageKey kClearCollectCooldown{21, 64};
constexpr MessageKey kClearCollectCooldownAck{21, 65};
constexpr MessageKey kPlayLuckEgg{21, 101};
constexpr MessageKey kPlayLuckEggAck{21, 102};
// The settings screen: the password change and its answer.
constexpr MessageKey kModifyPassword{21, 1};
constexpr MessageKey kModifyPasswordAck{21, 2};

// The chat window, the friend panel and the mailbox: their requests, their
// answers and the pushes that come with them.
constexpr MessageKey kMailInfo{21, 78};
constexpr MessageKey kUpdateMail{21, 89};
constexpr MessageKey kAddFriend{21, 92};
constexpr MessageKey kDeleteFriend{21, 96};
constexpr MessageKey kDeleteMail{21, 97};
constexpr MessageKey kHitNameMoney{21, 103};
constexpr MessageKey kHitNameMoneyAck{21, 104};
constexpr MessageKey kChat{24, 0};
constexpr MessageKey kChatLine{24, 1};
constexpr MessageKey kAnnouncement{24, 2};
constexpr MessageKey kReadMail{25, 1};
constexpr MessageKey kDeleteMailRequest{25, 3};
constexpr MessageKey kDeleteMailAck{25, 4};
constexpr MessageKey kCollectAttachment{25, 5};
constexpr MessageKey kCollectAttachmentAck{25, 6};
constexpr MessageKey kApplyFriend{26, 0};
constexpr MessageKey kApplyFriendAck{26, 1};
constexpr MessageKey kDeleteFriendRequest{26, 2};
constexpr MessageKey kDeleteFriendAck{26, 3};
constexpr MessageKey kFriendStates{26, 4};
constexpr MessageKey kFriendStatesAck{26, 5};
constexpr MessageKey kWishes{26, 6};
constexpr MessageKey kWishesAck{26, 7};

// The pet list's and the formation's requests and the pushes that come with them.
constexpr MessageKey kSetBattlePos{21, 26};
constexpr MessageKey kFreeNpc{21, 27};
constexpr MessageKey kOpenPetBag{21, 34};

// The aptitude refining screens (ArtificeInfoScene, ArtificeScene) and the cure building (CureScene).
constexpr MessageKey kNpcRefine{21, 28};
constexpr MessageKey kMoneyNpcRefine{21, 29};
constexpr MessageKey kRecover{21, 60};
constexpr MessageKey kRecoverAck{21, 61};
constexpr std::uint32_t kNpcHandleRefine = 3;  // (21,44) operation of (21,28) and (21,29)
// The refinings open to guarding (CustodianScene) and the guard (CustodianDetailScene).
constexpr MessageKey kHelpNpcCompose{21, 39};
constexpr MessageKey kLookComposeList{21, 40};

// The raising screens' requests and answers (TalentScene, SkillScene, UpgradeScene, SpiritScene).
constexpr MessageKey kNpcTrain{21, 30};
constexpr MessageKey kNpcTrainQuick{21, 31};
constexpr MessageKey kNpcTrainCalcExp{21, 32};
constexpr MessageKey kOpenTrainBag{21, 33};
constexpr MessageKey kOpenNpcSkill{21, 35};
constexpr MessageKey kLearnSkill{21, 43};
constexpr MessageKey kTechUplevel{21, 51};
constexpr MessageKey kTechUplevelAck{21, 52};
constexpr MessageKey kAddTech{21, 54};
constexpr MessageKey kUpdateTech{21, 55};
constexpr MessageKey kUpgradeSpirit{36, 0};
constexpr MessageKey kUpgradeSpiritAck{36, 1};
constexpr MessageKey kClearSpiritCooldown{36, 2};
constexpr MessageKey kClearSpiritCooldownAck{36, 3};

// The bag's requests (CommodityScene): a sale, a use and one more bag cell.
constexpr MessageKey kSellItem{21, 9};
constexpr MessageKey kUseItem{21, 10};
constexpr MessageKey kOpenItemBag{21, 11};
// The resource war (ResBattleScene): a page of points, the attack on one,
// the attack cooldown's clearing.
constexpr MessageKey kResWarInfoList{33, 0};
constexpr MessageKey kResWarInfoListAck{33, 1};
constexpr MessageKey kResWarInBattle{33, 2};
constexpr MessageKey kResWarInBattleAck{33, 3};
constexpr MessageKey kResWarClearCd{33, 4};
constexpr MessageKey kResWarClearCdAck{33, 5};
// The team battle lobby (TeamBattleScene): the stage's teams, the player's
// team and its battle, and the pushes that change them.
constexpr MessageKey kTeamList{34, 0};
constexpr MessageKey kTeamListAck{34, 1};
constexpr MessageKey kCreateTeam{34, 2};
constexpr MessageKey kCreateTeamAck{34, 3};
constexpr MessageKey kDismissTeam{34, 4};
constexpr MessageKey kDismissTeamAck{34, 5};
constexpr MessageKey kJoinTeam{34, 6};
constexpr MessageKey kJoinTeamAck{34, 7};
constexpr MessageKey kQuitTeam{34, 8};
constexpr MessageKey kQuitTeamAck{34, 9};
constexpr MessageKey kTeamDismissed{34, 10};
constexpr MessageKey kTeamMembers{34, 11};
constexpr MessageKey kTeamCloseLobby{34, 12};
constexpr MessageKey kTeamBrief{34, 13};
constexpr MessageKey kTeamInBattle{34, 14};
constexpr MessageKey kTeamInBattleAck{34, 15};

// The equipment screens (EquipScene, StrengthenScene, InheritScene): putting
// on, taking off, a strengthening step and an inheritance; the item changes
// they push are (21,19).
constexpr MessageKey kEquipItem{21, 4};
constexpr MessageKey kUnequipItem{21, 5};
constexpr MessageKey kEquipLevelup{21, 6};
constexpr MessageKey kEquipInherit{21, 7};

// The fate stones (AlchemyScene, HuntingLifeScene, SmeltScene): a refine, a
// smelting, a stone set and taken out, a sale (answered by (21,17)) and the
// jump to the next alchemist (answered by the push (21,85) of type 39).
constexpr MessageKey kRefiningDiamond{35, 0};
constexpr MessageKey kRefiningDiamondAck{35, 1};
constexpr MessageKey kUpgradeDiamond{35, 2};
constexpr MessageKey kUpgradeDiamondAck{35, 3};
constexpr MessageKey kEquipDiamond{35, 4};
constexpr MessageKey kEquipDiamondAck{35, 5};
constexpr MessageKey kUnequipDiamond{35, 6};
constexpr MessageKey kUnequipDiamondAck{35, 7};
constexpr MessageKey kSellDiamond{35, 8};
constexpr MessageKey kJumpGrid{35, 9};

}  // namespace msg

// Results and reasons the client tells apart.
constexpr std::uint8_t kLoginWrongPassword = 0;  // (1,4)
constexpr std::uint8_t kRegistered = 0;          // (1,8)
constexpr std::uint8_t kRegisterExists = 2;
constexpr std::uint8_t kRegisterFailed = 1;
constexpr std::uint8_t kQuickRegistered = 0;  // (1,10)
constexpr std::uint8_t kQuickRegisterFailed = 1;
constexpr std::uint8_t kQuickRegisterNameTaken = 2;
constexpr std::uint8_t kRefuseUpdateClient = 1;  // (1,15)
constexpr std::uint8_t kRefuseMaintenance = 2;
constexpr std::uint8_t kRefuseBusy = 3;
constexpr std::uint8_t kCreated = 0;  // (11,6)
constexpr std::uint8_t kCreateNameTaken = 1;
constexpr std::uint8_t kCreateIllegalName = 2;
constexpr std::uint8_t kCreateError = 3;

constexpr std::uint8_t kGameDone = 0;     // (21,17), (21,57), (21,67), (32,10)
constexpr std::uint8_t kGameRefused = 1;  // any refusal of those
constexpr std::uint32_t kItemHandleBuy = 5;          // (21,17) operation
constexpr std::uint32_t kItemHandleBuyTroop = 9;     // (21,17) operation
constexpr std::uint32_t kItemHandleSell = 6;         // (21,17) operations of the bag
constexpr std::uint32_t kItemHandleUse = 7;
constexpr std::uint32_t kItemHandleOpenBag = 8;
constexpr std::uint32_t kItemHandleEquip = 1;    // (21,17) operations of the equipment screens
constexpr std::uint32_t kItemHandleUnequip = 2;  // no client tells it apart
constexpr std::uint32_t kItemHandleLevelup = 3;
constexpr std::uint32_t kItemHandleInherit = 4;
constexpr std::uint8_t kLevelupFailed = 5;           // (21,17) result of operation 3: the step failed
constexpr std::uint8_t kBagFull = 3;                 // (21,17) result: no bag room for a purchase
constexpr std::uint8_t kRefiningDataError = 1;       // (35,1): also a refused jump
constexpr std::uint8_t kRefiningSilverShort = 2;
constexpr std::uint8_t kRefiningBagFull = 3;
constexpr std::uint8_t kRefiningSoulShort = 4;
constexpr std::uint8_t kUpgradeMainInvalid = 1;      // (35,3): no stone below its top level at the main position
constexpr std::uint8_t kUpgradeFailed = 2;           // any other refusal of a smelting
constexpr std::uint32_t kNpcHandleComposeInfo = 12;  // (21,44) operation
constexpr std::uint32_t kNpcHandleNotFound = 6;      // (21,44) result: no refining running
constexpr std::uint32_t kNpcHandleComposeList = 13;  // (21,44) operation of the refinings' lists
constexpr std::uint32_t kNpcHandleListEnd = 5;       // (21,44) result: no refining (left) to list
constexpr std::uint8_t kTradeRequestPlayer = 3;      // (32,10) request id of (32,3)
constexpr std::uint32_t kNpcHandleSetBattlePos = 0;  // (21,44) operations of the pet list and the formation
constexpr std::uint32_t kNpcHandleFreeNpc = 2;
constexpr std::uint32_t kNpcHandleOpenPetBag = 16;
constexpr std::uint32_t kNpcHandleSuccess = 0;  // (21,44) results: done, or refused
constexpr std::uint32_t kNpcHandleFailed = 1;
constexpr std::uint32_t kNpcHandleTrain = 4;  // (21,44) operations of the raising screens
constexpr std::uint32_t kNpcHandleTrainQuick = 5;
constexpr std::uint32_t kNpcHandleTrainCalcExp = 6;
constexpr std::uint32_t kNpcHandleLearnSkill = 11;
constexpr std::uint32_t kNpcHandleOpenTrainBag = 15;
constexpr std::uint32_t kNpcHandleOpenNpcSkill = 17;
constexpr std::uint16_t kNoPet = 0xffff;  // an empty formation position of (21,26)
constexpr std::uint8_t kTradeGone = 2;               // (32,10) result of (32,8): the offer is gone
constexpr std::uint8_t kTradeCannotBuy = 3;          // (32,8): a good waits in slot 0, or too few stones

// (26,1): a friend request's refusals.
constexpr std::uint8_t kApplyAlreadyFriend = 1;
constexpr std::uint8_t kApplyUnknownOrOffline = 2;
constexpr std::uint8_t kApplyTooManyFriends = 3;

// Field widths.
constexpr std::size_t kAccountNameField = 25;
constexpr std::size_t kChannelField = 7;
constexpr std::size_t kServerNameField = 25;
constexpr std::size_t kGatewayAddressField = 16;
constexpr std::size_t kCharacterNameField = 37;
constexpr std::size_t kDeviceTextField = 31;
constexpr std::size_t kChatTextField = 150;
constexpr std::size_t kPayOrderField = 51;     // (21,110) order text at 10
constexpr std::size_t kSmsTextField = 71;      // (21,23) billing text at 10
constexpr std::size_t kSmsNumberField = 16;    // (21,23) destination at 81
constexpr std::size_t kSmsTailField = 17;      // (21,15) the text's last characters at 10

}  // namespace devserver
