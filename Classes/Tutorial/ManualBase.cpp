/*
 * Ties a screen to the tutorial state in ManualManager: it picks the player's main-line mission,
 * installs its steps, shows the hint of the current step and moves on when the right button is
 * pressed. checkManualStatus comes first, because checkDisplayManual works from the list installed
 * there. nextManualStep then advances the shared step and hides the hint, and the next hint
 * appears at the following checkDisplayManual. The hint node and its rest position are kept per
 * screen, while the step itself is shared by all screens.
 */
#include "Tutorial/ManualBase.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "Data/GlobalData.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ForceManual.h"
#include "Tutorial/ManualManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/String.h"
#include "engine/ui/Label.h"

using namespace engine;

namespace {
// Serves both as the class name a screen is compared with and as the name handed to the scene
// manager, so the two must stay equal.
const char* const kTownScreen = "MainScene";
// The last tutorial missions whose claim is guided.
constexpr std::uint32_t kLastGuidedClaim = 100030;
const Color3B kHintColor(221, 214, 36);

// One swing ends where it began, so the endless repeat does not drift: for type 1 the x moves are
// -5, +10 and -5, which sum to 0 over one second. Other types give nullptr, and the hint then
// stays still.
ActionInterval* wiggle(std::int32_t flashType) {
    Point out;
    if (flashType == 1)
        out = Point(-5, 0);
    else if (flashType == 2)
        out = Point(0, -5);
    else
        return nullptr;
    const Point back(-2 * out.x, -2 * out.y);
    return RepeatForever::create(
        Sequence::create(MoveBy::create(0.25f, out), MoveBy::create(0.5f, back), MoveBy::create(0.25f, out)));
}
}  // namespace

ManualBase::~ManualBase() = default;

void ManualBase::checkManualStatus() {
    GlobalData* data = GlobalData::sharedData();
    ManualManager* manual = ManualManager::sharedManager();

    GLOBAL_MISSION_INFO record;
    // The loop does not stop at a match, so when several kind 1 missions qualify, the last one in
    // the list decides the mission id and the steps.
    for (const SMissionInfo& mission : data->getMissionList()) {
        if (mission.kind != 1) continue;
        if (mission.state == 1 && mission.missionId <= kLastGuidedClaim) {
            record.MissionID = mission.missionId;
            record.ActManual = manual->getManualStep2List();
        } else if (mission.state == 0) {
            record = data->getMissionInfo(mission.missionId);
        }
    }

    if (record.BlackScreen != 0) {
        // The guide's mission id is remembered in the manager, not in the screen, so a rebuilt
        // town screen does not start the same guide again.
        if (record.MissionID == manual->getLastForceManualMissionID()) return;  // shown already
        // ManualBase is not a Node, so this cross-cast succeeds on a screen class that inherits
        // from both and gives null otherwise.
        auto* screen = dynamic_cast<Node*>(this);
        if (screen && screen->getClassName() == kTownScreen) {
            manual->setLastForceManualMissionID(record.MissionID);
            ForceManual* guide = ForceManual::createWithForceManualID(record.BlackScreen);
            if (!guide) return;
            guide->setNormalManual(record.ActManual);
            guide->setMissionID(record.MissionID);
            screen->addChild(guide);
        } else {
            // The guide starts in the town.
            SceneManager::sharedManager()->replaceScene(kTownScreen, false, nullptr);
        }
        return;
    }

    // A different mission replaces the list. The same unfinished mission goes back to its saved
    // step, and a finished one is left alone, because reset would clear the completed flag and
    // start the tutorial over.
    if (record.MissionID != 0 && !record.ActManual.empty()) {
        if (record.MissionID != manual->getCurManualMission())
            manual->setManualList(record.ActManual, record.MissionID);
        else if (!manual->isManualCompleted())
            manual->reset();
    }
}

