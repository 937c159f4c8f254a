/*
 * Runs the equipment screen for one pet at a time. Choosing a pet fills the value labels and slot
 * icons from GlobalData; tapping a slot swaps the pet list for the bag items that fit it, and
 * tapping one of those shows the change in values. Put-on and take-off send a request and leave
 * the display alone; only a successful item result makes the screen redraw from the store and drop
 * the choice. The m_chosen fields carry the choice from slot to item to request, so they must be
 * set in that order.
 */
#include "Scenes/Items/EquipScene.h"

#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVItemCell.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/EquipMessages.h"
#include "Scenes/Items/ItemFrame.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace itemmsg;

namespace {

// Tutorial steps this screen completes itself: choosing a pet ends the first, tapping the weapon
// slot the second, choosing a bag item the third and tapping the helmet slot the last. Other steps
// go through pressedButton with the button's tag.
constexpr std::uint32_t kPetChosenStep = 15004;
constexpr std::uint32_t kWeaponSlotStep = 15005;
constexpr std::uint32_t kCandidateStep = 15006;
constexpr std::uint32_t kHelmetSlotStep = 15009;
const engine::Color3B kGain(60, 255, 51);
const engine::Color3B kLoss(255, 60, 51);
const engine::Color3B kSame(255, 255, 255);
// The equip animation: after a short wait, in from 1.5 times its size, then three blinks.
constexpr float kEquipDelay = 0.1f;
constexpr float kEquipFadeIn = 0.3f;
constexpr float kEquipStartScale = 1.5f;
constexpr float kBlinkTime = 0.3f;
constexpr unsigned kBlinks = 3;

bool atGuideStep(std::uint32_t step) { return ManualManager::sharedManager()->getCurStepManualID() == step; }

// Writes the difference an item makes into one label. Going from 120 to 135 gives d = 15 and
// "↑15"; going from 135 to 120 gives d = -15, negated so that the arrow alone carries the sign:
// "↓15".
void showChange(engine::LabelTTF* label, int now, int with) {
    if (!label) return;
    const int d = with - now;
    if (d > 0) {
        label->setString(engine::formatString("↑%d", d));
        label->setColor(kGain);
    } else if (d < 0) {
        label->setString(engine::formatString("↓%d", -d));
        label->setColor(kLoss);
    } else {
        label->setString("");
        label->setColor(kSame);
    }
}

}  // namespace

// ---------------------------------------------------------------- life cycle

EquipScene::EquipScene() : m_equipCells(engine::Array::create()) {
    // Registered for the object's whole life, not just while on stage, so answers can arrive
    // before onEnter or after onExit; onSocketDidReadData checks m_bOnStage for that reason. The
    // destructor must undo both registrations, or the network and the notification center would
    // keep pointers to a dead scene.
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(EquipScene::onItemReloaded),
                                                           kItemNotification, nullptr);
    // The list cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    m_marker = engine::Sprite::create(kMarkerImage);
    // An image that fails to load is replaced by an empty sprite, because m_marker is used without
    // a null check throughout the class.
    if (!m_marker) m_marker = engine::Sprite::create();
}

EquipScene::~EquipScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

// Connects the handler names in the layout to methods. The strings must match the layout letter
// for letter, the spelling "pressedEquementButton" included, so renaming a method must not change
// its string.
engine::SEL_MenuHandler EquipScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", EquipScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedEquementButton", EquipScene::pressedEquementButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", EquipScene::pressedIntro);
    return nullptr;
}

