/*
 * Runs a roulette on which one exploration ends either on a reward or on a monster slot that leads
 * into a battle. The start button checks the price and sends the request; the server's answer
 * names the slot, the lights run their laps to it, and the end of the spin shows the reward or the
 * monsters. A battle begins only when both the blink after the spin is over and the battle record
 * has arrived, in either order. The flags m_bExploring, m_bSpinning, m_bSpinEndedOnMonster,
 * m_bRecordComplete and m_bEnteringBattle carry this state between the network callbacks and the
 * actions.
 */
#include "Scenes/Battles/RndBattleScene.h"

#include <vector>

#include "CoreFramework/CFNetwork.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/Battles/RouletteMessages.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// These two are compared with the kind and state of the missions in the player's list, to find the
// running tutorial mission and the main-line mission to follow.
constexpr std::uint8_t kMainLine = 1;
constexpr std::uint8_t kMissionRunning = 0;
const engine::Color3B kOutline(0, 0, 0);

GlobalData* data() { return GlobalData::sharedData(); }

// The point is in the node's own coordinates, so it suits children of that node and not its
// siblings.
engine::Point centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return engine::Point(size.width / 2, size.height / 2);
}

}  // namespace

// The screen is registered with the network for its whole life, but m_bActive lets messages
// through only between onEnter and onExit. The destructor must unregister it, or the network would
// keep a pointer to a dead object.
RndBattleScene::RndBattleScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

RndBattleScene::~RndBattleScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler RndBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", RndBattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", RndBattleScene::pressedIntro);
    return nullptr;
}

bool RndBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    for (int k = 0; k < kMonsters; ++k) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spNPCIcon[%d]", k), engine::Node, m_spNPCIcon[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblNPCName[%d]", k), CFLabelStroke, m_lblNPCName[k]);
    }
    for (int s = 0; s < kSlots; ++s)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spRandNPCIcon[%d]", s), engine::Node, m_spRandNPCIcon[s]);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    return false;
}

void RndBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Without a full set of nodes the keypad and the name outlines are not set up. Later methods
    // still test many nodes for null, as some of them can run without a complete layout.
    bool whole = m_btnClose && m_btnStart && m_lblCost;
    for (int k = 0; k < kMonsters; ++k) whole = whole && m_spNPCIcon[k] && m_lblNPCName[k];
    for (const auto& slot : m_spRandNPCIcon) whole = whole && slot;
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    for (const auto& label : m_lblNPCName) label->setStroke(1, kOutline);
}

// Entering again redraws the slots, enables both buttons and empties the monster places, so
// nothing from an earlier visit stays on show.
void RndBattleScene::onEnter() {
    LayoutScreen::onEnter();
    m_bActive = true;
    updateList();
    checkDisplayManual(this, kClassName);
    setButtonsEnabled(true);
    clearMonsters();
}

void RndBattleScene::onExit() {
    m_bActive = false;
    LayoutScreen::onExit();
}

// ------------------------------------------------------------------ the roulette

void RndBattleScene::setPVEID(std::uint32_t pveId) {
    m_pveId = pveId;
    updateList();
}

// Goes from the stage to its roulette row. A missing stage gives an empty record whose RotaryID is
// 0, and callers test that field to see whether there is a roulette at all.
GLOBAL_ROTARY_INFO RndBattleScene::rotary() const {
    const GLOBAL_PVE_INFO point = data()->getPVEInfo(m_pveId);
    if (point.PVEID == 0) return GLOBAL_ROTARY_INFO();
    return data()->getRotaryInfo(point.MapRotaryID);
}

