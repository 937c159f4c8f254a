/*
 * Runs each scene change in two steps: a request either passes the mission check or is held, and a
 * passed request becomes a delayed action on the mask layer. When the action fires, its callback
 * builds or pops the scene, tells the delegate where that applies, moves the mask across and shows
 * rewards that are due. A held request comes back through the same public entry points once the
 * network answer arrives, so both routes share one path. The target name, the delegate and the
 * claim flags are members that carry state between these steps, which is why one change is pending
 * at a time.
 */
#include "Shell/SceneManager.h"

#include <cstddef>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/AnimateEffect.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

using coreframework::CFNetwork;

namespace {

SceneManager* g_sharedManager = nullptr;

constexpr const char* kSourcePath = "Classes/Shell/SceneManager.cpp";
constexpr const char* kBattleScene = "BattleScene";
constexpr std::uint8_t kMainLineMission = 1;
constexpr std::uint8_t kMissionCompleted = 1;
constexpr int kChangeActionTag = 0x5ce;
constexpr const char* kFinishEffect = "MissionFinishEffect";

engine::Director* director() { return engine::Director::getInstance(); }

// Where a change starts from: the running scene, or the one about to run.
engine::Scene* currentScene() {
    // After a replace or push the director may still hold the new scene as next; a request made in
    // that gap must attach to it and not to the scene on its way out.
    engine::Scene* next = director()->getNextScene();
    return next ? next : director()->getRunningScene();
}

}  // namespace

SceneManagerDelegate::~SceneManagerDelegate() {
    // The manager may already be gone when a delegate dies, hence the null test.
    if (g_sharedManager) g_sharedManager->forgetDelegate(this);
}

SceneManager* SceneManager::sharedManager() {
    if (!g_sharedManager) {
        // The global is set before the two screens are built, so a screen that asks for the
        // manager while it is built gets this one and does not create another.
        g_sharedManager = new SceneManager();
        // The cached screens are built once, up front.
        g_sharedManager->getSceneByName("MainScene");
        g_sharedManager->getSceneByName("WorldMapScene");
    }
    return g_sharedManager;
}

void SceneManager::releaseManager() {
    SceneManager* manager = g_sharedManager;
    // Cleared before the release, so a delegate destroyed during the teardown finds no manager and
    // does not call back into a half-destroyed one.
    g_sharedManager = nullptr;
    if (manager) manager->release();
}

SceneManager::SceneManager()
    : m_pFinishEffect(AnimateEffect::createWithConfig(kFinishEffect)),
      m_arrRewardTips(engine::Array::create()),
      m_pMaskLayer(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 480, 320)) {
    // The mask serves as a carrier for actions; it stays hidden and is not a visible fade.
    m_pMaskLayer->setVisible(false);
    if (!m_pFinishEffect) engine::log("SceneManager: no %s effect, missions finish without it", kFinishEffect);
}

SceneManager::~SceneManager() {
    // The manager is registered with the network just while a claim is out, so there is nothing to
    // remove otherwise.
    if (m_bClaiming) CFNetwork::sharedNetwork()->removeDelegate(this, true);
    // A scene may still hold the mask after the manager is gone, and a pending action captures the
    // bare manager pointer; stopping it keeps the callback from running on a dead object.
    m_pMaskLayer->stopAllActions();
    m_pMaskLayer->removeFromParentAndCleanup(true);
}

// Clears both places that keep a delegate pointer, as neither is retained. A held change still
// runs later, just without its delegate.
void SceneManager::forgetDelegate(const SceneManagerDelegate* delegate) {
    if (m_pDelegate == delegate) m_pDelegate = nullptr;
    if (m_heldOperation.delegate == delegate) m_heldOperation.delegate = nullptr;
}

engine::Scene* SceneManager::getSceneByName(const std::string& name) { return SceneRegistry::create(name); }

// The tag tells a pending change from the linger action of moveMaskTo, which runs on the same
// layer without a tag.
bool SceneManager::isChangeScheduled() const { return m_pMaskLayer->getActionByTag(kChangeActionTag) != nullptr; }

