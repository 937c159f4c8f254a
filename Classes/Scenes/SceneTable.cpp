/*
 * Connects the screens to the code that opens them. One function hands the scene registry a name
 * and a factory for each listed screen, then fills two shared hook objects with the functions for
 * screens that are opened or removed without a name. Control later flows the other way: a caller
 * that has only a name or a hook reaches a screen without including its header. Only function
 * addresses and lambdas are handed over here, so this has to run before the first change of screen
 * that relies on them.
 */
#include "Scenes/SceneTable.h"

#include <string>

#include "Scenes/Account/CreateScene.h"
#include "Scenes/Account/KestrumScene.h"
#include "Scenes/Account/LoginScene.h"
#include "Scenes/Account/ReconnectScene.h"
#include "Scenes/Account/SelectServerScene.h"
#include "Scenes/Battles/AthleticsScene.h"
#include "Scenes/Battles/BattleScene.h"
#include "Scenes/Battles/BossBattleScene.h"
#include "Scenes/Battles/BossDetailScene.h"
#include "Scenes/Battles/MainLineBattleScene.h"
#include "Scenes/Battles/ResBattleScene.h"
#include "Scenes/Battles/RewardScene.h"
#include "Scenes/Battles/RndBattleScene.h"
#include "Scenes/Battles/SelBattleScene.h"
#include "Scenes/Battles/TeamBattleScene.h"
#include "Scenes/Items/AlchemyScene.h"
#include "Scenes/Items/CommodityInfoScene.h"
#include "Scenes/Items/CommodityScene.h"
#include "Scenes/Items/EquipInfoScene.h"
#include "Scenes/Items/EquipScene.h"
#include "Scenes/Items/HuntingLifeScene.h"
#include "Scenes/Items/InheritScene.h"
#include "Scenes/Items/SmeltScene.h"
#include "Scenes/Items/StrengthenScene.h"
#include "Scenes/Pets/ArtificeInfoScene.h"
#include "Scenes/Pets/ArtificeScene.h"
#include "Scenes/Pets/CatchPetScene.h"
#include "Scenes/Pets/CureScene.h"
#include "Scenes/Pets/CustodianDetailScene.h"
#include "Scenes/Pets/CustodianScene.h"
#include "Scenes/Pets/EmbattleScene.h"
#include "Scenes/Pets/MyCustodianScene.h"
#include "Scenes/Pets/NPCInfoScene.h"
#include "Scenes/Pets/OgreDetailScene.h"
#include "Scenes/Pets/OgreFormulaScene.h"
#include "Scenes/Pets/OgrePutScene.h"
#include "Scenes/Pets/PetScene.h"
#include "Scenes/Pets/SelectPetScene.h"
#include "Scenes/Pets/SkillScene.h"
#include "Scenes/Pets/SpiritScene.h"
#include "Scenes/Pets/TalentScene.h"
#include "Scenes/Pets/UpgradeScene.h"
#include "Scenes/Shops/DiscountMallScene.h"
#include "Scenes/Shops/FirstChargeScene.h"
#include "Scenes/Shops/GlamourShopScene.h"
#include "Scenes/Shops/GlodenScene.h"
#include "Scenes/Shops/LuckyEggScene.h"
#include "Scenes/Shops/MallScene.h"
#include "Scenes/Shops/ShopScene.h"
#include "Scenes/Shops/TradeEggScene.h"
#include "Scenes/Shops/TradePetScene.h"
#include "Scenes/Shops/TradeSaleScene.h"
#include "Scenes/Shops/VipScene.h"
#include "Scenes/Social/ActivityScene.h"
#include "Scenes/Social/ChatScene.h"
#include "Scenes/Social/DailyScene.h"
#include "Scenes/Social/DragonBallScene.h"
#include "Scenes/Social/DragonLandScene.h"
#include "Scenes/Social/MailScene.h"
#include "Scenes/Social/MissionScene.h"
#include "Scenes/Social/OnlineScene.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Scenes/Town/BuildingScene.h"
#include "Scenes/Town/ExplainScene.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/SettingScene.h"
#include "Scenes/Town/WorldMapScene.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/WidgetScreens.h"

namespace {

// Factory fixes the one signature that every scene or sharedScene function listed below has to
// fit.
struct Screen {
    const char* name;
    SceneRegistry::Factory factory;
};

}  // namespace