// Binds named layout nodes to members. A member whose name is absent from the layout stays null,
// which is why the rest of the class tests these pointers before use.
bool EquipScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_closeBtn", engine::MenuItem, m_closeBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_embattleBtn", engine::MenuItem, m_embattleBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_petBtn", engine::MenuItem, m_petBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_equipBtn", engine::MenuItem, m_equipBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_skillBtn", engine::MenuItem, m_skillBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnChange", engine::MenuItem, m_btnChange);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSlotOut", engine::MenuItem, m_btnSlotOut);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStrength", engine::MenuItem, m_btnStrength);
    LAYOUT_ASSIGN_MEMBER(this, "m_equipLyr", engine::Node, m_equipLyr);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqPet", engine::Node, m_eqPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqTalisman", engine::Node, m_eqTalisman);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqAccessory", engine::Node, m_eqAccessory);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqWeapon", engine::Node, m_eqWeapon);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqArmor", engine::Node, m_eqArmor);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqHelmet", engine::Node, m_eqHelmet);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqHP", engine::LabelTTF, m_eqHP);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqSP", engine::LabelTTF, m_eqSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqAttack", engine::LabelTTF, m_eqAttack);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqDefense", engine::LabelTTF, m_eqDefense);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqSpeed", engine::LabelTTF, m_eqSpeed);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqPerception", engine::LabelTTF, m_eqPerception);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpHP", engine::LabelTTF, m_eqUpHP);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpSP", engine::LabelTTF, m_eqUpSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpAttack", engine::LabelTTF, m_eqUpAttack);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpDefense", engine::LabelTTF, m_eqUpDefense);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpSpeed", engine::LabelTTF, m_eqUpSpeed);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqUpPerception", engine::LabelTTF, m_eqUpPerception);
    LAYOUT_ASSIGN_MEMBER(this, "m_eqMenu", engine::Menu, m_eqMenu);
    return false;
}

void EquipScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    // Without the keypad enabled, keyBackClicked would be reached only through the close button.
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void EquipScene::onEnter() {
    LayoutScreen<EquipScene>::onEnter();
    m_bOnStage = true;
    // Entering starts with no item chosen: 0 lies below the first bag position, so putOn asks for
    // a choice instead of sending a request.
    m_chosenBagPos = 0;
    m_chosenWornPos = 0;
    // No cleanup, since the same sprite is added again at the next slot tap.
    m_marker->removeFromParentAndCleanup(false);
    for (engine::LabelTTF* label :
         {m_eqHP.get(), m_eqSP.get(), m_eqAttack.get(), m_eqDefense.get(), m_eqSpeed.get(), m_eqPerception.get()})
        if (label) label->setString("");
    clearComparison();
    // A fresh array lets go of the cells of an earlier visit, whose list onExit has already
    // removed.
    m_equipCells = engine::Array::create();

    // The content height follows from the number of pets, while the visible window keeps its fixed
    // size.
    const std::size_t pets = GlobalData::sharedData()->getNPCList().size();
    if (engine::ScrollView* view = createPetScrollView(
            engine::Size(kListWidth, kListHeight), engine::Size(kListWidth, svscroll::listHeight(pets)), pets > 0)) {
        view->setPosition(kListX, kListY);
        if (m_equipLyr) m_equipLyr->addChild(view);
    }
    // Both stay off until a slot tap or a chosen bag item gives them something to act on.
    if (m_btnChange) m_btnChange->setEnabled(false);
    if (m_btnSlotOut) m_btnSlotOut->setEnabled(false);
    pettabs::lock(*this, {m_embattleBtn.get(), m_petBtn.get(), m_skillBtn.get()});
    checkDisplayManualWithSavePoint(this, kClassName, kSavePoint);
}

void EquipScene::onExit() {
    // Cleared first, so an answer that arrives from here on is ignored and does not touch the
    // lists being removed. onEnter builds the pet list anew.
    m_bOnStage = false;
    removePetScrollView();
    removeEquipList();
    LayoutScreen<EquipScene>::onExit();
}

// ------------------------------------------------------------------ the pet

engine::Node* EquipScene::slotHolder(std::uint32_t slot) const {
    switch (slot) {
        case ITEM_TYPE_WEAPON:
            return m_eqWeapon.get();
        case ITEM_TYPE_ACCESSORY:
            return m_eqAccessory.get();
        case ITEM_TYPE_HELMET:
            return m_eqHelmet.get();
        case ITEM_TYPE_ARMOUR:
            return m_eqArmor.get();
        case ITEM_TYPE_TALISMAN:
            return m_eqTalisman.get();
        default:
            return nullptr;
    }
}

