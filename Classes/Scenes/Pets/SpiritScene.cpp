/*
 * Shows how far the main character's spirit has been cultivated and lets the player take the next
 * step or pay gold to end the cooldown. updateCtrls draws everything from the store, using
 * progressOf to turn the spirit number into a stage and a point, while update runs each frame to
 * keep the buttons and the cooldown text current. Requests leave through m_request, and an answer
 * is accepted just while its request is out; a success draws the screen again. Once m_bTop is set,
 * the cooldown code does nothing more and the final screen stays as it is.
 */
#include "Scenes/Pets/SpiritScene.h"

#include <algorithm>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/RaiseMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr std::uint32_t kHeroSeries = 10;
// Green marks steps already taken and yellow the next one. Red serves both for steps further ahead
// and for a requirement not met; white is a requirement that is met.
const engine::Color3B kDone(0, 255, 0);
const engine::Color3B kNext(255, 255, 0);
const engine::Color3B kAhead(255, 0, 0);
const engine::Color3B kMet(255, 255, 255);

// Gives the caption that goes before a step's value. A kind without a caption yields an empty
// string, so the line still shows its number.
const char* bonusText(std::int32_t kind) {
    switch (kind) {
        case 0:
            return "攻击力+";
        case 1:
            return "SP上限+";
        case 2:
            return "防御力+";
        case 3:
            return "速度+";
        case 4:
            return "HP上限+";
        default:
            return "";
    }
}

// The main character's owned record: the first pet of the hero series.
const SNPCStateInfoToClient* heroOf(const std::vector<SNPCStateInfoToClient>& pets) {
    // The result points into the vector passed in, so the caller must keep that vector alive while
    // using it; it is null when no pet belongs to the hero series.
    GlobalData* data = GlobalData::sharedData();
    for (const SNPCStateInfoToClient& pet : pets)
        if (data->getNPCDetailInfo(pet.key).Series == kHeroSeries) return &pet;
    return nullptr;
}

}  // namespace

// Splits the last three digits: the tens give the stage, the units the points done in it. For
// 1023, v is 23, so the stage is 2, the next point 4, the current step kStepBase + 24 and the
// stage's sixth step kStepBase + 26.
SpiritScene::Progress SpiritScene::progressOf(std::uint32_t spirit) {
    Progress p;
    std::uint32_t v = spirit % 1000;
    // Anything at or beyond the top is held at the top step, so the ids built below do not run
    // past it.
    if (v >= kTopStep) {
        v = kTopStep;
        p.top = true;
    }
    // Values under 10 belong to stage 1, so a spirit of 0 starts at stage 1, point 1.
    p.stage = v >= 10 ? v / 10 : 1;
    // The point stops at 6: a units digit of 6 gives 6 and not 7, which would name a step outside
    // the stage.
    p.point = std::min<std::uint32_t>(v % 10 + 1, 6);
    p.current = kStepBase + 10 * p.stage + p.point;
    p.stageStep = kStepBase + 10 * p.stage + 6;
    return p;
}

// Seconds become hours, minutes and seconds of at least two digits each: 3725 is shown as
// 01:02:05. The hours are not wrapped at 24.
std::string SpiritScene::cooldownText(std::uint32_t t) {
    return engine::formatString("修炼冷却时间：%.2u:%.2u:%.2u", t / 3600, t % 3600 / 60, t % 60);
}

std::uint32_t SpiritScene::cooldown() { return GlobalData::sharedData()->getAvatarCDInfo().spiritCooldown; }

// ---------------------------------------------------------------- life cycle

SpiritScene::SpiritScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

SpiritScene::~SpiritScene() {
    // Both the frame update and the network hold this scene by plain pointer, so both are ended
    // before it is gone.
    unscheduleUpdate();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler SpiritScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SpiritScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", SpiritScene::pressedIntro);
    return nullptr;
}

bool SpiritScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spBodyShadow", engine::Sprite, m_spBodyShadow);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSoul", engine::LabelTTF, m_lblSoul);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSpiritStatus", engine::LabelTTF, m_lblSpiritStatus);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCooldown", engine::LabelTTF, m_lblCooldown);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRefresh", engine::MenuItem, m_btnRefresh);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBreak", engine::MenuItem, m_btnBreak);
    // The names are built with their index, so the layout must number its labels and points from
    // 0, as the arrays do.
    for (int i = 0; i < kLabels; ++i)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_label[%d]", i), engine::LabelTTF, m_label[i]);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblUpgrade", engine::LabelTTF, m_lblUpgrade);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCan", engine::LabelTTF, m_lblCan);
    for (int i = 0; i < kPoints; ++i)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_btnSpiritPoint[%d]", i), engine::MenuItemImage,
                             m_btnSpiritPoint[i]);
    return false;
}

void SpiritScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    // The points only show the progress.
    if (m_btnSpiritPoint[0])
        if (auto* menu = dynamic_cast<engine::Menu*>(m_btnSpiritPoint[0]->getParent())) menu->setTouchEnabled(false);
    m_spirit = GlobalData::sharedData()->getBuildingInfo().spirit;
    scheduleUpdate();
    // This goes first because it settles m_bTop, which refreshSpiritCD tests before touching the
    // button and the text.
    updateCtrls();
    refreshSpiritCD();
}

// ------------------------------------------------------------------- drawing

void SpiritScene::updateCtrls() {
    // Draws the whole screen for the next step, then, at the top, overwrites the parts that speak
    // of a next step. It can be called at any time, since it reads the spirit and the soul afresh.
    GlobalData* data = GlobalData::sharedData();
    m_spirit = data->getBuildingInfo().spirit;
    const std::uint32_t soul = data->getAvatarInfo().heroSoul;
    if (m_lblSoul) m_lblSoul->setString(engine::formatString("武魂: %u", soul));

    const Progress p = progressOf(m_spirit);
    if (p.top) m_bTop = true;
    const GLOBAL_SPIRIT_INFO current = data->getSpiritInfo(p.current);
    const GLOBAL_SPIRIT_INFO stage = data->getSpiritInfo(p.stageStep);

    // The units digit picks the point drawn as disabled: 23 gives index 2, the third. A digit of 0
    // gives -1, which matches none, so all stay enabled.
    const int chosen = static_cast<int>(m_spirit % 10) - 1;
    for (int i = 0; i < kPoints; ++i)
        if (m_btnSpiritPoint[i]) m_btnSpiritPoint[i]->setEnabled(chosen != i);

    if (m_lblSpiritStatus) m_lblSpiritStatus->setString(stage.SpiritName);
    if (m_label[0]) m_label[0]->setString(stage.SpiritName);
    const std::string overview = current.Overview;
    // The part of the overview after the first dollar sign is what gets shown. Without one, the
    // label keeps its text.
    const std::size_t dollar = overview.find('$');
    if (dollar != std::string::npos && m_label[2]) m_label[2]->setString(overview.substr(dollar + 1));
    if (m_label[1]) {
        m_label[1]->setString(current.SpiritName);
        // Placed 4 units past the step's name, so the name must be set before its width is
        // measured.
        if (m_lblCan) m_lblCan->setPositionX(m_label[1]->getPositionX() + m_label[1]->getContentSize().width + 4);
    }

    // Lists the steps of the current stage in labels 3 and up. Label indexes start at 0 but step
    // numbers at 1, so in stage 2 the first line is step kStepBase + 21.
    for (int i = 0; i < kLines; ++i) {
        engine::LabelTTF* line = m_label[3 + i].get();
        if (!line) continue;
        const GLOBAL_SPIRIT_INFO step =
            data->getSpiritInfo(kStepBase + 10 * p.stage + static_cast<std::uint32_t>(i) + 1);
        line->setString(
            engine::formatString("[%s] 效果:%s%u", step.SpiritName, bonusText(step.Abilitytype), step.Value));
        const std::uint32_t n = static_cast<std::uint32_t>(i) + 1;
        line->setColor(n < p.point || m_bTop ? kDone : n == p.point ? kNext : kAhead);
    }

    // Held in a local because hero points into it.
    const std::vector<SNPCStateInfoToClient> pets = data->getNPCList();
    const SNPCStateInfoToClient* hero = heroOf(pets);
    // Without a hero the level counts as 0, so any level requirement above 0 is shown as not met.
    const std::uint32_t heroLevel = hero ? hero->level : 0;
    if (m_label[9]) {
        m_label[9]->setString(engine::formatString("需要主角等级: %u", current.ChaLvReq));
        m_label[9]->setColor(heroLevel < current.ChaLvReq ? kAhead : kMet);
    }
    if (m_label[10]) {
        const GLOBAL_SPIRIT_INFO needed = data->getSpiritInfo(current.SpiritReq);
        // A record with id 0 means there is no earlier step to ask for, and the line is left
        // blank.
        m_label[10]->setString(needed.SpiritID != 0 ? std::string("需要") + needed.SpiritName : std::string());
    }
    if (m_label[11]) {
        m_label[11]->setString(engine::formatString("需要消耗武魂%u", current.SoulCost));
        m_label[11]->setColor(soul < current.SoulCost ? kAhead : kMet);
    }

    // From here on just the top is handled. update and refreshSpiritCD return early once m_bTop is
    // set, so they do not undo these settings.
    if (!m_bTop) return;
    if (m_label[0]) m_label[0]->setString("您的元神已到达最高境界");
    for (int i : {1, 2, 9, 10, 11})
        if (m_label[i]) m_label[i]->setString("");
    if (m_btnStart) m_btnStart->setEnabled(false);
    if (m_btnRefresh) m_btnRefresh->setEnabled(false);
    m_shownCooldown = 0;
    if (m_lblCooldown) m_lblCooldown->setString(cooldownText(0));
    if (m_btnBreak) m_btnBreak->setVisible(false);
    if (m_lblUpgrade) m_lblUpgrade->setString("");
    if (m_lblCan) m_lblCan->setString("");
}

