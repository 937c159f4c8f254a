/*
 * Fills the layer that closes a battle and decides where the player goes from it. Once the layout
 * is bound, onNodeLoaded runs updateBattleResult, which shows either the success or the failure
 * half; only success goes on to updateReward, which draws the pet panels and the gains. The
 * figures come from GlobalData, so the battle's result has to be stored there before the layout
 * loads. The buttons then lead to the catch, to the return router, to a replay by the battle
 * screen underneath, or to one of four other screens.
 */
#include "Scenes/Battles/RewardScene.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleScene.h"
#include "Shell/SaveData.h"
#include "Widgets/IconBase.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

namespace {

// The value of the result field that counts as a victory; every other value is treated as a
// defeat, the world boss apart.
constexpr std::uint8_t kWon = 1;

}  // namespace

engine::SEL_MenuHandler RewardScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", RewardScene::pressedButton);
    return nullptr;
}

engine::SEL_ControlHandler RewardScene::onResolveControlSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_CONTROL_SELECTOR(this, "pressedControlButton", RewardScene::pressedControlButton);
    return nullptr;
}

// The per-slot nodes are bound by names with an index in them, "m_lyrPet[0]" to "m_lyrPet[2]", so
// the layout must use exactly this spelling. A name that matches nothing falls through to false.
bool RewardScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSuccess", engine::Layer, m_lyrSuccess);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrFail", engine::Layer, m_lyrFail);
    for (int i = 0; i < kSlots; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lyrPet[%d]", i), engine::Layer, m_lyrPet[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spPetIcon[%d]", i), engine::Sprite, m_spPetIcon[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spUg[%d]", i), engine::Sprite, m_spUg[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblExp[%d]", i), engine::LabelTTF, m_lblExp[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblReward[%d]", i), engine::LabelTTF, m_lblReward[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTips", engine::LabelTTF, m_lblTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndItemIcon", engine::Node, m_ndItemIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spItemIconBG", engine::Sprite, m_spItemIconBG);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", engine::MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReplay", engine::MenuItem, m_btnReplay);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTrain", engine::ControlButton, m_btnTrain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStrengthen", engine::ControlButton, m_btnStrengthen);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTalent", engine::ControlButton, m_btnTalent);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnArtifice", engine::ControlButton, m_btnArtifice);
    return false;
}

// The methods below use the bound nodes without null checks, so this is the gate for them: if one
// node is absent, neither the keypad nor the result is set up.
void RewardScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_lyrSuccess && m_lyrFail && m_lblTips && m_ndItemIcon && m_spItemIconBG && m_btnBack && m_btnClose &&
                 m_btnReplay && m_btnTrain && m_btnStrengthen && m_btnTalent && m_btnArtifice;
    for (int i = 0; i < kSlots; ++i)
        whole = whole && m_lyrPet[i] && m_spPetIcon[i] && m_spUg[i] && m_lblExp[i] && m_lblReward[i];
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    setKeypadEnabled(true);
    updateBattleResult();
}

// Both halves are hidden first, so exactly one is visible at the end whatever the layout had
// switched on.
void RewardScene::updateBattleResult() {
    GlobalData* data = GlobalData::sharedData();
    m_lyrSuccess->setVisible(false);
    m_lyrFail->setVisible(false);
    if (static_cast<std::int32_t>(data->getBattleEnterAreaID()) == BattleReturn::kEnterWorldBoss ||
        data->getBattleResult().result == kWon) {
        // The world boss counts every fight as won.
        m_lyrSuccess->setVisible(true);
        updateReward();
        return;
    }
    // A defeat hides m_btnClose and leaves the reward nodes as the layout set them, because
    // updateReward is not run.
    m_lyrFail->setVisible(true);
    m_btnClose->setVisible(false);
}

float RewardScene::experienceFill(std::uint32_t current, std::uint32_t needed) {
    // A quality the level table lacks needs 0: an empty bar, not a division by it.
    if (needed == 0) return 0.f;
    return std::min(1.f, kFillShare * static_cast<float>(current) / static_cast<float>(needed));
}