void EquipScene::clearComparison() {
    for (engine::LabelTTF* label : {m_eqUpHP.get(), m_eqUpSP.get(), m_eqUpAttack.get(), m_eqUpDefense.get(),
                                    m_eqUpSpeed.get(), m_eqUpPerception.get()})
        if (label) label->setString("");
}

// Redraws everything that depends on the pet. It also clears the comparison, which was worked out
// against the previously shown pet.
void EquipScene::onPetScrollViewSelected(unsigned long petId) {
    const GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(petId));
    clearComparison();
    const std::pair<engine::LabelTTF*, int> values[] = {
        {m_eqHP.get(), pet.hp},           {m_eqSP.get(), pet.sp},       {m_eqAttack.get(), pet.attack},
        {m_eqDefense.get(), pet.defence}, {m_eqSpeed.get(), pet.speed}, {m_eqPerception.get(), pet.perception},
    };
    for (const auto& value : values)
        if (value.first) value.first->setString(engine::formatString("%d", value.second));
    if (m_eqPet) {
        // The holder is emptied first, or the figures of successive pets would pile up in it.
        m_eqPet->removeAllChildrenWithCleanup(true);
        placeInHolder(m_eqPet.get(), GlobalData::getAnimationFirstFrame(pet.Model_for, pet.ActPosition, "stand"));
    }
    // Every slot is visited, empty ones too: passing the slot number lets setEquipIcon clear an
    // icon left by the previous pet.
    for (std::uint32_t slot = 0; slot < static_cast<std::uint32_t>(kSlotCount); ++slot)
        setEquipIcon(pet.equip[slot], false, slot);
    // The step is tested first, so nextManualStep is not called when the guide stands elsewhere or
    // is not running.
    if (atGuideStep(kPetChosenStep) && nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

void EquipScene::setEquipIcon(const GLOBAL_ITEM_INFO& row, bool animate, std::uint32_t shownSlot) {
    const bool present = row.Itemtype != 0;
    // A real item goes to the holder of its own Subtype whatever shownSlot says; shownSlot counts
    // only for an empty row, which has no kind to go by.
    engine::Node* holder = slotHolder(present ? row.Subtype : shownSlot);
    if (!holder) return;
    holder->removeAllChildrenWithCleanup(true);
    if (!present) return;
    engine::Sprite* icon = engine::Sprite::create(recordText(row.Icon_for));
    if (!icon) return;
    placeInHolder(holder, icon);
    if (!animate) return;
    icon->stopAllActions();
    // Transparent from the start, so the icon does not show at full size and strength during the
    // delay before the fade. The whole sequence lasts 0.1 + 0.3 + 0.3 = 0.7 seconds.
    icon->setOpacity(0);
    icon->setScale(kEquipStartScale);
    icon->runAction(engine::Sequence::create(
        engine::DelayTime::create(kEquipDelay),
        engine::Spawn::create(engine::FadeIn::create(kEquipFadeIn), engine::ScaleTo::create(kEquipFadeIn, 1.f)),
        engine::Blink::create(kBlinkTime, kBlinks)));
}

// ---------------------------------------------------------------- the slots

void EquipScene::pressedEquementButton(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button || getSelectedPetID() == svscroll::kNoneSelected) return;
    const int tag = button->getTag();
    if (tag < 0 || tag >= kSlotCount) return;
    const auto slot = static_cast<std::uint32_t>(tag);
    if (((atGuideStep(kWeaponSlotStep) && slot == ITEM_TYPE_WEAPON) ||
         (atGuideStep(kHelmetSlotStep) && slot == ITEM_TYPE_HELMET)) &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);

    // A candidate chosen for another slot is no choice for this one.
    m_chosenBagPos = 0;
    m_chosenItemType = 0;
    clearComparison();
    m_chosenSlot = slot;
    // Removes the list of the slot opened before, even when this slot has no candidates.
    const bool candidates = createEquipList(slot);

    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t worn = GlobalData::getEquipItemPos(getSelectedPetID(), static_cast<GLOBAL_ITEM_TYPE>(slot));
    const bool wearing = data->getItemDetailInfo(worn).itemTypeId != 0;
    // "Nothing worn" is -1 and not 0, because takeOff accepts 0 as a worn position.
    m_chosenWornPos = wearing ? static_cast<std::int32_t>(worn) : kNoWornItem;

    if (!wearing && !candidates) {
        CFDialog* dialog = CFDialog::create(CFDialog::kBackgroundImage, CFDialog::kButtonImage, nullptr,
                                            CFDialog::kTitle, "没有可装备的物品", "确定", nullptr);
        if (dialog) dialog->show(this, engine::Point(0, 0));
        return;
    }
    // The marker must leave its old parent before it is added again, as a node can have only one
    // parent.
    m_marker->removeFromParentAndCleanup(false);
    engine::Node* parent = button->getParent();
    // The marker is a child of the scene while the button sits in a menu, so the position goes
    // from the button's parent to world space and from there into the scene's own space.
    m_marker->setPosition(parent ? convertToNodeSpace(parent->convertToWorldSpace(button->getPosition()))
                                 : button->getPosition());
    addChild(m_marker.get());
    // A worn item can be taken off or strengthened at once. For an empty slot the change button is
    // lit before anything is chosen; pressing it then only brings up putOn's prompt.
    if (m_btnSlotOut) m_btnSlotOut->setEnabled(wearing);
    if (m_btnStrength) {
        m_btnStrength->setEnabled(wearing);
        m_btnStrength->setVisible(wearing);
    }
    if (m_btnChange) m_btnChange->setEnabled(!wearing);
    // The equipment list takes the same place as the pet list, so only one may be visible. A
    // successful answer brings the pet list back.
    if (engine::ScrollView* pets = getPetScrollView()) pets->setVisible(false);
}

