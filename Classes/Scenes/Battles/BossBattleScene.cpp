/*
 * Loading the layout draws the bosses with their buttons off, sends the info request and raises
 * m_awaitingOpenBoss with the loading overlay. The answer comes through the network delegate to
 * onOpenBoss, which lowers the flag and enables the button whose type matches. A tap copies that
 * boss's record into m_chosenBoss and starts the scene change, during which onNextSceneCreate
 * passes the record on. Buttons, labels and boss types share one index, so their orders must stay
 * aligned.
 */
#include "Scenes/Battles/BossBattleScene.h"

#include "CoreFramework/CFNetwork.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Battles/BossDetailScene.h"
#include "Scenes/Battles/BossMessages.h"
#include "Shell/LoadingDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using namespace bossmsg;

namespace {

const engine::Color3B kOutline(0, 0, 0);

}  // namespace

BossBattleScene::BossBattleScene() { coreframework::CFNetwork::sharedNetwork()->addDelegate(this); }

// Pairs with the registration in the constructor; without it the network would keep a pointer to a
// destroyed screen.
BossBattleScene::~BossBattleScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler BossBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", BossBattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", BossBattleScene::pressedIntro);
    return nullptr;
}

bool BossBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDragon", engine::MenuItem, m_btnDragon);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTiger", engine::MenuItem, m_btnTiger);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRosefinch", engine::MenuItem, m_btnRosefinch);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTortoise", engine::MenuItem, m_btnTortoise);
    for (std::size_t k = 0; k < kBosses; ++k) {
        const int i = static_cast<int>(k);
        // The layout must use names with the index written out, here "m_spOpen[0]" to
        // "m_spOpen[3]".
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spOpen[%d]", i), engine::Sprite, m_spOpen[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblOpen[%d]", i), CFLabelStroke, m_lblOpen[k]);
    }
    return false;
}

void BossBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_btnClose && m_btnDragon && m_btnTiger && m_btnRosefinch && m_btnTortoise;
    for (std::size_t k = 0; k < kBosses; ++k) whole = whole && m_spOpen[k] && m_lblOpen[k];
    if (!whole) ENGINE_ASSERT_BOX();
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    for (const auto& label : m_lblOpen)
        if (label) label->setStroke(1, kOutline);
    updateDetail();
    // The request goes out after updateDetail has disabled the buttons, so the answer's choice is
    // not overwritten.
    battlemsg::send(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_INFO{});
    m_awaitingOpenBoss = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

// Maps an index to its named member through a table of member pointers listed in kBossTypes order.
// Index 1 gives m_btnTiger, which belongs to type 1002. The index is not checked and must be below
// kBosses; the returned pointer can be empty, so callers test it.
engine::RefPtr<engine::MenuItem>& BossBattleScene::button(std::size_t k) {
    static constexpr engine::RefPtr<engine::MenuItem> BossBattleScene::*kButtons[kBosses] = {
        &BossBattleScene::m_btnDragon, &BossBattleScene::m_btnTiger, &BossBattleScene::m_btnRosefinch,
        &BossBattleScene::m_btnTortoise};
    return this->*kButtons[k];
}

void BossBattleScene::updateDetail() {
    GlobalData* data = GlobalData::sharedData();
    for (std::size_t k = 0; k < kBosses; ++k) {
        const GLOBAL_WORLDBOSS_INFO boss = data->getWorldBossInfo(kBossTypes[k]);
        if (m_lblOpen[k]) m_lblOpen[k]->setString(engine::formatString("%s开启 ", boss.OpenTime));

        auto* item = dynamic_cast<engine::MenuItemSprite*>(button(k).get());
        // A missing button, or one that is not a sprite item, only skips the figure here; the loop
        // below still scales and disables whatever button exists.
        if (!item) continue;
        const GLOBAL_NPC_INFO npc = data->getNPCInfo(boss.NPCType);
        // One frame for each state: the disabled image is the same figure.
        engine::Sprite* images[3] = {};
        for (engine::Sprite*& image : images)
            image = GlobalData::getAnimationFirstFrame(npc.Model_for, npc.ActPosition, "stand");
        // All three images are needed before the item is touched, so a failed lookup leaves the
        // layout's own images in place.
        if (!images[0] || !images[1] || !images[2]) continue;
        // The item places its images by their corner; the figure's own anchor goes to the item.
        const engine::Point anchor = images[0]->getAnchorPoint();
        item->setNormalImage(images[0]);
        item->setSelectedImage(images[1]);
        item->setDisabledImage(images[2]);
        item->setAnchorPoint(anchor);
    }
    // Nothing can be tapped until onOpenBoss picks a button. Calling updateDetail again after the
    // answer would disable the open boss too, and nothing here asks the server a second time.
    for (std::size_t k = 0; k < kBosses; ++k) {
        if (!button(k)) continue;
        button(k)->setScale(kButtonScale);
        button(k)->setEnabled(false);
    }
}

// ------------------------------------------------------------------ buttons

void BossBattleScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    engine::log("Button tag: %d", tag);
    // Buttons are told apart by tag, and close is tested first, so a boss button must not share
    // its tag.
    if (m_btnClose && m_btnClose->getTag() == tag) return keyBackClicked();
    for (std::size_t k = 0; k < kBosses; ++k) {
        if (!button(k) || button(k)->getTag() != tag) continue;
        // The record must be stored before the scene change, because onNextSceneCreate reads it.
        // Passing this as the last argument makes this screen the delegate for that call.
        m_chosenBoss = GlobalData::sharedData()->getWorldBossInfo(kBossTypes[k]);
        SceneManager::sharedManager()->replaceScene("BossDetailScene", true, this);
        return;
    }
}

void BossBattleScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void BossBattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_awaitingOpenBoss = false; }

void BossBattleScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    if (in.is(kWorldBossCategory, kBossInfoAck)) onOpenBoss(in);
}

void BossBattleScene::onOpenBoss(const CFMessageReader& in) {
    // Answers that were not asked for, or that follow one already handled, must not change the
    // buttons.
    if (!m_awaitingOpenBoss) return;
    // The size is checked before the field at offset 10 is read. A dropped answer leaves the flag
    // raised, so a later complete one is still taken.
    if (!in.has(kBossInfoAckSize)) {
        engine::log("BossBattleScene: open boss answer of %zu bytes dropped", in.length());
        return;
    }
    m_awaitingOpenBoss = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint32_t open = in.u32(10);
    // With an open type of 1003 only index 2, the rosefinch, is enabled. A type outside kBossTypes
    // leaves all four disabled.
    for (std::size_t k = 0; k < kBosses; ++k)
        if (button(k)) button(k)->setEnabled(kBossTypes[k] == open);
}

void BossBattleScene::onNextSceneCreate(engine::Scene* scene) {
    // The detail screen is expected as the scene's first child; the count is tested before that
    // child is fetched, and another kind of child fails the cast and gets nothing.
    if (!scene || !scene->getChildrenCount()) return;
    if (auto* detail = dynamic_cast<BossDetailScene*>(scene->getChildAt(0))) detail->setBossInfo(m_chosenBoss);
}