void SceneManager::replaceScene(const std::string& name, bool withMask, SceneManagerDelegate* delegate) {
    if (checkMission(SCENEMGR_OPERATION::REPLACE, name, withMask, delegate)) doReplace(name, delegate);
}

void SceneManager::pushScene(const std::string& name, bool withMask, SceneManagerDelegate* delegate) {
    if (checkMission(SCENEMGR_OPERATION::PUSH, name, withMask, delegate)) doPush(name, delegate);
}

void SceneManager::popScene(bool withMask, SceneManagerDelegate* delegate) {
    if (checkMission(SCENEMGR_OPERATION::POP, std::string(), withMask, delegate)) doPop(delegate);
}

bool SceneManager::checkMission(int operation, const std::string& name, bool withMask, SceneManagerDelegate* delegate) {
    // Recorded before any decision, so a later request overwrites an earlier one that is still
    // held. Push A followed by replace B during a claim leaves just B to be replayed.
    m_heldOperation.operation = operation;
    setRecordText(m_heldOperation.name, name);
    m_heldOperation.withMask = withMask;
    m_heldOperation.delegate = delegate;

    // While a claim is out, the latest request waits for its answer.
    if (m_bClaiming) {
        if (CFNetwork::sharedNetwork()->isConnected()) return false;
        // No answer can come any more: the request goes through.
        engine::log("SceneManager: the connection is down, the mission claim is given up");
        endClaim();
        return true;
    }
    // The effect is kept by the manager and used again, so it is taken off the scene of the
    // previous reward here.
    if (m_pFinishEffect) m_pFinishEffect->removeFromParentAndCleanup(true);

    const SMissionInfo* mainLine = nullptr;
    // A local list, since mainLine points into it until the end of the method.
    const std::vector<SMissionInfo> missions = GlobalData::sharedData()->getMissionList();
    for (const SMissionInfo& mission : missions) {
        if (mission.kind == kMainLineMission) {
            mainLine = &mission;
            break;
        }
    }
    // The list can still show a mission as completed after its claim was answered. With mission 7
    // answered, 7 is passed over while a completed 8 is claimed. The flag is needed because the
    // initial id 0 would otherwise count as an answer for mission 0.
    const bool claimDue = mainLine && mainLine->state == kMissionCompleted &&
                          !(m_bHaveAnswered && m_answeredMission == mainLine->missionId);
    // Entering a battle does not wait for a claim, and neither does the replay of a change that a
    // claim has just released. A pop passes an empty name, so it can be held like the others.
    if (!claimDue || name == kBattleScene || m_bJustClaimed) return true;

    // The answer carries a result but no mission id, so the id is kept here for the rewards and
    // for m_answeredMission.
    m_claimedMission = mainLine->missionId;
    MSG_CLIENT2GAME_MISSION_CLIENT_REQUEST_GAME_OVER_MISSION request;
    request.key = mainLine->key;
    CFNetwork::sharedNetwork()->sendMessage(coreframework::CFMessageWriter().record(request).buffer(), 0);
    if (engine::Scene* running = currentScene())
        LoadingDialog::sharedDialog()->show(running, engine::Point(0, 0), true);
    CFNetwork::sharedNetwork()->addDelegate(this);
    m_bClaiming = true;
    return false;
}

void SceneManager::doReplace(const std::string& name, SceneManagerDelegate* delegate) {
    // Without a delegate argument, one set earlier through setDelegate stays in force for this
    // change.
    if (delegate) m_pDelegate = delegate;
    if (m_pDelegate) m_pDelegate->onPrevScenePop(director()->getRunningScene());
    setRecordText(m_targetName, name);
    scheduleChange(kChangeDelay, &SceneManager::replaceSceneCallback);
}

// The scene below stays on the stack, so the delegate gets no onPrevScenePop here, unlike in
// doReplace and doPop.
void SceneManager::doPush(const std::string& name, SceneManagerDelegate* delegate) {
    if (delegate) m_pDelegate = delegate;
    setRecordText(m_targetName, name);
    scheduleChange(kChangeDelay, &SceneManager::pushSceneCallback);
}