void RndBattleScene::updateList() {
    const GLOBAL_ROTARY_INFO roulette = rotary();
    if (roulette.RotaryID == 0) return;
    if (m_lblCost) {
        if (roulette.CostType == kCostSilver) {
            m_lblCost->setString(engine::formatString("每次探索消耗银两: %u", roulette.Cost));
        } else if (roulette.CostType == kCostVigour) {
            m_lblCost->setString(engine::formatString("每次探索消耗活力: %u", roulette.Cost));
        }
    }
    // The light starts fully transparent and is raised only by a spin. Its tag is how highlightOf
    // finds it again, so each slot needs one with this tag.
    auto addHighlight = [](engine::Node* slot) {
        engine::Sprite* light = engine::Sprite::create(kHighlightImage);
        if (!light) return;
        light->setPosition(centreOf(slot));
        light->setOpacity(0);
        slot->addChild(light, kHighlightZ, kHighlightTag);
    };
    auto slotOf = [this](std::uint32_t host) -> engine::Node* {
        // Slot numbers count from 1; 0 and anything past the last are not shown.
        if (host < 1 || host > static_cast<std::uint32_t>(kSlots)) return nullptr;
        return m_spRandNPCIcon[host - 1].get();
    };
    for (const GLOBAL_ROTARY_MAP& entry : roulette.Maps) {
        engine::Node* slot = slotOf(entry.host);
        if (!slot) continue;
        // Clearing the slot first keeps repeated calls from stacking icons, and it also removes
        // the old light along with any action still running on it.
        slot->removeAllChildrenWithCleanup(true);
        const GLOBAL_MAP_INFO map = data()->getMapInfo(entry.map);
        if (NPCIcon* icon = NPCIcon::create(map.Map_Conf, 0, NPCIcon::kNotOwned)) {
            // The tag carries the map id to onIconSelected, which needs nothing else to list that
            // map's monsters.
            icon->setTag(static_cast<int>(entry.map));
            icon->setDelegate(this);
            icon->setPosition(centreOf(slot));
            slot->addChild(icon);
        }
        addHighlight(slot);
    }
    // Rewards follow the same steps as monsters, but their icons get no delegate here; the count
    // is attached to the icon as an extra message instead.
    for (const GLOBAL_ROTARY_ITEM& entry : roulette.Rewards) {
        engine::Node* slot = slotOf(entry.host);
        if (!slot) continue;
        slot->removeAllChildrenWithCleanup(true);
        const GLOBAL_ITEM_INFO item = data()->getItemInfo(entry.item);
        if (ItemIcon* icon = ItemIcon::create(item.Icon_for, entry.item, ItemIcon::kNotOwned)) {
            icon->setExtraMessage(engine::formatString("数量：%u", entry.count));
            icon->setPosition(centreOf(slot));
            slot->addChild(icon);
        }
        addHighlight(slot);
    }
    // A slot without an entry keeps the layout's content, with a light of its own so a spin can end there.
    for (const auto& slot : m_spRandNPCIcon)
        if (slot && !slot->getChildByTag(kHighlightTag)) addHighlight(slot.get());
}

// Slots count from 0 here but from 1 in the table, so slot 0 matches host 1. The answer 0 means
// that no monster is there, which callers use to tell a battle slot from the rest. The loop runs
// over a member of the temporary that rotary() returns, and binding to it keeps the whole record
// alive until the loop ends.
std::uint32_t RndBattleScene::monsterMapOf(std::uint32_t slot) const {
    for (const GLOBAL_ROTARY_MAP& entry : rotary().Maps)
        if (entry.host == slot + 1) return entry.map;
    return 0;
}

// Leaves reward untouched and returns false when the slot holds no item.
bool RndBattleScene::rewardOf(std::uint32_t slot, GLOBAL_ROTARY_ITEM& reward) const {
    for (const GLOBAL_ROTARY_ITEM& entry : rotary().Rewards) {
        if (entry.host != slot + 1) continue;
        reward = entry;
        return true;
    }
    return false;
}

// The range is checked before the array is indexed, so callers may pass any slot number and need
// only test for null.
engine::Sprite* RndBattleScene::highlightOf(int slot) const {
    if (slot < 0 || slot >= kSlots || !m_spRandNPCIcon[slot]) return nullptr;
    return dynamic_cast<engine::Sprite*>(m_spRandNPCIcon[slot]->getChildByTag(kHighlightTag));
}

// ------------------------------------------------------------------ the monsters

void RndBattleScene::clearMonsters() {
    for (int k = 0; k < kMonsters; ++k) {
        if (m_lblNPCName[k]) m_lblNPCName[k]->setString("");
        if (m_spNPCIcon[k]) m_spNPCIcon[k]->removeAllChildrenWithCleanup(true);
    }
}

void RndBattleScene::showMonsters(std::uint32_t mapId) {
    clearMonsters();
    const GLOBAL_MAP_INFO map = data()->getMapInfo(mapId);
    // An unknown map has Maptype 0; the places were already cleared, so they stay empty.
    if (map.Maptype == 0) return;
    int place = 0;
    for (const std::uint32_t npcType : map.NPC_Conf) {
        if (place >= kMonsters) break;
        const GLOBAL_NPC_INFO npc = data()->getNPCInfo(npcType);
        if (npc.npctype == 0) continue;
        // The monsters close up: a missing one leaves no gap.
        if (m_spNPCIcon[place])
            if (engine::Sprite* picture = engine::Sprite::create(npc.Icon_for)) m_spNPCIcon[place]->addChild(picture);
        if (m_lblNPCName[place]) m_lblNPCName[place]->setString(npc.name);
        ++place;
    }
}