void RewardScene::updateReward() {
    GlobalData* data = GlobalData::sharedData();
    const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN result = data->getBattleResult();
    m_spItemIconBG->setVisible(false);
    m_ndItemIcon->removeAllChildrenWithCleanup(true);
    // Everything starts hidden or empty, so fewer than three pets, or a gain of zero, leaves no
    // stale panel or line.
    for (int k = 0; k < kSlots; ++k) {
        m_lblReward[k]->setVisible(false);
        m_spUg[k]->setVisible(false);
        m_lyrPet[k]->setVisible(false);
        m_spPetIcon[k]->removeAllChildrenWithCleanup(true);
        m_bar[k] = nullptr;
        m_expText[k] = nullptr;
    }

    const bool mainLine = data->getIsMainLineBattle();
    // The training house's level is the highest level at which a pet still gains experience.
    const std::uint32_t cap = GlobalData::getBuildingLevel(data->getBuildingInfo().trainingHouse);
    int k = 0;
    // k counts the pets shown, not the places in the list: pets with formation position 0 are
    // passed over without using up a panel, and a fourth pet in the formation ends the loop.
    for (const SNPCStateInfoToClient& pet : data->getNPCList()) {
        if (pet.formationPos == 0) continue;
        if (k >= kSlots) break;
        const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(pet.key);
        const std::uint32_t needed = data->getNPCLevelupExp(detail);
        std::uint32_t current = 0;
        std::uint32_t gain = 0;
        // A pet at the cap keeps current and gain at 0, so it gets an empty bar and, on the main
        // line, "+0" together with the tip.
        if (detail.level < cap) {
            current = detail.exp;
            gain = result.exp;
            // The cache is indexed by the same k as the panels, so it must have been filled in the
            // same order of formation pets. An npctype of 0 marks an empty entry, which cannot
            // prove a level-up.
            const GLOBAL_NPC_DETAIL_INFO before = data->getNPCBattleCache(k);
            if (before.npctype != 0 && detail.level > before.level && result.result == kWon && gain != 0) {
                m_spUg[k]->setVisible(true);
                if (SaveData::sharedData()->isSoundEnabled())
                    engine::SimpleAudioEngine::getInstance()->playEffect(kLevelUpSound);
            }
        }
        const float fill = experienceFill(current, needed);

        engine::Layer* panel = m_lyrPet[k].get();
        panel->setVisible(true);
        if (engine::Sprite* icon = engine::Sprite::create(detail.Icon_for)) m_spPetIcon[k]->addChild(icon);
        if (mainLine) {
            m_lblExp[k]->setString(engine::formatString("+%u", gain));
            // One pet without a gain is enough to show the tip, which is shared by all panels.
            if (gain == 0) m_lblTips->setVisible(true);
        } else {
            m_lblExp[k]->setString("");
        }
        if (engine::Sprite* bar = engine::Sprite::create(kExperienceBar)) {
            const engine::Size size = bar->getContentSize();
            // Anchoring at the left edge makes the scale shrink the bar from the right; with a
            // centred anchor it would shrink from both ends.
            bar->setAnchorPoint(engine::Point(0, 0.5f));
            bar->setPosition(engine::Point(kBarX, kBarY));
            bar->setScaleX(fill);
            panel->addChild(bar);
            m_bar[k] = bar;
            // The real experience, even where a capped pet's bar stands empty.
            engine::LabelTTF* text = engine::LabelTTF::create(
                engine::formatString("%d / %u", static_cast<int>(detail.exp), needed), kFont, 14, size,
                engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
            text->setColor(engine::Color3B(255, 255, 255));
            // 0.35 is half of kFillShare, so the text is placed at the middle of the stretch a
            // full bar covers, not at the middle of the whole picture.
            text->setPosition(engine::Point(kBarX + 0.35f * size.width, kBarY));
            panel->addChild(text);
            m_expText[k] = text;
        }
        ++k;
    }

    int line = 0;
    if (result.silver != 0) {
        m_lblReward[line]->setString(engine::formatString("获得银两:%u", result.silver));
        m_lblReward[line++]->setVisible(true);
    }
    if (result.heroSoul != 0) {
        m_lblReward[line]->setString(engine::formatString("获得武魂:%u", result.heroSoul));
        m_lblReward[line++]->setVisible(true);
    }
    if (result.itemType != 0) {
        const GLOBAL_ITEM_INFO item = data->getItemInfo(result.itemType);
        m_lblReward[2]->setString(engine::formatString("获得物品:%s", item.Name));
        m_lblReward[2]->setVisible(true);
        if (ItemIcon* icon = ItemIcon::create(item.Icon_for, item.Itemtype)) m_ndItemIcon->addChild(icon);
        m_spItemIconBG->setVisible(true);
    }
}

void RewardScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnBack) || press.is(m_btnClose)) {
        // A pet left by the battle takes precedence over the return router, so the catch is
        // offered before the player leaves.
        if (GlobalData::sharedData()->getBattleResult().catchablePet != 0) {
            SceneManager::sharedManager()->replaceScene("CatchPetScene", true, nullptr);
        } else {
            backScene();
        }
    } else if (press.is(m_btnReplay)) {
        engine::Node* container = getParent();
        if (!container) return;
        // The parent is animated, not this layer, so everything in the container shrinks away
        // together. It takes 0.3 seconds to shrink and 0.5 seconds hidden, and only then does
        // removeRewardScene start the replay.
        container->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 0)),
            engine::Hide::create(), engine::DelayTime::create(0.5f),
            engine::CallFunc::create(this, callfunc_selector(RewardScene::removeRewardScene))));
    }
}

void RewardScene::removeRewardScene() {
    // The container's clean-up releases this layer: hold it until the call returns.
    engine::RefPtr<RewardScene> self(this);
    engine::Node* container = getParent();
    if (!container) return;
    // The battle screen is looked up while this layer is still attached, since the clean-up on the
    // next line cuts the path of parents that leads to it.
    if (auto* battle = dynamic_cast<BattleScene*>(container->getParent())) battle->replayBattle();
    container->removeAllChildrenWithCleanup(true);
}

// Only a release inside the button counts; the other control events of the same touch are ignored,
// so that one tap opens one screen.
void RewardScene::pressedControlButton(engine::Ref* sender, unsigned int controlEvent) {
    if (controlEvent != engine::kControlEventTouchUpInside) return;
    const ButtonPress press(sender);
    if (!press) return;
    const char* name = press.is(m_btnTrain)        ? "UpgradeScene"
                       : press.is(m_btnStrengthen) ? "StrengthenScene"
                       : press.is(m_btnTalent)     ? "TalentScene"
                       : press.is(m_btnArtifice)   ? "ArtificeInfoScene"
                                                   : nullptr;
    if (name) SceneManager::sharedManager()->replaceScene(name, true, nullptr);
}

// Index 0 of the dialog tagged kBackDialogTag goes straight to the return router, without the
// check for a catchable pet that pressedButton makes.
void RewardScene::dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) {
    if (dialog && dialog->getTag() == kBackDialogTag && index == 0) backScene();
}

void RewardScene::onNextSceneCreate(engine::Scene* scene) { m_return.onNextSceneCreate(scene); }