void SceneManager::doPop(SceneManagerDelegate* delegate) {
    if (delegate) m_pDelegate = delegate;
    if (m_pDelegate) m_pDelegate->onPrevScenePop(director()->getRunningScene());
    m_targetName[0] = '\0';
    scheduleChange(0.f, &SceneManager::popSceneCallback);
}

void SceneManager::scheduleChange(float delay, void (SceneManager::*callback)()) {
    engine::Scene* host = currentScene();
    // Drops a change that has not run yet, or the linger of the last one, and frees the mask from
    // its parent before it is added to another.
    m_pMaskLayer->stopAllActions();
    m_pMaskLayer->removeFromParentAndCleanup(true);
    if (!host) {
        engine::log("SceneManager: no scene is shown; the change to \"%s\" is dropped", m_targetName);
        // The delegate belongs to the dropped change and must not be told about a later one.
        m_pDelegate = nullptr;
        return;
    }
    host->addChild(m_pMaskLayer.get(), kTopZOrder);
    engine::Action* change =
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this, callback] {
                                     // Holds a reference for the length of the callback, as code
                                     // run from there could release the manager.
                                     engine::RefPtr<SceneManager> keep(this);
                                     (this->*callback)();
                                 }));
    change->setTag(kChangeActionTag);
    m_pMaskLayer->runAction(change);
}

// The callback name and line are shown in the assert box to tell which kind of change failed. On
// failure the delegate is let go and the current scene stays.
engine::Scene* SceneManager::buildTarget(const char* callbackName, int line) {
    engine::Scene* scene = getSceneByName(m_targetName);
    if (!scene) {
        engine::log("SceneManager: no screen is registered as \"%s\"", m_targetName);
        engine::assertBox(kSourcePath, callbackName, line);
        m_pDelegate = nullptr;
    }
    return scene;
}

// The mask must leave the old scene before that one is replaced or covered. It then stays 0.75 s
// on the new scene and removes itself; the manager's reference keeps it for the next change.
void SceneManager::moveMaskTo(engine::Scene* scene) {
    m_pMaskLayer->stopAllActions();
    m_pMaskLayer->removeFromParentAndCleanup(true);
    scene->addChild(m_pMaskLayer.get(), kTopZOrder);
    m_pMaskLayer->runAction(
        engine::Sequence::create(engine::DelayTime::create(kMaskLinger), engine::RemoveSelf::create(true)));
}

void SceneManager::replaceSceneCallback() {
    engine::Scene* scene = buildTarget("replaceSceneCallback", __LINE__);
    if (!scene) return;
    // The delegate hears of the scene before the director does, so it can hand over data first. It
    // is cleared afterwards because it serves a single change.
    if (m_pDelegate) m_pDelegate->onNextSceneCreate(scene);
    m_pDelegate = nullptr;
    moveMaskTo(scene);
    removeRewardTips();
    director()->replaceScene(scene);
    showRewards(scene);
}

void SceneManager::pushSceneCallback() {
    engine::Scene* scene = buildTarget("pushSceneCallback", __LINE__);
    if (!scene) return;
    if (m_pDelegate) m_pDelegate->onNextSceneCreate(scene);
    m_pDelegate = nullptr;
    moveMaskTo(scene);
    // The covered scene will be shown again after a pop, so tips left on it would reappear.
    removeRewardTips();
    director()->pushScene(scene);
    showRewards(scene);
}

void SceneManager::popSceneCallback() {
    // Popped first, since the scene below becomes the director's next scene through this call. If
    // none is left, there is nowhere to move the mask or show rewards.
    director()->popScene();
    engine::Scene* scene = director()->getNextScene();
    if (!scene) return;
    m_pDelegate = nullptr;
    moveMaskTo(scene);
    removeRewardTips();
    showRewards(scene);
}

