// The town: its buttons, the overlays they open and the buildings.
#include "Scenes/Town/MainScene.h"

#include "Scenes/Shops/GoldenCatScene.h"
#include "Scenes/Social/FriendScene.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Scenes/Town/QuickEnterScene.h"
#include "Scenes/Town/SettingScene.h"
#include "Scenes/Town/WorldMapScene.h"
#include "Shell/SaveData.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"

using namespace townmsg;

// ------------------------------------------------------------------- buttons

void MainScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    // The tutorial hears of the press by tag before any branch runs, so the step is reported even
    // when the feature then refuses, as quickBattle does when a cost is not met.
    nextManualStep(kClassName, tag);
    if (SaveData::sharedData()->isSoundEnabled()) engine::SimpleAudioEngine::getInstance()->playEffect(kClickSound);
    SceneManager* scenes = SceneManager::sharedManager();
    // The null third argument means no delegate for the new screen. enterMap and onComposeInfo
    // pass the town instead, because onNextSceneCreate has data to give to theirs.
    auto replace = [scenes](const char* name) { scenes->replaceScene(name, true, nullptr); };

    // The branches go by which member was pressed, not by its tag, so a new button needs its own
    // member and its own branch here.
    if (press.is(m_closeBtn)) {
        openMenu(false, true);
    } else if (press.is(m_openBtn)) {
        openMenu(true, true);
    } else if (press.is(m_friendBtn)) {
        if (engine::Node* panel = FriendScene::scene()) {
            slideIn(panel, FriendScene::outside(), callfuncN_selector(MainScene::hideFriendCallBack));
            // The touches go when the slide starts, not when it ends, so no town button can be
            // pressed during the 0.3 seconds the panel is moving.
            setForbidTouch(false);
        }
    } else if (press.is(m_settingBtn)) {
        openOverlay(SettingScene::scene());
    } else if (press.is(m_emailBtn)) {
        replace("MailScene");
    } else if (press.is(m_taskBtn)) {
        replace("MissionScene");
    } else if (press.is(m_commodityBtn)) {
        replace("CommodityScene");
    } else if (press.is(m_shopBtn)) {
        replace("MallScene");
    } else if (press.is(m_strengthenBtn)) {
        replace("StrengthenScene");
    } else if (press.is(m_btnArtifice)) {
        replace("ArtificeInfoScene");
    } else if (press.is(m_chatBtn)) {
        replace("ChatScene");
    } else if (press.is(m_btnWorldBoss)) {
        replace("BossBattleScene");
    } else if (press.is(m_btnPay)) {
        // Pushed rather than replaced, so the town stays underneath and is there again when the
        // recharge screen is left.
        scenes->pushScene("VipScene", true, nullptr);
    } else if (press.is(m_btnReplenish)) {
        buyVigour();
    } else if (press.is(m_btnOnlineSign)) {
        claimOnlineReward();
    } else if (press.is(m_btnActivity)) {
        replace("ActivityScene");
    } else if (press.is(m_btnDaily)) {
        replace("OnlineScene");
    } else if (press.is(m_btnTrade)) {
        enterTrade();
    } else if (press.is(m_btnFirstCharge)) {
        // The flag belongs to the cached town, so it outlives the change of screen made on the
        // next line.
        m_bShakeFirstCharge = false;
        replace("FirstChargeScene");
    } else if (press.is(m_btnSymbolSign)) {
        claimSymbolReward();
    } else if (press.is(m_btnQuickEnter)) {
        if (engine::Node* panel = QuickEnterScene::scene()) {
            slideIn(panel, engine::Point(-240, 0), callfuncN_selector(MainScene::hideQuickEnterCallBack));
            setForbidTouch(false);
            // Sent without setting m_awaiting or showing the loading dialog: the town waits for no
            // answer to this one.
            send(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_SECRETARY{});
        }
    } else if (press.is(m_btnDragonBall)) {
        replace("DragonBallScene");
    } else if (press.is(m_btnQuickBattle)) {
        quickBattle();
    } else if (press.is(m_petBtn)) {
        replace("PetScene");
    } else if (press.is(m_btnGoldenCat)) {
        openOverlay(GoldenCatScene::scene());
    } else if (press.is(m_btnAnnouncement)) {
        openOverlay(AnnouncementScene::sharedScene());
    } else if (press.is(m_btnLucyEgg)) {
        replace("LuckyEggScene");
    }
}

// Puts a screen over the town at once, without a slide. A null node changes nothing; otherwise the
// town's touches stay off until setForbidTouch(true) is called, as the disconnect handler does.
void MainScene::openOverlay(engine::Node* node) {
    if (!node) return;
    // A shared screen such as the announcements may still hang under a parent, and a node can have
    // only one. It is moved, not thrown away, so the removal leaves its actions and timers alone.
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    addChild(node);
    setForbidTouch(false);
}

// The panel is placed at `from` before it is added, so it is never drawn at its resting place
// first. It then moves to (0, 0): the quick-enter panel, starting at x = -240, covers 240 points
// in 0.3 seconds. `done` runs on the town with the panel's node as its argument.
void MainScene::slideIn(engine::Node* node, const engine::Point& from, engine::SEL_CallFuncN done) {
    node->setPosition(from);
    addChild(node);
    node->runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, engine::Point(0, 0)),
                                             engine::CallFuncN::create(this, done)));
}

