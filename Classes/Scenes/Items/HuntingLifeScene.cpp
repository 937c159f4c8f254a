/*
 * Lets the player move stones between a bag list and four slots, with the server deciding each
 * move. A tap on a slot or in the list changes only the selection and the buttons; absorb() and
 * unload() turn that selection into a request tracked by m_request. The slots and the list are
 * redrawn from the fatestone data once a matching, successful answer reaches
 * onSocketDidReadData(). Since the buttons depend on the selected slot, the tapped stone and the
 * data, updateButtonState() has to follow a change to any of them.
 */
#include "Scenes/Items/HuntingLifeScene.h"

#include <algorithm>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Items/FateMessages.h"
#include "Scenes/Items/FateStones.h"
#include "Scenes/Items/ItemFrame.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace fatemsg;

namespace {

// The Series value that picks the character shown here out of the NPC list.
constexpr std::uint32_t kHeroSeries = 10;

// Puts the child in the middle of the holder, at (40, 30) in one of 80 by 60, and tags it so that
// it can be removed by tag later. If either pointer is null nothing happens, so callers pass
// layout members and newly created sprites unchecked.
void centreOn(engine::Node* holder, engine::Node* child, int tag) {
    if (!holder || !child) return;
    const engine::Size size = holder->getContentSize();
    child->setPosition(size.width / 2, size.height / 2);
    holder->addChild(child, 0, tag);
}

}  // namespace

// Each test overwrites the text instead of appending to it: HP 20 with Def 5 yields only the Def
// text. With all five at 0 the result is empty.
std::string HuntingLifeScene::bonusText(const GLOBAL_ITEM_DETAIL_INFO& stone) {
    std::string text;
    if (stone.HP != 0) text = engine::formatString("HP+%u", stone.HP);
    if (stone.SP != 0) text = engine::formatString("SP+%u", stone.SP);
    if (stone.Att != 0) text = engine::formatString("攻击+%u", stone.Att);
    if (stone.Def != 0) text = engine::formatString("防御+%u", stone.Def);
    if (stone.Spd != 0) text = engine::formatString("速度+%u", stone.Spd);
    return text;
}

// ---------------------------------------------------------------- life cycle

HuntingLifeScene::HuntingLifeScene() {
    // Paired with removeDelegate() in the destructor, so that the network does not keep a pointer
    // to a destroyed scene.
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The slot marker is a frame of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

HuntingLifeScene::~HuntingLifeScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler HuntingLifeScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", HuntingLifeScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedSlot", HuntingLifeScene::pressedSlot);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", HuntingLifeScene::pressedIntro);
    return nullptr;
}

bool HuntingLifeScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAlchemy", engine::MenuItem, m_btnAlchemy);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRefine", engine::MenuItem, m_btnRefine);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUnload", engine::MenuItem, m_btnUnload);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAbsorb", engine::MenuItem, m_btnAbsorb);
    // The layout names its array members with their index, "m_btnSlot[0]" to "m_btnSlot[3]", so
    // the names to compare are built from i.
    for (int i = 0; i < kSlotCount; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_btnSlot[%d]", i), engine::MenuItem, m_btnSlot[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblPropertyUp[%d]", i), engine::LabelTTF,
                             m_lblPropertyUp[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_ndCharacterImg", engine::Node, m_ndCharacterImg);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrScrollViewContainer", engine::Layer, m_lyrScrollViewContainer);
    return false;
}

void HuntingLifeScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    GlobalData* data = GlobalData::sharedData();
    for (const SNPCStateInfoToClient& pet : data->getNPCList()) {
        const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(pet.key);
        if (detail.Series != kHeroSeries) continue;
        // The first match wins. Without one, m_hero keeps its default record, and absorb()
        // compares stone requirements with the level in that.
        m_hero = detail;
        if (m_ndCharacterImg)
            centreOn(m_ndCharacterImg.get(),
                     GlobalData::getAnimationFirstFrame(recordText(detail.Model_for), detail.ActPosition, "stand"),
                     engine::Node::kInvalidTag);
        break;
    }
    // The list comes before the buttons because updateButtonState() calls tappedStone(), which
    // searches the m_entries filled here.
    updateFragmentList();
    updateAllSetupedFragment();
    updateButtonState();
}

