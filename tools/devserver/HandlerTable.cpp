#include "devserver/Handlers.h"

namespace devserver {

const std::vector<HandlerEntry>& handlerTable() {
    static const std::vector<HandlerEntry> table = {
        {Listener::Account, msg::kLogin, onLogin},
        {Listener::Account, msg::kRegister, onRegister},
        {Listener::Account, msg::kQuickRegister, onQuickRegister},
        {Listener::Account, msg::kServerListRequest, onServerListRequest},
        {Listener::Account, msg::kSelectServer, onSelectServer},
        {Listener::Account, msg::kLeave, onLeave},

        {Listener::Gateway, msg::kGatewayLogin, onGatewayLogin},
        {Listener::Gateway, msg::kCreatePlayer, onCreatePlayer},
        {Listener::Gateway, msg::kEnterGame, onEnterGame},
        {Listener::Gateway, msg::kHeartbeatAnswer, onHeartbeatAnswer},
        {Listener::Gateway, msg::kLeave, onLeave},
        {Listener::Gateway, msg::kConfiguration, onConfiguration},
        {Listener::Gateway, msg::kBuyTroop, onBuyTroop},
        {Listener::Gateway, msg::kBuildingUpgrade, onBuildingUpgrade},
        {Listener::Gateway, msg::kGetReward, onGetReward},
        {Listener::Gateway, msg::kClickQuickBattle, onClickNotice},
        {Listener::Gateway, msg::kClickSecretary, onClickNotice},
        {Listener::Gateway, msg::kOpenedActivities, onOpenedActivities},
        // The shops (ShopScene, MallScene, DiscountMallScene, GlamourShopScene).
        {Listener::Gateway, msg::kBuyItem, onBuyItem},
        // Silver collecting (GlodenScene, GoldenCatScene) and the lucky egg (LuckyEggScene).
        {Listener::Gateway, msg::kCollect, onCollect},
        {Listener::Gateway, msg::kClearCollectCooldown, onClearCollectCooldown},
        {Listener::Gateway, msg::kPlayLuckEgg, onPlayLuckEgg},

        // The trading house (the town's way in, TradeEggScene, TradePetScene, TradeSaleScene).
        {Listener::Gateway, msg::kPlayerTrade, onPlayerTrade},
        {Listener::Gateway, msg::kLookPetList, onLookPetList},
        {Listener::Gateway, msg::kLookEggList, onLookEggList},
        {Listener::Gateway, msg::kLookGoodDetail, onLookGoodDetail},
        {Listener::Gateway, msg::kBuyGood, onBuyGood},
        {Listener::Gateway, msg::kGetGood, onGetGood},
        {Listener::Gateway, msg::kSellPet, onSellPet},
        {Listener::Gateway, msg::kSellEgg, onSellEgg},
        {Listener::Gateway, msg::kResell, onResell},
        {Listener::Gateway, msg::kCancelSell, onCancelSell},

        // The settings screen.
        {Listener::Gateway, msg::kModifyPassword, onModifyPassword},
        {Listener::Gateway, msg::kLogout, onLogout},
        // The welfare panel and the mission book.
        {Listener::Gateway, msg::kGetFruit, onGetFruit},
        {Listener::Gateway, msg::kGetLoginGift, onGetLoginGift},
        {Listener::Gateway, msg::kGetLevelGift, onGetLevelGift},
        {Listener::Gateway, msg::kOverMission, onOverMission},

        // The dragon-ball screen (DragonBallScene): the open flag and the stage claim.
        {Listener::Gateway, msg::kDragonBallIsOpen, onDragonBallIsOpen},
        {Listener::Gateway, msg::kGetDragonBall, onGetDragonBall},
        // The activities screen (ActivityScene): a claim.
        {Listener::Gateway, msg::kActivityReceive, onActivityReceive},

        // The battle screen: the town's quick battle and its record.
        {Listener::Gateway, msg::kAddPve, onAddPve},
        {Listener::Gateway, msg::kBattleInfoRequest, onBattleInfoRequest},
        // The dragon land (DragonLandScene): back to the first map; its battles are the rows above.
        {Listener::Gateway, msg::kDragonLandToFirstMap, onDragonLandToFirstMap},
        // The random-monster roulette (RndBattleScene): a monster's battle comes with its answer.
        {Listener::Gateway, msg::kRandOfMission, onRandOfMission},
        {Listener::Gateway, msg::kRandEvent, onRandEvent},
        // The arena (AthleticsScene); an accepted challenge's record is the (22,2) row above.
        {Listener::Gateway, msg::kArenaLadder, onArenaLadder},
        {Listener::Gateway, msg::kArenaChallenge, onArenaChallenge},
        {Listener::Gateway, msg::kArenaClearCooldown, onArenaClearCooldown},
        {Listener::Gateway, msg::kArenaBuyChallenge, onArenaBuyChallenge},
        {Listener::Gateway, msg::kArenaTopTen, onArenaTopTen},

        // The world-boss hall and detail (BossBattleScene, BossDetailScene); the record is the battle's row.
        {Listener::Gateway, msg::kWorldBossInfo, onWorldBossInfo},
        {Listener::Gateway, msg::kWorldBossHurtList, onWorldBossHurtList},
        {Listener::Gateway, msg::kWorldBossBattle, onWorldBossBattle},

        // The resource war (ResBattleScene) and the team battle lobby (TeamBattleScene);
        // their battles' records answer the record request above.
        {Listener::Gateway, msg::kResWarInfoList, onResWarInfoList},
        {Listener::Gateway, msg::kResWarInBattle, onResWarInBattle},
        {Listener::Gateway, msg::kResWarClearCd, onResWarClearCd},
        {Listener::Gateway, msg::kTeamList, onTeamList},
        {Listener::Gateway, msg::kCreateTeam, onCreateTeam},
        {Listener::Gateway, msg::kDismissTeam, onDismissTeam},
        {Listener::Gateway, msg::kJoinTeam, onJoinTeam},
        {Listener::Gateway, msg::kQuitTeam, onQuitTeam},
        {Listener::Gateway, msg::kTeamCloseLobby, onTeamCloseLobby},
        {Listener::Gateway, msg::kTeamInBattle, onTeamInBattle},

        // The chat window, the friend panel and the mailbox.
        {Listener::Gateway, msg::kChat, onChat},
        {Listener::Gateway, msg::kHitNameMoney, onHitNameMoney},
        {Listener::Gateway, msg::kApplyFriend, onApplyFriend},
        {Listener::Gateway, msg::kDeleteFriendRequest, onDeleteFriend},
        {Listener::Gateway, msg::kFriendStates, onFriendStates},
        {Listener::Gateway, msg::kWishes, onWishes},
        {Listener::Gateway, msg::kReadMail, onReadMail},
        {Listener::Gateway, msg::kDeleteMailRequest, onDeleteMail},
        {Listener::Gateway, msg::kCollectAttachment, onCollectAttachment},

        // The pet list and the formation (PetHandlers.cpp).
        {Listener::Gateway, msg::kSetBattlePos, onSetBattlePos},
        {Listener::Gateway, msg::kFreeNpc, onFreeNpc},
        {Listener::Gateway, msg::kOpenPetBag, onOpenPetBag},
        // The aptitude refining screens and the cure building (ArtificeHandlers.cpp).
        {Listener::Gateway, msg::kNpcRefine, onNpcRefine},
        {Listener::Gateway, msg::kMoneyNpcRefine, onMoneyNpcRefine},
        {Listener::Gateway, msg::kRecover, onRecover},
        // CustodianScene and CustodianDetailScene (ArtificeHandlers.cpp).
        {Listener::Gateway, msg::kLookComposeList, onLookComposeList},
        {Listener::Gateway, msg::kHelpNpcCompose, onHelpNpcCompose},

        // VipScene: recharges by the payment SDK and by text message.
        {Listener::Gateway, msg::kPayOrder, onPayOrderRequest},
        {Listener::Gateway, msg::kSmsOrder, onSmsOrderRequest},
        {Listener::Gateway, msg::kSmsSent, onSmsSent},

        // The refining house (OgreFormulaScene, OgrePutScene, OgreDetailScene, MyCustodianScene),
        // whose look-up the town, its quick entries and the dragon-ball screen send too.
        {Listener::Gateway, msg::kSearchCompose, onSearchCompose},
        {Listener::Gateway, msg::kComposeNormal, onComposeNormal},
        {Listener::Gateway, msg::kCompose, onCompose},
        {Listener::Gateway, msg::kFinishCompose, onFinishCompose},
        {Listener::Gateway, msg::kLookBehelp, onLookBehelp},

        // The pet catch after a battle (CatchPetScene).
        {Listener::Gateway, msg::kCatchPet, onCatchPet},

        // The raising screens (UpgradeScene, SkillScene, TalentScene, SpiritScene).
        {Listener::Gateway, msg::kNpcTrain, onNpcTrain},
        {Listener::Gateway, msg::kNpcTrainQuick, onNpcTrainQuick},
        {Listener::Gateway, msg::kNpcTrainCalcExp, onNpcTrainCalcExp},
        {Listener::Gateway, msg::kOpenTrainBag, onOpenTrainBag},
        {Listener::Gateway, msg::kLearnSkill, onLearnSkill},
        {Listener::Gateway, msg::kOpenNpcSkill, onOpenNpcSkill},
        {Listener::Gateway, msg::kTechUplevel, onTechUplevel},
        {Listener::Gateway, msg::kUpgradeSpirit, onUpgradeSpirit},
        {Listener::Gateway, msg::kClearSpiritCooldown, onClearSpiritCooldown},

        // The bag (CommodityScene, through its item pop-ups).
        {Listener::Gateway, msg::kSellItem, onSellItem},
        {Listener::Gateway, msg::kUseItem, onUseItem},
        {Listener::Gateway, msg::kOpenItemBag, onOpenItemBag},

        // The fate stones (AlchemyScene, HuntingLifeScene, SmeltScene).
        {Listener::Gateway, msg::kRefiningDiamond, onRefiningDiamond},
        {Listener::Gateway, msg::kUpgradeDiamond, onUpgradeDiamond},
        {Listener::Gateway, msg::kEquipDiamond, onEquipDiamond},
        {Listener::Gateway, msg::kUnequipDiamond, onUnequipDiamond},
        {Listener::Gateway, msg::kSellDiamond, onSellDiamond},
        {Listener::Gateway, msg::kJumpGrid, onJumpGrid},
        // The equipment screens (EquipScene, StrengthenScene, InheritScene).
        {Listener::Gateway, msg::kEquipItem, onEquipItem},
        {Listener::Gateway, msg::kUnequipItem, onUnequipItem},
        {Listener::Gateway, msg::kEquipLevelup, onEquipLevelup},
        {Listener::Gateway, msg::kEquipInherit, onEquipInherit},
    };
    return table;
}

}  // namespace devserver