void EquipScene::removeEquipList() {
    if (m_equipList) m_equipList->removeFromParentAndCleanup(true);
    m_equipList = nullptr;
}

bool EquipScene::createEquipList(std::uint32_t slot) {
    removeEquipList();
    GlobalData* data = GlobalData::sharedData();
    std::vector<SItemInfoToClient> candidates;
    // Positions below ITEM_POS_BAG_FIRST hold worn items, the same border takeOff relies on, so
    // nothing already worn is offered.
    for (const SItemInfoToClient& item : data->getItemList())
        if (item.position >= itemframe::ITEM_POS_BAG_FIRST && data->getItemInfo(item.itemType).Subtype == slot)
            candidates.push_back(item);
    if (candidates.empty()) return false;

    m_equipCells->removeAllObjects();
    const float height = svscroll::listHeight(candidates.size());
    // An alpha of 0 makes the container invisible; it only gives the scroll view its content size.
    auto* container = engine::LayerColor::create(engine::Color4B(125, 0, 0, 0), kListWidth, height);
    engine::ScrollView* view = engine::ScrollView::create(engine::Size(kListWidth, kListHeight), container);
    if (!view) return false;
    view->setName("m_equipList");
    view->setPosition(kListX, kListY);
    view->setContentSize(container->getContentSize());
    // Places the top of the content at the top of the window: a content 300 high gets an offset of
    // 161 - 300 = -139. With an offset of 0 the list would open at its lower end.
    view->setContentOffset(engine::Point(0, kListHeight - height), false);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        SVItemCell* cell = SVItemCell::create(candidates[k], this, menu_selector(EquipScene::selectEquipList));
        if (!cell) continue;
        // The tag carries the bag position to selectEquipList, which therefore does not depend on
        // the cell's place in the list.
        cell->setTag(candidates[k].position);
        const float h = cell->getContentSize().height;
        const float index = static_cast<float>(k);
        engine::Menu* menu = engine::Menu::createWithItem(cell);
        // Cells run downwards from the top, each overlapping the one before by 4. With cells 40
        // high the centres lie 20, 56 and 92 below the top.
        menu->setPosition(kListWidth / 2, height - index * h - h / 2 + 4.f * index);
        view->addTouchableChild(menu, 0, -1);
        // Kept so that selectEquipList can go through the cells and move the highlight.
        m_equipCells->addObject(cell);
    }
    view->setDirection(engine::ScrollView::Direction::Vertical);
    m_equipList = view;
    if (m_equipLyr) m_equipLyr->addChild(view);
    return true;
}