// ------------------------------------------------------------------- drawing

void HuntingLifeScene::updateFragmentList() {
    // This copy has to be the same set the list is built from, as tappedStone() uses it to decide
    // whether a tap still points at a listed stone.
    m_entries = fatestone::bagItems();
    const auto count = static_cast<unsigned int>(m_entries.size());
    // The container's size is the visible window; the scrolled content gets its own fixed width
    // and a height derived from the number of stones.
    const engine::Size view = m_lyrScrollViewContainer ? m_lyrScrollViewContainer->getContentSize() : engine::Size();
    engine::ScrollView* list =
        createItemScrollView(m_entries, view, engine::Size(kListWidth, svscroll::listHeight(count)), count, false);
    if (list && m_lyrScrollViewContainer) m_lyrScrollViewContainer->addChild(list);
}

// Redraws one slot from the current data and can be repeated freely, since the old icon is removed
// before a new one is added. An index outside 0 to 3 is ignored.
void HuntingLifeScene::updateSetupedFragment(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    m_slots[slot] = fatestone::slotStone(slot);
    engine::MenuItem* button = m_btnSlot[slot].get();
    // Removal by tag leaves the other children alone, so the selection marker under kMarkerTag
    // survives a redraw of the slot.
    if (button) button->removeChildByTag(kIconTag, true);
    engine::LabelTTF* label = m_lblPropertyUp[slot].get();
    const GLOBAL_ITEM_DETAIL_INFO& stone = m_slots[slot];
    if (stone.itemTypeId == 0) {
        if (label) label->setString("");
        return;
    }
    if (ItemIcon* icon = ItemIcon::create(recordText(stone.Icon_for), 0, ItemIcon::kNotOwned)) {
        // The icon lies on the slot button, so its own touch handling is switched off to leave the
        // press to pressedSlot().
        icon->setTouchEnabled(false);
        centreOn(button, icon, kIconTag);
    }
    if (label) label->setString(bonusText(stone));
}

void HuntingLifeScene::updateAllSetupedFragment() {
    for (int i = 0; i < kSlotCount; ++i) updateSetupedFragment(i);
}

// The match is by position alone. If the tap was on position 12 and that stone has left the list,
// the result is POSITION_NONE; if another stone now lies at 12, that one counts as tapped.
std::uint32_t HuntingLifeScene::tappedStone() const {
    const std::uint32_t tapped = getSelectedItemID();
    // The list keeps the tap across rebuilds: a stone set or sold since is no longer there.
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                    [tapped](const SItemInfoToClient& e) { return e.position == tapped; });
    return listed ? tapped : POSITION_NONE;
}

// Unload shows only for a filled selected slot, absorb in every other case, so the two are not
// visible together. Absorb can be pressed only when a listed stone and an empty slot are both
// chosen.
void HuntingLifeScene::updateButtonState() {
    // kNoSlot is 65535 and fails this test, which keeps slotStone() from being asked about a slot
    // that does not exist.
    const bool slotChosen = m_selectedSlot < kSlotCount;
    const bool slotFull = slotChosen && fatestone::slotStone(m_selectedSlot).itemTypeId != 0;
    if (m_btnUnload) {
        m_btnUnload->setEnabled(slotFull);
        m_btnUnload->setVisible(slotFull);
    }
    if (m_btnAbsorb) {
        m_btnAbsorb->setEnabled(tappedStone() != POSITION_NONE && slotChosen && !slotFull);
        m_btnAbsorb->setVisible(!slotFull);
    }
}

// The position passed in is not needed, as tappedStone() reads the selection from the list itself.
void HuntingLifeScene::onItemScrollViewSelected(unsigned long) { updateButtonState(); }

// ------------------------------------------------------------------- buttons