// Runs when the slide is over, so the mask appears behind a resting panel and does not travel with
// it. The node is only a holder; the panel itself is its first child.
void MainScene::hideFriendCallBack(engine::Node* node) {
    if (!node || node->getChildrenCount() == 0) return;
    if (auto* panel = dynamic_cast<FriendScene*>(node->getChildAt(0))) panel->setBackgroundMask();
}

// Looks one level below the town's children, since the panel sits inside a holder. It is found
// only as the holder's first child, and a child without children is passed over before
// getChildAt(0).
bool MainScene::isFriendPanelOpen() const {
    engine::Array* children = getChildren();
    for (std::size_t i = 0; i < children->count(); ++i) {
        engine::Node* holder = children->at<engine::Node>(i);
        if (holder->getChildrenCount() && dynamic_cast<FriendScene*>(holder->getChildAt(0))) return true;
    }
    return false;
}

// The same step as hideFriendCallBack, for the quick-enter panel: an empty holder or another kind
// of first child is left alone.
void MainScene::hideQuickEnterCallBack(engine::Node* node) {
    if (!node || !node->getChildrenCount()) return;
    if (auto* panel = dynamic_cast<QuickEnterScene*>(node->getChildAt(0))) panel->setBackgroundMask();
}

void MainScene::pressedControlButton(engine::Ref* sender, unsigned int controlEvent) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    nextManualStep(kClassName, tag);
    if (SaveData::sharedData()->isSoundEnabled()) engine::SimpleAudioEngine::getInstance()->playEffect(kClickSound);

    struct Building {
        engine::ControlButton* button;
        engine::Sprite* highlight;
        const char* screen;  // nullptr: a rule of its own
    };
    // A row ties a building to its highlight and the screen it opens. The two rows without a
    // screen are told apart below: the monster button starts a refining search, the map button
    // goes through enterMap.
    const Building buildings[] = {
        {m_btnMain.get(), m_spMain.get(), "BuildingScene"}, {m_btnWarehouse.get(), m_spWarehouse.get(), "AlchemyScene"},
        {m_btnMonster.get(), m_spMonster.get(), nullptr},   {m_btnPet.get(), m_spPet.get(), "SpiritScene"},
        {m_btnMap.get(), m_spWorldMap.get(), nullptr},      {m_btnTrain.get(), m_spTrain.get(), "UpgradeScene"},
        {m_btnTech.get(), m_spTech.get(), "TalentScene"},   {m_btnSports.get(), m_spSports.get(), "AthleticsScene"},
    };
    for (const Building& b : buildings) {
        // The row is found by tag, so the eight tags must differ. A button the layout did not
        // supply is null and is skipped.
        if (!b.button || b.button->getTag() != tag) continue;
        // Lit on touch down and hidden by whatever event comes next, so the highlight is also
        // cleared when the finger leaves the button. This has to come before the return below,
        // which ends every event but a release inside.
        if (b.highlight) b.highlight->setVisible(controlEvent == engine::kControlEventTouchDown);
        if (controlEvent != engine::kControlEventTouchUpInside) return;
        if (b.screen) {
            SceneManager::sharedManager()->replaceScene(b.screen, true, nullptr);
        } else if (b.button == m_btnMonster.get()) {
            searchOwnRefining();
        } else {
            enterMap();
        }
        return;
    }
}

// Chooses between hub and world map from the saved area. The return value tells the caller whether
// the world map was skipped, which enterMap needs for the tutorial.
bool MainScene::enterLastArea(SceneManagerDelegate* hubDelegate) {
    SaveData* saved = SaveData::sharedData();
    GLOBAL_AREA_INFO area = saved->getLastEnterAreaInfo();
    // Id 0 stands for no saved area and needs no check. Any other id is tested on each call,
    // because an area that was open when it was saved may be closed now.
    if (area.AreaID != 0 && !WorldMapScene::checkAreaOpened(area.AreaID)) {
        // The empty record is saved at once, so the closed area is not tried again after a
        // restart. Reading it back gives `area` the id 0, which leads into the world map branch
        // below.
        saved->setLastEnterAreaInfo(GLOBAL_AREA_INFO());
        saved->save();
        area = saved->getLastEnterAreaInfo();
    }
    if (area.AreaID == 0) {
        SceneManager::sharedManager()->replaceScene("WorldMapScene", true, nullptr);
        return false;
    }
    // The delegate is what gives the hub its area: the town's onNextSceneCreate calls setAreaInfo
    // on it. A caller passing another delegate must do the same.
    SceneManager::sharedManager()->replaceScene("SelBattleScene", true, hubDelegate);
    // The area's track replaces the current one and loops. With music switched off nothing is
    // touched, and the world map branch leaves the current music playing.
    if (saved->isMusicEnabled()) {
        engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
        audio->stopBackgroundMusic();
        audio->preloadBackgroundMusic(area.AreaSound);
        audio->playBackgroundMusic(area.AreaSound, true);
    }
    return true;
}

void MainScene::enterMap() {
    // The world map is skipped: its first area's step is done here.
    if (enterLastArea(this)) nextManualStep("WorldMapScene", kWorldMapFirstArea);
}