void ManualBase::checkDisplayManual(Node* root, const std::string& screenName) {
    ManualManager* manual = ManualManager::sharedManager();
    if (manual->isManualCompleted()) {
        if (m_pHintNode) m_pHintNode->setVisible(false);
        return;
    }
    const std::uint32_t stepId = manual->getCurStepManualID();
    if (stepId == 0 || !root) return;
    const GLOBAL_MANUAL_INFO row = GlobalData::sharedData()->getManualInfo(stepId);
    // A Stage of "A$B" lets the step show on screen A as well as on screen B; the name must equal
    // one of the parts in full.
    const std::vector<std::string> stages = splitString(row.Stage, '$');
    if (std::find(stages.begin(), stages.end(), screenName) == stages.end()) return;

    if (row.Type == 1) {
        coreframework::CFDialog::showAlert(root, row.Text);
        // Advancing before the recursive call is what ends the recursion: each nextStep either
        // moves further down the list or marks the tutorial completed, and both are tested at the
        // top.
        manual->nextStep();
        // Consecutive alert steps show one after another.
        checkDisplayManual(root, screenName);
        return;
    }

    Node* node = getManualNode(root, static_cast<int>(stepId));
    if (!node) return;
    if (Node* text = node->getChildByTag(kHintTextTag)) {
        if (auto* label = dynamic_cast<LabelProtocol*>(text)) label->setString(row.Text);
        text->setColor(kHintColor);
    }
    RefPtr<Node> keep(node);
    if (node != m_pHintNode.get()) {
        // Recorded before the wiggle starts, while the node still stands at its layout position;
        // hideHint and a repeated show put it back here.
        m_tHintPosition = node->getPosition();
        if (m_pHintNode) m_pHintNode->setVisible(false);
        m_pHintNode = node;
    } else {
        // Shown again: one wiggle at a time, from its own place.
        node->stopAllActions();
        node->setPosition(m_tHintPosition);
    }
    node->setVisible(true);
    if (ActionInterval* flash = wiggle(row.FlashType)) node->runAction(flash);
}

bool ManualBase::checkDisplayManualWithSavePoint(Node* root, const std::string& screenName, std::uint32_t stepId) {
    // Alert steps are passed during this call, so the step id is compared afterwards, with the
    // step that remains.
    checkDisplayManual(root, screenName);
    if (ManualManager::sharedManager()->getCurStepManualID() != stepId) return false;
    // kAnyButton skips the button test but not the stage test, so this can still return false. The
    // display is refreshed either way.
    const bool advanced = nextManualStep(screenName, kAnyButton);
    checkDisplayManual(root, screenName);
    return advanced;
}

bool ManualBase::nextManualStep(const std::string& screenName, int buttonTag) {
    ManualManager* manual = ManualManager::sharedManager();
    if (manual->isManualCompleted()) return false;
    // The row is read before nextStep, since afterwards the current id belongs to the following
    // step.
    const GLOBAL_MANUAL_INFO row = GlobalData::sharedData()->getManualInfo(manual->getCurStepManualID());
    if (screenName != row.Stage) return false;
    if (buttonTag != row.Button && buttonTag != kAnyButton) return false;
    manual->nextStep();
    hideHint();
    return true;
}

bool ManualBase::nextManualStep(Ref* sender) {
    // Both casts give null for an unsuitable object, and a null sender stays null, so such a press
    // returns false and leaves the step as it was.
    auto* screen = dynamic_cast<Node*>(this);
    auto* button = dynamic_cast<Node*>(sender);
    if (!screen || !button) return false;
    return nextManualStep(screen->getClassName(), button->getTag());
}

Node* ManualBase::getManualNode(Node* node, int tag) {
    if (!node) return nullptr;
    if (node->getTag() == tag) return node;
    // The first match wins and the search ends there, so a step id used as a tag should occur once
    // under the root; an earlier node with the same tag would receive the hint instead.
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i)
        if (Node* found = getManualNode(node->getChildAt(i), tag)) return found;
    return nullptr;
}

// The node stays in m_pHintNode after hiding, so showing the same hint again reuses the recorded
// position rather than reading a new one.
void ManualBase::hideHint() {
    if (!m_pHintNode) return;
    m_pHintNode->setVisible(false);
    m_pHintNode->stopAllActions();
    m_pHintNode->setPosition(m_tHintPosition);
}