// The icon's tag is the map id that updateList stored in it.
void RndBattleScene::onIconSelected(IconBase* icon) {
    if (icon) showMonsters(static_cast<std::uint32_t>(icon->getTag()));
}

// ------------------------------------------------------------------ the buttons

void RndBattleScene::setButtonsEnabled(bool enabled) {
    if (m_btnStart) m_btnStart->setEnabled(enabled);
    if (m_btnClose) m_btnClose->setEnabled(enabled);
}

void RndBattleScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The manual moves on before the button acts, because the close button may replace this scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) return keyBackClicked();
    if (!press.is(m_btnStart)) return;
    const GLOBAL_ROTARY_INFO roulette = rotary();
    // A point without its rows sends nothing.
    if (roulette.RotaryID == 0 || m_bExploring) return;
    if (!checkPrice(roulette)) return;
    explore(roulette);
}

// Only compares the price with what the player has and deducts nothing. On a shortage it opens the
// matching alert or dialog and returns false, so the exploration is not started; after a purchase
// the player has to press start again. A cost type not listed here lets the request go.
bool RndBattleScene::checkPrice(const GLOBAL_ROTARY_INFO& roulette) {
    const SAvatarInfoToClient avatar = data()->getAvatarInfo();
    switch (roulette.CostType) {
        case kCostSilver:
            if (avatar.silver >= roulette.Cost) return true;
            CFDialog::showAlert(this, "银两不够");
            return false;
        case kCostStones:
            if (data()->getTotalGlod() >= roulette.Cost) return true;
            showRechargeDialog();
            return false;
        case kCostVigour: {
            if (avatar.vigour >= roulette.Cost) return true;
            // The refill the town sells, at the town's price.
            const std::uint32_t price = data()->getBuyVigourPrice();
            CFDialog* dialog = CFDialog::create(
                CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage, "活力购买",
                engine::formatString("是否消耗%u仙石补充所有活力? ", price), "否", "是", nullptr);
            if (dialog) {
                dialog->setTag(kVigourDialogTag);
                dialog->setDelegate(this);
                dialog->show(this, engine::Point(0, 0));
            }
            return false;
        }
        case kCostSouls:
            if (avatar.heroSoul >= roulette.Cost) return true;
            CFDialog::showAlert(this, "武魂不够");
            return false;
        default:
            return true;
    }
}

void RndBattleScene::showRechargeDialog() {
    CFDialog* dialog =
        CFDialog::create(CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage,
                         CFDialog::kTitle, "您的仙石不足,是否充值？ ", "否 ", "是 ", nullptr);
    if (!dialog) return;
    dialog->setTag(kRechargeDialogTag);
    dialog->setDelegate(this);
    dialog->show(this, engine::Point(0, 0));
}

// The old lights are cleared before the request, so that an earlier blink on a redrawn slot cannot
// run on into the new spin. Both buttons stay off until endExploration, the end of a spin whose
// connection was lost, or a disconnect outside a spin turns them on again.
void RndBattleScene::explore(const GLOBAL_ROTARY_INFO& roulette) {
    clearMonsters();
    updateList();
    setButtonsEnabled(false);
    const std::vector<SMissionInfo> missions = data()->getMissionList();
    bool tutorial = false;
    for (const SMissionInfo& mission : missions)
        if (mission.kind == kMainLine && mission.missionId == kTutorialMission && mission.state == kMissionRunning)
            tutorial = true;
    // The tutorial request is sent only if its mission is running and this is its stage; it
    // carries no roulette id. Elsewhere, the ordinary request names the roulette.
    if (tutorial && m_pveId == kTutorialPoint) {
        battlemsg::send(roulettemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_RAND_OF_MISSION{});
    } else {
        roulettemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_RAND_EVENT request;
        request.rotaryId = roulette.RotaryID;
        battlemsg::send(request);
    }
    m_bExploring = true;
    // The marks of the previous exploration are reset, or an old finished spin or record could
    // start a battle for this one.
    m_bSpinning = false;
    m_bSpinEndedOnMonster = false;
    m_bRecordComplete = false;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    // The last main-line mission in the list is the one followed after the battle.
    for (const SMissionInfo& mission : missions)
        if (mission.kind == kMainLine) data()->setLastMission(data()->getMissionInfo(mission.missionId));
}

void RndBattleScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Both dialogs offer no first and yes second, so index 1 is consent.
    if (!dialog || index != 1) return;
    switch (dialog->getTag()) {
        case kRechargeDialogTag:
            SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
            return;
        case kVigourDialogTag:
            // The stones are compared with the price only now, not when the offer was made; a
            // shortage leads on to the recharge dialog.
            if (data()->getTotalGlod() < data()->getBuyVigourPrice()) return showRechargeDialog();
            LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
            townmsg::send(townmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP{});
            // onItemResult accepts an answer only while this is set.
            m_bRefillOutstanding = true;
            return;
        default:
            return;
    }
}

// Passing this screen as the delegate is what brings onNextSceneCreate back here, where the area
// is handed to the hub.
void RndBattleScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("SelBattleScene", true, this); }

// ------------------------------------------------------------------ the spin

void RndBattleScene::startRotation(std::uint32_t slot) {
    m_lapsLeft = kLaps - 1;
    m_targetSlot = static_cast<std::uint16_t>(slot);
    m_bSpinning = true;
    startRotation(slot, kLapTime);
}

// Runs one lap of lights, each lit for one step. With slot 3 as the target, slot 4 lights at once,
// the order wraps past the last slot to 0, and slot 3 waits kSlots - 1 steps. It is therefore the
// last to go out, exactly at the end of lapTime.
void RndBattleScene::startRotation(std::uint32_t slot, float lapTime) {
    using namespace engine;
    const float step = lapTime / static_cast<float>(kSlots);
    // The lap starts on the slot after the target and ends on it.
    const int first = static_cast<int>(slot) + 1;
    for (int p = 0; p < kSlots; ++p) {
        Sprite* light = highlightOf(p);
        if (!light) continue;
        int wait = p - first;
        if (wait < 0) wait += kSlots;
        std::vector<FiniteTimeAction*> steps = {
            DelayTime::create(static_cast<float>(wait) * step),
            CallFunc::create([light] { light->setOpacity(255); }),
            DelayTime::create(step),
            CallFunc::create([light] { light->setOpacity(0); }),
        };
        // Only the target's light reports the end of the lap, so the callback runs once a lap.
        if (p == static_cast<int>(slot)) steps.push_back(CallFunc::create([this] { startRotationCallBack(); }));
        // Whatever the light was still doing is stopped, so that an old action cannot change its
        // opacity in the middle of the new lap.
        light->stopAllActions();
        light->runAction(Sequence::create(steps));
        light->setOpacity(0);
    }
}

// Runs after every lap: it starts the next one while any are left, and otherwise leaves the target
// lit. The result is then shown at the start of the blink, while the battle waits for its end.
void RndBattleScene::startRotationCallBack() {
    if (m_lapsLeft != 0) {
        --m_lapsLeft;
        startRotation(m_targetSlot, kLapTime);
        return;
    }
    engine::Sprite* light = highlightOf(m_targetSlot);
    if (light) light->setOpacity(255);
    endRotationCallBack();
    if (!light) return;
    light->runAction(engine::Sequence::create(
        {engine::Blink::create(kBlinkTime, kBlinks), engine::CallFunc::create([this] { rndEnterBattle(); })}));
}

// Decides by the slot's content. A monster slot shows its monsters and keeps the exploration open
// for the battle; a reward slot announces its item and ends it. A slot with neither ends it
// without a message.
void RndBattleScene::endRotationCallBack() {
    m_bSpinning = false;
    if (const std::uint32_t mapId = monsterMapOf(m_targetSlot)) {
        showMonsters(mapId);
        // The buttons stay off while the battle follows; a lost connection leaves none to follow.
        if (!m_bExploring) setButtonsEnabled(true);
        return;
    }
    GLOBAL_ROTARY_ITEM reward;
    if (rewardOf(m_targetSlot, reward)) {
        if (GlobalData::isRewardItem(reward.item)) {
            RewardItemTips::create()->show(this, reward.item, reward.count, 0);
        } else {
            const GLOBAL_ITEM_INFO item = data()->getItemInfo(reward.item);
            TipsDialog::sharedTipsDialog(engine::formatString("抽到%u个 %s", reward.count, item.Name))->show(this);
        }
    }
    endExploration();
}

void RndBattleScene::endExploration() {
    m_bExploring = false;
    m_bSpinning = false;
    setButtonsEnabled(true);
}

// ------------------------------------------------------------------ into the battle

void RndBattleScene::rndEnterBattle() {
    // The end of the blink: a monster slot's battle waits for its record, if need be.
    if (monsterMapOf(m_targetSlot) == 0 || !m_bExploring) return;
    m_bSpinEndedOnMonster = true;
    toBattleField();
}