// Takes a bag item as the choice: remembers its position for the request and its type for the
// icon, moves the highlight and previews the values.
void EquipScene::selectEquipList(engine::Ref* sender) {
    auto* chosen = dynamic_cast<engine::MenuItem*>(sender);
    if (!chosen) return;
    GlobalData* data = GlobalData::sharedData();
    m_chosenBagPos = static_cast<std::uint32_t>(chosen->getTag());
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(m_chosenBagPos);
    // The type is stored now because the item has left its bag position by the time the put-on is
    // answered, so it could not be looked up there.
    m_chosenItemType = item.itemTypeId;
    for (engine::Ref* object : *m_equipCells)
        if (auto* cell = dynamic_cast<engine::MenuItem*>(object)) svscroll::showSelected(cell, cell == chosen);
    if (m_btnChange) m_btnChange->setEnabled(true);
    if (m_btnStrength) {
        // Strengthening is offered for a worn item, not for a candidate. The take-off button keeps
        // its state, so the worn item can still be removed.
        m_btnStrength->setEnabled(false);
        m_btnStrength->setVisible(false);
    }

    // The second call computes the same pet with the chosen item applied, so the difference
    // between the two records is the item's effect.
    showComparison(data->getNPCDetailInfo(getSelectedPetID()), data->getNPCDetailInfo(getSelectedPetID(), item));
    if (atGuideStep(kCandidateStep) && nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

// A pet with 40 of 120 HP and an item that raises the maximum to 150 shows "↑30", whatever its
// current HP.
void EquipScene::showComparison(const GLOBAL_NPC_DETAIL_INFO& now, const GLOBAL_NPC_DETAIL_INFO& with) {
    // The values an item changes are the maxima, not what the pet has left.
    showChange(m_eqUpHP.get(), now.hpMax, with.hpMax);
    showChange(m_eqUpSP.get(), now.spMax, with.spMax);
    showChange(m_eqUpAttack.get(), now.attack, with.attack);
    showChange(m_eqUpDefense.get(), now.defence, with.defence);
    showChange(m_eqUpSpeed.get(), now.speed, with.speed);
}

// ------------------------------------------------------------------- buttons

void EquipScene::showAlert(const std::string& text) { CFDialog::showAlert(this, text); }

void EquipScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The guide moves on before the button acts, because some of the branches below leave this
    // scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_closeBtn)) {
        keyBackClicked();
    } else if (press.is(m_embattleBtn)) {
        pettabs::open(pettabs::kEmbattleScene);
    } else if (press.is(m_petBtn)) {
        pettabs::open(pettabs::kPetScene);
    } else if (press.is(m_skillBtn)) {
        pettabs::open(pettabs::kSkillScene);
    } else if (press.is(m_equipBtn)) {
        // This tab is already open, so there is nothing to switch to.
        return;
    } else if (press.is(m_btnChange)) {
        putOn();
    } else if (press.is(m_btnSlotOut)) {
        takeOff();
    } else if (press.is(m_btnStrength)) {
        SceneManager::sharedManager()->replaceScene(kStrengthenScene, false, nullptr);
    }
}