void SpiritScene::refreshSpiritCD() {
    // At the top there is nothing left to wait for.
    if (m_bTop) return;
    const std::uint32_t t = cooldown();
    // Paying to end the cooldown makes sense just while one is running.
    if (m_btnRefresh) m_btnRefresh->setEnabled(t != 0);
    if (m_lblCooldown) m_lblCooldown->setString(cooldownText(t));
}

void SpiritScene::update(float) {
    if (m_bTop) return;
    // A units digit of 6 is the end of a stage. The break button then appears and the start button
    // is disabled, whatever the cooldown says.
    const bool breakNext = m_spirit % 10 == 6;
    if (m_btnBreak) m_btnBreak->setVisible(breakNext);
    const std::uint32_t t = cooldown();
    if (m_btnStart) m_btnStart->setEnabled(t == 0 && !breakNext);
    // This runs every frame, so the text is rewritten only when the number of seconds has changed.
    if (t != m_shownCooldown) {
        m_shownCooldown = t;
        refreshSpiritCD();
    }
}

// ------------------------------------------------------------------- buttons

void SpiritScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnStart) || press.is(m_btnBreak)) {
        // Start and break send the same request; which of them can be pressed is decided in
        // update.
        cultivate();
    } else if (press.is(m_btnRefresh)) {
        askRefresh();
    }
}

void SpiritScene::cultivate() {
    // The soul is checked against the cost the screen shows: the next step's.
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_SPIRIT_INFO next = data->getSpiritInfo(progressOf(m_spirit).current);
    // A soul equal to the cost is enough. Stopping here spares a request the player cannot pay
    // for.
    if (data->getAvatarInfo().heroSoul < next.SoulCost) return (void)CFDialog::showAlert(this, "武魂不足");
    m_request.send(this, raisemsg::MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_UPGRADEPRASPIRIT{},
                   raisemsg::kSpiritUpgradeAck);
}

void SpiritScene::askRefresh() {
    // The price follows the cooldown left at the moment of the press.
    const std::uint32_t price = refreshPrice(cooldown());
    const SpendQuestion question{kRefreshDialogTag,
                                 engine::formatString("是否消耗%d仙石刷新CD?", static_cast<int>(price)), "取消",
                                 "确定"};
    gatePricedGoldSpend(this, this, price, kRechargeTag, question, [this] { sendRefresh(); });
}

void SpiritScene::sendRefresh() {
    m_request.send(this, raisemsg::MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_CLEARUPGRADEPRASPIRITCD{},
                   raisemsg::kSpiritClearCooldownAck);
}

void SpiritScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void SpiritScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The refresh question is tried first; a dialog it does not claim is passed on as the recharge
    // prompt.
    if (answerSpendConfirmation(dialog, index, kRefreshDialogTag, [this] { sendRefresh(); })) return;
    answerRechargePrompt(dialog, index, kRechargeTag);
}

// ------------------------------------------------------------------- answers

void SpiritScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void SpiritScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // All messages on the connection come through here, so the category, the id and an open
    // request are tested in turn before anything is read.
    if (in.category() != raisemsg::kSpiritCategory) return;
    const std::uint8_t id = in.id();
    if (id != raisemsg::kSpiritUpgradeAck && id != raisemsg::kSpiritClearCooldownAck) return;
    if (!m_request.isOut(id)) return;
    // The length is checked before the result byte at offset 10 is read, so a short message is not
    // read past its end.
    if (!in.has(raisemsg::kSpiritAckSize)) {
        engine::log("SpiritScene: spirit answer of %zu bytes dropped", in.length());
        return;
    }
    m_request.take(id);
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint8_t result = in.u8(10);
    if (id == raisemsg::kSpiritUpgradeAck) {
        if (result != 0) return (void)CFDialog::showAlert(this, "系统异常");
        updateCtrls();
        // The new step's bonus belongs in the main character's stats.
        GlobalData* store = GlobalData::sharedData();
        const std::vector<SNPCStateInfoToClient> pets = store->getNPCList();
        // Without a hero in the list there are no stats to refresh, and the step itself has
        // already been drawn.
        if (const SNPCStateInfoToClient* hero = heroOf(pets)) store->updateNPCDetailCacheInfo(hero->key);
        return;
    }
    // Just a result of 0 draws the screen again, which takes the new cooldown from the store; the
    // others leave it unchanged and tell the player why.
    switch (result) {
        case 0:
            return updateCtrls();
        case 1:
            return (void)CFDialog::showAlert(this, "CD已经完毕");
        case 2:
            return (void)CFDialog::showAlert(this, "金币不够");
        default:
            return (void)CFDialog::showAlert(this, "系统异常");
    }
}
