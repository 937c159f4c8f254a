/*
 * Guides the choice of two pieces of equipment and sends the request that passes strengthening
 * from one to the other. chooseSlot() opens a slot, put() copies the item selected in the list
 * into it, and inherit() sends both positions with the level worked out in between. The first slot
 * has to be filled first, because the second item is judged against it. m_source, m_target and
 * m_result are copies made in put(); they do not follow later changes to the item list and last
 * until clearSelect() resets them.
 */
#include "Scenes/Items/InheritScene.h"

#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/EquipMessages.h"
#include "Scenes/Items/StrengthenScene.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace itemmsg;

namespace {

// Seconds for one blink of an opened slot that waits for an item.
constexpr float kBlinkEvery = 0.5f;
constexpr float kIconFadeIn = 0.5f;

}  // namespace

// ---------------------------------------------------------------- life cycle

InheritScene::InheritScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // Lets a change of the items announced elsewhere rebuild the list through onItemReloaded().
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(InheritScene::onItemReloaded),
                                                           kItemNotification, nullptr);
    // The list cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kListSheet);
}

// Undoes both registrations of the constructor; otherwise a later notification or network event
// would be sent to a destroyed scene.
InheritScene::~InheritScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler InheritScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", InheritScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", InheritScene::pressedIntro);
    return nullptr;
}

// A node the layout does not provide leaves its member null, which is why the methods below test
// members before using them.
bool InheritScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spBefore", engine::Node, m_spBefore);
    LAYOUT_ASSIGN_MEMBER(this, "m_spAfter", engine::Node, m_spAfter);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBeName", engine::LabelTTF, m_lblBeName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBeComLv", engine::LabelTTF, m_lblBeComLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBePrp", engine::LabelTTF, m_lblBePrp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAfName", engine::LabelTTF, m_lblAfName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAfComLv", engine::LabelTTF, m_lblAfComLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAfPrp", engine::LabelTTF, m_lblAfPrp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDescription", engine::LabelTTF, m_lblDescription);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStrengthen", engine::MenuItem, m_btnStrengthen);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnInherit", engine::MenuItem, m_btnInherit);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPut", engine::MenuItem, m_btnPut);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClear", engine::MenuItem, m_btnClear);
    LAYOUT_ASSIGN_MEMBER(this, "m_spFirst", engine::Sprite, m_spFirst);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSecond", engine::Sprite, m_spSecond);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFirst", engine::MenuItem, m_btnFirst);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSecond", engine::MenuItem, m_btnSecond);
    return false;
}

void InheritScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setKeypadEnabled(true);
    // Only this first build is animated; updateItemList() passes false for the later ones.
    createItemList(true);
    for (engine::LabelTTF* label : {m_lblBeName.get(), m_lblAfName.get(), m_lblBePrp.get(), m_lblAfPrp.get(),
                                    m_lblBeComLv.get(), m_lblAfComLv.get(), m_lblDescription.get()})
        if (label) label->setString("");
    // Stays disabled until chooseSlot() opens a slot to put something in.
    if (m_btnPut) m_btnPut->setEnabled(false);
    if (m_btnStrengthen) checkSystemOpenWithButton(m_btnStrengthen.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
}

// ---------------------------------------------------------- the equipment list

void InheritScene::createItemList(bool animated) {
    // The filter looks at the item type and not at the current strengthening, so items at level 0
    // are listed too. They are needed, as put() accepts nothing else for the second slot.
    std::vector<SItemInfoToClient> equipment;
    for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList())
        if (StrengthenScene::isStrengthened(item.itemType)) equipment.push_back(item);
    // With no equipment to list, these four buttons are switched off together. A later rebuild
    // that finds some switches them on again, whatever the slots hold.
    const bool any = !equipment.empty();
    for (engine::MenuItem* button : {m_btnInherit.get(), m_btnFirst.get(), m_btnSecond.get(), m_btnClear.get()})
        if (button) button->setEnabled(any);
    const auto count = static_cast<unsigned int>(equipment.size());
    // The previous view is taken down first, so that rebuilding does not leave two lists on top of
    // each other.
    removeItemScrollView();
    engine::ScrollView* view =
        createItemScrollView(equipment, engine::Size(kListWidth, kListHeight),
                             engine::Size(kListWidth, svscroll::listHeight(count)), count, animated);
    if (!view) return;
    view->setPosition(kListX, kListY);
    addChild(view);
}

// The selection is read before the rebuild and applied again afterwards, so a server answer or a
// notification does not cost the player the selected item.
void InheritScene::updateItemList() {
    const std::uint32_t selected = getSelectedItemID();
    createItemList(false);
    selectItemListItem(selected);
    onItemScrollViewSelected(selected);
}