void EquipScene::putOn() {
    // Catches the 0 that stands for no choice, as after entering, after a slot tap or after a
    // successful answer.
    if (m_chosenBagPos < itemframe::ITEM_POS_BAG_FIRST) return showAlert("请先选择装备！");
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(m_chosenBagPos);
    // An equal level is enough: an item requiring level 20 goes on a level 20 pet and is refused
    // at level 19.
    if (item.Req_lv > data->getNPCDetailInfo(getSelectedPetID()).level) return showAlert("宠物级别不够，不能装备！");
    equipmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_ITEM request;
    request.petId = getSelectedPetID();
    request.bagPosition = static_cast<std::uint16_t>(m_chosenBagPos);
    // Nothing is drawn or reset here; the choice has to survive until onSocketDidReadData uses it.
    m_request.send(this, request, ITEM_HANDLE_EQUIP);
}

void EquipScene::takeOff() {
    // Only an item worn in the chosen slot goes.
    if (m_chosenWornPos < 0 || m_chosenWornPos >= static_cast<std::int32_t>(itemframe::ITEM_POS_BAG_FIRST)) return;
    GlobalData* data = GlobalData::sharedData();
    // The client names the destination itself: the first bag position without an item. With the
    // first two taken, that is ITEM_POS_BAG_FIRST + 2.
    std::uint32_t free = itemframe::ITEM_POS_BAG_FIRST;
    while (free <= itemframe::ITEM_POS_BAG_LAST && data->getItemDetailInfo(free).itemTypeId != 0) ++free;
    if (free > itemframe::ITEM_POS_BAG_LAST) return;
    if (data->checkBackPackFull(1)) return showAlert("背包已满");
    equipmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_UNEQUIP_ITEM request;
    request.bagPosition = static_cast<std::uint16_t>(free);
    request.wornPosition = static_cast<std::uint16_t>(m_chosenWornPos);
    // 0xffff lies past the worn range, so another press stops at the range check above and does
    // not repeat the request. Tapping a slot looks the position up again.
    m_chosenWornPos = 0xffff;
    // The take-off's answer names an operation of its own: any answer ends it.
    m_request.send(this, request, ITEM_HANDLE_EQUIP);
}

void EquipScene::keyBackClicked() { goBack(); }

// ------------------------------------------------------------------- answers

void EquipScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

// Handles the item result. The waiting dialog is dismissed for any such result, but the display
// changes only when this screen has a request out.
void EquipScene::onSocketDidReadData(engine::ByteBuffer* data) {
    if (!m_bOnStage) return;
    MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT answer;
    if (!readItemResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Only the answer to this screen's put-on or take-off, whatever its operation.
    if (!m_request.isOut()) return;
    // Forgotten before the result is examined, so success and failure alike leave the screen ready
    // for the next request.
    m_request.forget();

    if (answer.result == ITEM_HANDLE_SUCCESS) {
        removeEquipList();
        if (engine::ScrollView* pets = getPetScrollView()) pets->setVisible(true);
        if (m_btnChange) m_btnChange->setEnabled(false);
        if (m_btnSlotOut) m_btnSlotOut->setEnabled(false);
        // Selects the same pet again to bring its new values and items onto the screen.
        selectPetListItem(getSelectedPetID());
        m_marker->removeFromParentAndCleanup(false);
        if (answer.operation == ITEM_HANDLE_EQUIP) {
            // Runs after the pet is selected again, since onPetScrollViewSelected draws still
            // icons and would replace the animated one. It must also come before the reset below,
            // which clears the type read here.
            const GLOBAL_ITEM_INFO row = GlobalData::sharedData()->getItemInfo(m_chosenItemType);
            if (row.Itemtype != 0) m_chosenSlot = row.Subtype;
            setEquipIcon(row, true, m_chosenSlot);
        }
        m_chosenWornPos = 0;
        m_chosenItemType = 0;
        m_chosenBagPos = 0;
    } else if (answer.result == ITEM_HANDLE_BAG_FULL) {
        showAlert("背包已满！");
    } else {
        showAlert("装备出错！");
    }
}