void HuntingLifeScene::pressedSlot(engine::Ref* sender) {
    auto* slot = dynamic_cast<engine::Node*>(sender);
    if (!slot) return;
    const int tag = slot->getTag();
    // The button's tag serves as the slot index. Pressing the selected slot again clears the
    // selection.
    if (tag == m_selectedSlot) {
        m_selectedSlot = kNoSlot;
    } else {
        m_selectedSlot = static_cast<std::uint16_t>(tag);
    }
    // Clearing all four slots spares remembering the previous one and leaves at most one marker
    // after the next step.
    for (int i = 0; i < kSlotCount; ++i)
        if (m_btnSlot[i]) m_btnSlot[i]->removeChildByTag(kMarkerTag, true);
    if (m_selectedSlot < kSlotCount)
        centreOn(m_btnSlot[m_selectedSlot].get(), engine::Sprite::createWithSpriteFrameName(kMarkerFrame), kMarkerTag);
    updateButtonState();
}

void HuntingLifeScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    // The close button shares the back key's path, so both leave for the same scene.
    if (item == m_btnClose.get()) {
        keyBackClicked();
    } else if (item == m_btnAlchemy.get()) {
        SceneManager::sharedManager()->replaceScene("AlchemyScene", false, nullptr);
    } else if (item == m_btnRefine.get()) {
        SceneManager::sharedManager()->replaceScene("SmeltScene", false, nullptr);
    } else if (item == m_btnAbsorb.get()) {
        absorb();
    } else if (item == m_btnUnload.get()) {
        unload();
    }
}

void HuntingLifeScene::absorb() {
    const std::uint32_t from = tappedStone();
    if (from == POSITION_NONE || m_selectedSlot >= kSlotCount) return;
    const GLOBAL_ITEM_DETAIL_INFO stone = GlobalData::sharedData()->getItemDetailInfo(from);
    // Checked before anything is sent. A stone requiring level 30 is refused at level 29 and
    // accepted at 30.
    if (stone.Req_lv > m_hero.level)
        return (void)CFDialog::showAlert(this, engine::formatString("需要%u级，等级不足，不能吸纳！", stone.Req_lv));
    MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_EQUIPDIAMOND request;
    request.fromPosition = static_cast<std::uint8_t>(from);
    // Slots share one position numbering with the bag, so slot 2 goes out as
    // ITEM_POS_FATE_SLOT_FIRST + 2. Both positions must fit in one byte.
    request.toPosition = static_cast<std::uint8_t>(itemframe::ITEM_POS_FATE_SLOT_FIRST + m_selectedSlot);
    engine::log("byFromPos:%d, byToPos:%d", request.fromPosition, request.toPosition);
    // The id given here is that of the expected answer; take() looks for it when the answer comes
    // in.
    m_request.send(this, request, kEquipAck);
}

// The stone needs a free place in the bag, so room for one is checked first. That the slot holds a
// stone is not tested here: updateButtonState() enables the button only for a filled one.
void HuntingLifeScene::unload() {
    if (m_selectedSlot >= kSlotCount) return;
    if (!GlobalData::sharedData()->checkAlchemFragmentCanAdd(1)) return (void)CFDialog::showAlert(this, "猎命石已满！");
    MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UNEQUIPDIAMOND request;
    request.slotPosition = static_cast<std::uint8_t>(itemframe::ITEM_POS_FATE_SLOT_FIRST + m_selectedSlot);
    m_request.send(this, request, kUnequipAck);
}

void HuntingLifeScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", false, nullptr); }

// ------------------------------------------------------------------- answers

void HuntingLifeScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void HuntingLifeScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.category() != kDiamondCategory) return;
    const std::uint8_t id = in.id();
    if (id != kEquipAck && id != kUnequipAck) return;
    // The length is tested before the result byte is read and before take(), so a short message
    // leaves the request pending.
    if (!in.has(kAckSize)) {
        engine::log("%s: fate-stone answer of %zu bytes dropped", kClassName, in.length());
        return;
    }
    if (!m_request.take(id)) {
        engine::log("%s: fate-stone answer nobody asked for dropped", kClassName);
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Any result other than 0 is a failure: the alert is shown and the slots, list and selection
    // stay as they were.
    if (in.u8(kResultAt) != 0) return (void)CFDialog::showAlert(this, "系统错误");
    // The item push comes before this answer, so the data read here already holds the move. The
    // buttons come last because they depend on the rebuilt list.
    updateAllSetupedFragment();
    updateFragmentList();
    updateButtonState();
}