void InheritScene::onItemReloaded(engine::Ref*) { updateItemList(); }

// ------------------------------------------------------------------ the slots

void InheritScene::showAlert(const std::string& text) { CFDialog::showAlert(this, text); }

void InheritScene::chooseSlot(int slot) {
    engine::Sprite* sprite = slot == 1 ? m_spFirst.get() : m_spSecond.get();
    // put() compares the second item with the first and computes the result from both, so the
    // second slot makes no sense without a source.
    if (slot == 2 && !m_bFirstFilled) return showAlert("请先选择第一个位置，并放入装备");
    // A filled slot has a visible sprite, so a press on it ends here even when createItemList()
    // has enabled its button again.
    if (!sprite || sprite->isVisible()) return;
    m_chosenSlot = slot;
    sprite->setVisible(true);
    // Blinks without end; fill() or clearSelect() stops it with stopAllActions().
    sprite->runAction(engine::RepeatForever::create(engine::Blink::create(kBlinkEvery, 1)));
    if (m_btnPut) m_btnPut->setEnabled(true);
}

// Shows the item in its slot. If no icon can be created the slot is still shown as filled, only
// without a picture.
void InheritScene::fill(engine::Sprite* slot, const GLOBAL_ITEM_DETAIL_INFO& item) {
    if (!slot) return;
    if (engine::Sprite* icon = engine::Sprite::create(recordText(item.Icon_for))) {
        const engine::Size size = slot->getContentSize();
        icon->setPosition(size.width / 2, size.height / 2);
        // The icon starts transparent because FadeIn raises its opacity from there.
        icon->setOpacity(0);
        icon->runAction(engine::FadeIn::create(kIconFadeIn));
        slot->addChild(icon);
    }
    // The blinking has to stop before visibility is set, or it could hide the sprite again.
    slot->stopAllActions();
    slot->setOpacity(255);
    slot->setVisible(true);
}

// Moves the selected item into the opened slot. Each refusal returns before any state is changed,
// so the player can select another item and try again.
void InheritScene::put() {
    if (getSelectedItemID() == POSITION_NONE) return showAlert("没有可强化继承的装备");
    if (m_bFirstFilled && m_bSecondFilled) return showAlert("位置已满，若要重新选择，请按清除按钮");
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(getSelectedItemID());
    switch (m_chosenSlot) {
        case 1:
            // m_chosenSlot stays 1 after the first fill, so putting a second item without opening
            // the second slot would end here instead of replacing the source.
            if (m_bFirstFilled) return showAlert("已经放入装备，如要取消，请按清除按钮");
            fill(m_spFirst.get(), item);
            // Set before setSelectInfo(), which ignores a slot that is not marked as filled.
            m_bFirstFilled = true;
            m_sourceReqLv = item.Req_lv;
            if (m_btnFirst) m_btnFirst->setEnabled(false);
            setSelectInfo(item, 1);
            m_source = item;
            if (m_btnPut) m_btnPut->setEnabled(false);
            return;
        case 2:
            if (!m_bFirstFilled) return;
            if (item.strengthenLevel != 0) return showAlert("请放入没强化过的装备");
            // The level has to be strictly higher: with a source requiring 30, an item requiring
            // 30 is refused and one requiring 40 accepted. This also keeps the source from being
            // chosen as its own target.
            if (item.Req_lv <= m_sourceReqLv) return showAlert("请放入需求等级更高的装备");
            fill(m_spSecond.get(), item);
            m_bSecondFilled = true;
            if (m_btnSecond) m_btnSecond->setEnabled(false);
            m_target = item;
            // Computed locally from the two copies. The second side shows this result and not the
            // target as it is now, and inherit() later sends its level.
            m_result = data->getItemInherit(m_source, m_target);
            setSelectInfo(m_result, 2);
            if (m_lblDescription)
                m_lblDescription->setString(
                    engine::formatString("进行强化继承需要消耗%d个仙石", static_cast<int>(kPrice)));
            if (m_btnPut) m_btnPut->setEnabled(false);
            return;
        // Reached while m_chosenSlot is 0, that is before a first choice and after clearSelect().
        default:
            return showAlert("请选择放入位置");
    }
}