// The compiler does not check a name against its function, so a misspelt entry still builds, and
// the screen is then missing under the name its callers use. UpgradeScene, for instance, spells
// the entry "ArtificeInfoScene" in its kArtificeScene constant, so renaming one means renaming
// both. The function chosen in an entry, sharedScene or scene, is what decides how the screen is
// obtained: the registry receives a plain factory and is told nothing else about it.
void registerGameScreens() {
    // One line per screen, in the registry's order, e.g.
    // {"LoginScene", &LoginScene::scene}.
    const Screen screens[] = {
        // Through sharedScene: the town and the world map are cached ...
        {"MainScene", &MainScene::sharedScene},
        {"WorldMapScene", &WorldMapScene::sharedScene},
        // ... the others build a new scene each time.
        {"EmbattleScene", &EmbattleScene::sharedScene},
        {"EquipScene", &EquipScene::sharedScene},
        {"MainLineBattleScene", &MainLineBattleScene::sharedScene},
        {"PetScene", &PetScene::sharedScene},
        {"RndBattleScene", &RndBattleScene::sharedScene},
        {"SkillScene", &SkillScene::sharedScene},
        {"OnlineScene", &OnlineScene::sharedScene},
        // Through scene: a new scene each time.
        {"ActivityScene", &ActivityScene::scene},
        {"ArtificeInfoScene", &ArtificeInfoScene::scene},
        {"ArtificeScene", &ArtificeScene::scene},
        {"AthleticsScene", &AthleticsScene::scene},
        {"BattleScene", &BattleScene::scene},
        {"BossBattleScene", &BossBattleScene::scene},
        {"BossDetailScene", &BossDetailScene::scene},
        {"BuildingScene", &BuildingScene::scene},
        {"CatchPetScene", &CatchPetScene::scene},
        {"ChatScene", &ChatScene::scene},
        {"CommodityScene", &CommodityScene::scene},
        {"CreateScene", &CreateScene::scene},
        {"CureScene", &CureScene::scene},
        {"CustodianDetailScene", &CustodianDetailScene::scene},
        {"CustodianScene", &CustodianScene::scene},
        {"DailyScene", &DailyScene::scene},
        {"DragonBallScene", &DragonBallScene::scene},
        {"DragonLandScene", &DragonLandScene::scene},
        {"FirstChargeScene", &FirstChargeScene::scene},
        {"GlodenScene", &GlodenScene::scene},
        {"InheritScene", &InheritScene::scene},
        {"LuckyEggScene", &LuckyEggScene::scene},
        {"MailScene", &MailScene::scene},
        {"MallScene", &MallScene::scene},
        {"MissionScene", &MissionScene::scene},
        {"MyCustodianScene", &MyCustodianScene::scene},
        {"OgreDetailScene", &OgreDetailScene::scene},
        {"OgreFormulaScene", &OgreFormulaScene::scene},
        {"OgrePutScene", &OgrePutScene::scene},
        {"RewardScene", &RewardScene::scene},
        {"ResBattleScene", &ResBattleScene::scene},
        {"SelBattleScene", &SelBattleScene::scene},
        {"SelectPetScene", &SelectPetScene::scene},
        {"SelectServerScene", &SelectServerScene::scene},
        {"SettingScene", &SettingScene::scene},
        {"ShopScene", &ShopScene::scene},
        {"StrengthenScene", &StrengthenScene::scene},
        {"TalentScene", &TalentScene::scene},
        {"TradeEggScene", &TradeEggScene::scene},
        {"TradePetScene", &TradePetScene::scene},
        {"TradeSaleScene", &TradeSaleScene::scene},
        {"UpgradeScene", &UpgradeScene::scene},
        {"VipScene", &VipScene::scene},
        {"DiscountMallScene", &DiscountMallScene::scene},
        {"SpiritScene", &SpiritScene::scene},
        {"TeamBattleScene", &TeamBattleScene::scene},
        {"AlchemyScene", &AlchemyScene::scene},
        {"HuntingLifeScene", &HuntingLifeScene::scene},
        {"SmeltScene", &SmeltScene::scene},
        {"LoginScene", &LoginScene::scene},
        {"GlamourShopScene", &GlamourShopScene::scene},
    };
    // Entries are added in array order. The array ends with this function, but the names are
    // string literals and the factories are function addresses, so both stay valid afterwards.
    for (const Screen& screen : screens) SceneRegistry::add(screen.name, screen.factory);

    // Bound by reference on purpose: with a copy, the assignments below would be lost at the end
    // of the function. Each one replaces what the hook held before.
    ShellScreenHooks& hooks = ShellScreenHooks::shared();
    // The lambda only wraps the call, so the town is released when the hook is called and not
    // during registration.
    hooks.releaseTown = [] { MainScene::releasedScene(); };
    hooks.enableTownTouches = [] {
        MainScene::sharedScene();
        if (MainScene* town = MainScene::sharedTown()) town->setForbidTouch(true);
    };
    // The overlay is fetched again at each call instead of being captured here, so the hook holds
    // no pointer that could go stale. The result is used directly, which requires sharedScene() to
    // return a non-null node.
    hooks.removeAnnouncementOverlay = [] { AnnouncementScene::sharedScene()->removeFromParentAndCleanup(true); };
    // ReconnectScene has no entry in the table above, so it is this hook, not a lookup by name,
    // that leads to it from here.
    hooks.reconnectScene = [] { return ReconnectScene::scene(); };
    // The function's own address is stored, without a lambda around it, so its signature has to
    // fit the hook's type; a mismatch shows up at compile time.
    hooks.partnerStartMenu = &KestrumScene::scene;

    // The pop-ups the shared widgets open (WidgetScreens.h).
    WidgetScreenHooks& popUps = WidgetScreenHooks::shared();
    // These four screens are left out of the table and are reached through their hooks.
    // CommodityScene, for example, has an entry of its own, while CommodityInfoScene is only
    // assigned here, so code that wants it by name would first need a line in the table.
    popUps.explainScene = &ExplainScene::scene;
    popUps.npcInfoScene = &NPCInfoScene::scene;
    popUps.equipInfoScene = &EquipInfoScene::scene;
    popUps.commodityInfoScene = &CommodityInfoScene::scene;
}