// Called both when the blink ends and when the record is complete; the first call finds one
// condition unmet and returns, the second goes on. m_bEnteringBattle keeps a further call from
// queueing the change of scene twice.
void RndBattleScene::toBattleField() {
    if (!m_bSpinEndedOnMonster || !m_bRecordComplete || m_bEnteringBattle) return;
    m_bEnteringBattle = true;
    runAction(engine::Sequence::create({
        engine::CallFunc::create([this] { TipsDialog::sharedTipsDialog("战斗中...")->show(this); }),
        engine::DelayTime::create(kBattleDelay),
        engine::CallFunc::create([this] { rndEnterBattleCallback(); }),
    }));
}

void RndBattleScene::rndEnterBattleCallback() {
    // The map must be stored before the scene is replaced, because onNextSceneCreate hands its
    // Resource to the battle.
    m_battleMap = data()->getMapInfo(monsterMapOf(m_targetSlot));
    m_bExploring = false;
    // No playback: the battle screen goes straight to its rewards.
    data()->setRndToBattle(true);
    SceneManager::sharedManager()->replaceScene("BattleScene", true, this);
}

// ------------------------------------------------------------------ answers

void RndBattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Whatever was asked went down with the connection; a spin under way still ends.
    m_bRefillOutstanding = false;
    // Once the battle is being entered its record is already complete, so losing the connection no
    // longer changes anything.
    if (m_bEnteringBattle) return;
    m_bExploring = false;
    m_bRecordComplete = false;
    // During a spin the buttons stay off; endRotationCallBack enables them when it finds
    // m_bExploring cleared.
    if (!m_bSpinning) setButtonsEnabled(true);
}

void RndBattleScene::onSocketDidReadData(engine::ByteBuffer* message) {
    if (!m_bActive) return;
    const CFMessageReader in(message);
    if (in.is(battlemsg::kBattleCategory, roulettemsg::kRandEventAck)) return onSlot(in);
    if (in.is(battlemsg::kBattleCategory, battlemsg::kRecordEnd)) {
        // A finished record counts only for an exploration of this screen. It may come before the
        // slot's answer or in the middle of the spin, and is then merely noted until the blink is
        // over.
        if (!m_bExploring || m_bEnteringBattle) return;
        m_bRecordComplete = true;
        return toBattleField();
    }
    if (in.is(itemmsg::kDataCategory, itemmsg::kItemResult)) return onItemResult(in);
}

void RndBattleScene::onSlot(const CFMessageReader& in) {
    // A slot nobody asked for is dropped, and so is another one during a spin, which would
    // otherwise change the target halfway through.
    if (!m_bExploring || m_bSpinning || m_bSpinEndedOnMonster) return;
    if (!in.has(roulettemsg::kRandEventAckSize)) {
        engine::log("RndBattleScene: slot message of %zu bytes dropped", in.length());
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint8_t slot = in.u8(roulettemsg::kSlotAt);
    engine::log("%u", static_cast<unsigned>(slot));
    // Valid slots run from 0 to kSlots - 1. A larger number has no light to report the end of a
    // lap, so a spin to it would never finish.
    if (slot >= kSlots) {
        // No slot to stop on: the exploration ends here and the screen can be used again.
        engine::log("RndBattleScene: slot %u is not on the roulette", static_cast<unsigned>(slot));
        endExploration();
        return;
    }
    startRotation(slot);
}

void RndBattleScene::onItemResult(const CFMessageReader& in) {
    if (!m_bRefillOutstanding) return;
    if (!in.has(itemmsg::kItemResultSize)) {
        engine::log("RndBattleScene: item result of %zu bytes dropped", in.length());
        return;
    }
    m_bRefillOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Other item operations end the wait without a message; only the vigour refill is reported, as
    // bought or failed.
    if (in.u32(itemmsg::kItemOperationAt) != itemmsg::ITEM_HANDLE_BUY_TROOP) return;
    const bool bought = in.u32(itemmsg::kItemResultAt) == itemmsg::ITEM_HANDLE_SUCCESS;
    TipsDialog::sharedTipsDialog(bought ? "恭喜,购买成功!" : "购买失败,系统错误!")->show(this);
}

// Serves both ways out. The battle entry is tried first with the stored map's resource; if it does
// not take the scene, the first child gets the area back, provided it is an area hub, and this
// screen is withdrawn as delegate.
void RndBattleScene::onNextSceneCreate(engine::Scene* scene) {
    if (BattleEntry::handOver(scene, m_battleMap.Resource)) return;
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0))) hub->setAreaInfo(m_area);
    SceneManager::sharedManager()->setDelegate(nullptr);
}