void SceneManager::onSocketDidReadData(engine::ByteBuffer* data) {
    coreframework::CFMessageReader in(data);
    if (!m_bClaiming || !in.is(27, 4)) return;
    if (!in.has(sizeof(MSG_CLIENT2GAME_MISSION_GAME_ACK_GAME_OVER_MISSION))) {
        engine::log("SceneManager: a mission answer of %zu bytes is too short", in.length());
        return;
    }
    // The head takes 10 of the 11 bytes, so the result is read at offset 10.
    const std::uint8_t result = in.u8(offsetof(MSG_CLIENT2GAME_MISSION_GAME_ACK_GAME_OVER_MISSION, result));

    endClaim();
    // Noted for refusals too, so a refused mission does not hold up each later request with a new
    // claim.
    m_answeredMission = m_claimedMission;
    m_bHaveAnswered = true;
    // A refused claim drops the held change and shows no rewards.
    if (result != 0) return;

    m_bShowRewards = true;
    // Set before the replay, so the replay goes straight through.
    m_bJustClaimed = true;
    replay(m_heldOperation);
    GlobalData::sharedData()->setMovieShown(false);
}

void SceneManager::endClaim() {
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // At once, so that a claim made before the next socket tick registers anew.
    CFNetwork::sharedNetwork()->removeDelegate(this, true);
    m_bClaiming = false;
}

void SceneManager::replay(const SCENEMGR_OPERATION& held) {
    // A copy, because the request made below writes m_heldOperation again, which is the record
    // passed in.
    const SCENEMGR_OPERATION op = held;
    switch (op.operation) {
        case SCENEMGR_OPERATION::REPLACE:
            replaceScene(op.name, op.withMask, op.delegate);
            break;
        case SCENEMGR_OPERATION::PUSH:
            pushScene(op.name, op.withMask, op.delegate);
            break;
        case SCENEMGR_OPERATION::POP:
            popScene(op.withMask, op.delegate);
            break;
        default:
            break;
    }
}

// Takes the tips off the screen but leaves them in the array; showRewards empties it before it
// adds new ones.
void SceneManager::removeRewardTips() {
    for (engine::Ref* tip : *m_arrRewardTips)
        if (auto* node = dynamic_cast<engine::Node*>(tip)) node->removeFromParentAndCleanup(true);
}

void SceneManager::showRewards(engine::Scene* scene) {
    if (m_bShowRewards) {
        GlobalData* data = GlobalData::sharedData();
        const GLOBAL_MISSION_INFO mission = data->getMissionInfo(m_claimedMission);
        m_arrRewardTips->removeAllObjects();
        for (std::size_t i = 0; i < mission.Rewards.size(); ++i) {
            const GLOBAL_ITEM_REWARD& reward = mission.Rewards[i];
            if (GlobalData::isRewardItem(reward.ItemID)) {
                // The index counts every reward, also those shown as a dialog: for item, other,
                // item the tips get 0 and 2.
                showRewardTip(scene, reward, i);
            } else {
                const GLOBAL_ITEM_INFO item = data->getItemInfo(reward.ItemID);
                TipsDialog::sharedTipsDialog(engine::formatString("任务完成！获得%s %u个！", item.Name, reward.Count))
                    ->show(scene);
            }
        }
        if (m_pFinishEffect) {
            m_pFinishEffect->removeFromParentAndCleanup(true);
            m_pFinishEffect->setAnchorPoint(engine::Point(0.5f, 0.5f));
            m_pFinishEffect->setPosition(engine::Point(240, 230));
            scene->addChild(m_pFinishEffect.get());
            m_pFinishEffect->playEffect(false);
        }
    }
    // Both flags last for one shown change. Clearing m_bJustClaimed lets the next request look for
    // a claim again.
    m_bShowRewards = false;
    m_bJustClaimed = false;
}

void SceneManager::showRewardTip(engine::Scene* scene, const GLOBAL_ITEM_REWARD& reward, std::size_t index) {
    RewardItemTips* tip = RewardItemTips::create();
    tip->show(scene, reward.ItemID, reward.Count, static_cast<int>(index));
    m_arrRewardTips->addObject(tip);
}