void InheritScene::setSelectInfo(const GLOBAL_ITEM_DETAIL_INFO& item, int slot) {
    engine::LabelTTF* name = nullptr;
    engine::LabelTTF* level = nullptr;
    engine::LabelTTF* property = nullptr;
    // Requiring the filled flag keeps text off an empty side; any other slot number changes
    // nothing.
    if (slot == 1 && m_bFirstFilled) {
        name = m_lblBeName.get();
        level = m_lblBeComLv.get();
        property = m_lblBePrp.get();
    } else if (slot == 2 && m_bSecondFilled) {
        name = m_lblAfName.get();
        level = m_lblAfComLv.get();
        property = m_lblAfPrp.get();
    } else {
        return;
    }
    if (name) {
        // The level follows the name, so an item at level 7 ends in "+7"; the colour comes from
        // its quality.
        name->setString(
            engine::formatString("%s+%u", recordText(item.Name).c_str(), static_cast<unsigned>(item.strengthenLevel)));
        name->setColor(GlobalData::getQualityColor(static_cast<std::uint16_t>(item.Qual)));
    }
    if (level) level->setString(engine::formatString("需求等级%d", static_cast<int>(item.Req_lv)));
    if (property)
        property->setString(
            GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(item.mainKind), item.mainValue));
}

// Returns both slots to the state before the first choice. It serves the clear button and also
// runs after a successful inheritance.
void InheritScene::clearSelect() {
    for (engine::Sprite* slot : {m_spFirst.get(), m_spSecond.get()}) {
        if (!slot) continue;
        slot->stopAllActions();
        // Removes the icons that fill() added as children; without this a refilled slot would show
        // the new icon over the old one.
        slot->removeAllChildrenWithCleanup(true);
        slot->setVisible(false);
    }
    m_chosenSlot = 0;
    // kNoSource is the largest 32-bit value, so no required level could exceed it in the check of
    // put().
    m_sourceReqLv = kNoSource;
    m_bFirstFilled = false;
    m_bSecondFilled = false;
    if (m_btnFirst) m_btnFirst->setEnabled(true);
    if (m_btnSecond) m_btnSecond->setEnabled(true);
    for (engine::LabelTTF* label : {m_lblBeName.get(), m_lblAfName.get(), m_lblBePrp.get(), m_lblAfPrp.get(),
                                    m_lblBeComLv.get(), m_lblAfComLv.get(), m_lblDescription.get()})
        if (label) label->setString("");
    m_source = GLOBAL_ITEM_DETAIL_INFO();
    m_target = GLOBAL_ITEM_DETAIL_INFO();
    m_result = GLOBAL_ITEM_DETAIL_INFO();
}

// ------------------------------------------------------------------- buttons

void InheritScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnStrengthen)) {
        SceneManager::sharedManager()->replaceScene(kStrengthenScene, false, nullptr);
    } else if (press.is(m_btnInherit)) {
        inherit();
    } else if (press.is(m_btnPut)) {
        put();
    } else if (press.is(m_btnClear)) {
        clearSelect();
    } else if (press.is(m_btnFirst)) {
        chooseSlot(1);
    } else if (press.is(m_btnSecond)) {
        chooseSlot(2);
    }
}

void InheritScene::inherit() {
    // Exactly 30 gold is enough; 29 brings up the recharge prompt, whose answer comes back through
    // dialogClickedButtonAtIndex() under the same tag.
    if (GlobalData::sharedData()->getTotalGlod() < kPrice)
        return (void)showRechargePrompt(this, this, rechargetag::kInheritScene);
    if (getSelectedItemID() == POSITION_NONE) return showAlert("没有可强化继承的装备");
    if (!m_bFirstFilled || !m_bSecondFilled) return showAlert("材料不齐");
    // A result at level 0 would carry nothing over, so the request is refused before it costs
    // gold.
    if (m_result.strengthenLevel == 0) return showAlert("装备等级差距过大,无法继承!");
    equipmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_INHERIT request;
    // Positions come from the copies made in put(), not from the current list selection, which may
    // have moved on since.
    request.targetPosition = m_target.position;
    request.level = m_result.strengthenLevel;
    request.sourcePosition = m_source.position;
    // Tracked by operation, the field that onSocketDidReadData() hands to take().
    m_request.send(this, request, ITEM_HANDLE_INHERIT);
}

void InheritScene::keyBackClicked() { goBack(); }

void InheritScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    answerRechargePrompt(dialog, index, rechargetag::kInheritScene);
}

// ------------------------------------------------------------------- answers

void InheritScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

// An item result that can be read closes the loading dialog and refreshes the list, whichever
// operation it belongs to. Only one matching the pending inheritance goes on to report success or
// failure.
void InheritScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT answer;
    if (!readItemResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    updateItemList();
    if (!m_request.take(answer.operation)) return;
    if (answer.result == ITEM_HANDLE_SUCCESS) {
        // The copies describe the items before the change, so they are dropped on success. After a
        // failure both slots stay filled and the player can try again.
        clearSelect();
        showAlert("恭喜，继承成功！");
    } else {
        showAlert("继承失败，系统错误！");
    }
}
