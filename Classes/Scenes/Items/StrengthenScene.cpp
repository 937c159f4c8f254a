#include "Scenes/Items/StrengthenScene.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/EquipMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace itemmsg;

namespace {

constexpr const char* kNone = "---";
constexpr std::uint32_t kFirstEquipmentId = 10000000;
constexpr std::uint32_t kEquipmentIdSpan = 999999;

void playEffect(const char* sound) {
    if (SaveData::sharedData()->isSoundEnabled()) engine::SimpleAudioEngine::getInstance()->playEffect(sound);
}

}  // namespace

bool StrengthenScene::isStrengthened(std::uint32_t itemType) {
    return itemType >= kFirstEquipmentId && itemType - kFirstEquipmentId <= kEquipmentIdSpan;
}

// ---------------------------------------------------------------- life cycle

StrengthenScene::StrengthenScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(StrengthenScene::onItemReloaded),
                                                           kItemNotification, nullptr);
    // The list cells, and the stone panels' rows and buttons, are frames of these sheets.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kListSheet);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kStoneSheet);
}

StrengthenScene::~StrengthenScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler StrengthenScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", StrengthenScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", StrengthenScene::pressedIntro);
    return nullptr;
}

bool StrengthenScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_ndEquipNPC", engine::Node, m_ndEquipNPC);
    LAYOUT_ASSIGN_MEMBER(this, "m_spAfter", engine::Node, m_spAfter);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAfName", engine::LabelTTF, m_lblAfName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAfProp", engine::LabelTTF, m_lblAfProp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAtvPrp", engine::LabelTTF, m_lblAtvPrp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRate", engine::LabelTTF, m_lblRate);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoney", engine::LabelTTF, m_lblMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnInherit", engine::MenuItem, m_btnInherit);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnLucky", engine::MenuItem, m_btnLucky);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnProtect", engine::MenuItem, m_btnProtect);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStrengthen", engine::MenuItem, m_btnStrengthen);
    LAYOUT_ASSIGN_MEMBER(this, "m_spLucky", engine::Node, m_spLucky);
    LAYOUT_ASSIGN_MEMBER(this, "m_spProtect", engine::Node, m_spProtect);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrItemList", engine::Node, m_lyrItemList);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSelect", engine::LayerColor, m_lyrSelect);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseSelect", engine::MenuItem, m_btnCloseSelect);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSelectProtect", engine::LayerColor, m_lyrSelectProtect);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseProtect", engine::MenuItem, m_btnCloseProtect);
    return false;
}

void StrengthenScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setKeypadEnabled(true);
    createItemList(true);
    if (m_ndEquipNPC) m_ndEquipNPC->removeAllChildrenWithCleanup(true);
    if (m_spAfter) m_spAfter->removeAllChildrenWithCleanup(true);
    for (engine::LabelTTF* label : {m_lblAfName.get(), m_lblAfProp.get()})
        if (label) label->setString("");
    for (engine::LabelTTF* label : {m_lblAtvPrp.get(), m_lblRate.get(), m_lblCost.get()})
        if (label) label->setString(kNone);
    if (m_lblMoney) m_lblMoney->setString(engine::formatString("%u", GlobalData::sharedData()->getAvatarInfo().silver));
    if (m_btnInherit) checkSystemOpenWithButton(m_btnInherit.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkDisplayManual(this, kClassName);
}

// ---------------------------------------------------------- the equipment list

void StrengthenScene::createItemList(bool animated) {
    std::vector<SItemInfoToClient> equipment;
    for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList())
        if (isStrengthened(item.itemType)) equipment.push_back(item);
    if (m_btnStrengthen) m_btnStrengthen->setEnabled(!equipment.empty());
    const auto count = static_cast<unsigned int>(equipment.size());
    removeItemScrollView();
    engine::ScrollView* view =
        createItemScrollView(equipment, engine::Size(kListWidth, kListHeight),
                             engine::Size(kListWidth, svscroll::listHeight(count)), count, animated);
    if (!view) return;
    view->setPosition(kListX, kListY);
    if (m_lyrItemList) m_lyrItemList->addChild(view);
}

void StrengthenScene::updateItemList() {
    const std::uint32_t selected = getSelectedItemID();
    engine::ScrollView* before = getItemScrollView();
    const engine::Point offset = before ? before->getContentOffset() : engine::Point(0, 0);
    createItemList(false);
    selectItemListItem(selected);
    onItemScrollViewSelected(selected);
    if (engine::ScrollView* view = getItemScrollView()) view->setContentOffset(offset, false);
}

void StrengthenScene::onItemScrollViewSelected(unsigned long position) {
    // Stones placed for another item come off.
    clearLucky();
    clearProtect();
    updateInformation(position);
    if (ManualManager::sharedManager()->getCurStepManualID() == kItemChosenStep &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

void StrengthenScene::updateInformation(unsigned long position) {
    GlobalData* data = GlobalData::sharedData();
    for (engine::LabelTTF* label : {m_lblAfName.get(), m_lblAfProp.get()})
        if (label) label->setString("");
    for (engine::LabelTTF* label : {m_lblAtvPrp.get(), m_lblRate.get(), m_lblCost.get()})
        if (label) label->setString(kNone);
    if (m_lblMoney) m_lblMoney->setString(engine::formatString("%u", data->getAvatarInfo().silver));
    if (m_ndEquipNPC) m_ndEquipNPC->removeAllChildrenWithCleanup(true);
    if (m_spAfter) m_spAfter->removeAllChildrenWithCleanup(true);

    const auto at = static_cast<std::uint32_t>(position);
    const std::vector<SItemInfoToClient> owned = data->getItemList();
    const auto item =
        std::find_if(owned.begin(), owned.end(), [at](const SItemInfoToClient& i) { return i.position == at; });
    // Nothing there: the placeholders stay.
    if (item == owned.end()) return;
    const GLOBAL_ITEM_DETAIL_INFO detail = data->getItemDetailInfo(*item);

    // The wearer: the first pet with the item in one of its slots.
    for (const SNPCStateInfoToClient& pet : data->getNPCList()) {
        const GLOBAL_NPC_DETAIL_INFO wearer = data->getNPCDetailInfo(pet.key);
        const bool wears = std::any_of(
            std::begin(wearer.equip), std::end(wearer.equip),
            [&detail](const GLOBAL_ITEM_DETAIL_INFO& e) { return e.itemTypeId != 0 && e.position == detail.position; });
        if (!wears) continue;
        if (NPCIcon* icon = NPCIcon::create(recordText(wearer.Icon_for), wearer.npctype, pet.key))
            placeInHolder(m_ndEquipNPC.get(), icon);
        break;
    }

    const bool top = detail.strengthenLevel >= kTopLevel;
    if (!top) {
        placeInHolder(m_spAfter.get(), engine::Sprite::create(recordText(detail.Icon_for)));
        if (m_lblAfName) {
            m_lblAfName->setString(engine::formatString("%s+%u", recordText(detail.Name).c_str(),
                                                        static_cast<unsigned>(detail.strengthenLevel + 1)));
            m_lblAfName->setColor(GlobalData::getQualityColor(static_cast<std::uint16_t>(detail.Qual)));
        }
    }
    const unsigned long long cost = data->getItemLevelupCost(detail);
    if (m_lblCost) m_lblCost->setString(engine::formatString("%llu", cost));

    if (m_btnStrengthen) m_btnStrengthen->setEnabled(!top);
    if (m_btnLucky) m_btnLucky->setEnabled(!top);
    if (m_btnProtect) m_btnProtect->setEnabled(!top && detail.strengthenLevel >= kFirstProtectedLevel);
    if (top) {
        for (engine::LabelTTF* label :
             {m_lblAfName.get(), m_lblAfProp.get(), m_lblAtvPrp.get(), m_lblRate.get(), m_lblCost.get()})
            if (label) label->setString("");
        return;
    }
    SItemInfoToClient next = *item;
    next.strengthenLevel = static_cast<std::uint8_t>(detail.strengthenLevel + 1);
    const GLOBAL_ITEM_DETAIL_INFO preview = data->getItemDetailInfo(next);
    if (m_lblAfProp)
        m_lblAfProp->setString(
            GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(preview.mainKind), preview.mainValue));
    const std::uint32_t lucky = m_luckyPos == kNoStone ? 0 : data->getItemDetailInfo(m_luckyPos).D_value;
    const std::uint32_t rate =
        GlobalData::getStrengthenRate(data->getStrentheningInfo(detail.strengthenLevel), detail.Qual, lucky);
    if (m_lblRate) m_lblRate->setString(engine::formatString("%u％", rate));
    std::string unlocked = "无";
    for (const GLOBAL_ITEM_DETAIL_BONUS& bonus : preview.bonus)
        if (bonus.level != 0 && bonus.level == preview.strengthenLevel)
            unlocked = GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(bonus.kind), bonus.value);
    if (m_lblAtvPrp) m_lblAtvPrp->setString(unlocked);
}

// ------------------------------------------------------------------- buttons

void StrengthenScene::showAlert(const std::string& text) { CFDialog::showAlert(this, text); }

void StrengthenScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnInherit)) {
        SceneManager::sharedManager()->replaceScene(kInheritScene, false, nullptr);
    } else if (press.is(m_btnStrengthen)) {
        strengthen();
    } else if (press.is(m_btnProtect)) {
        openProtect();
    } else if (press.is(m_btnLucky)) {
        openLucky();
    } else if (press.is(m_btnCloseSelect)) {
        closeLucky();
    } else if (press.is(m_btnCloseProtect)) {
        closeProtect();
    }
}

void StrengthenScene::strengthen() {
    if (getSelectedItemID() == POSITION_NONE) return showAlert("没有可强化的装备");
    GlobalData* data = GlobalData::sharedData();
    m_before = data->getItemDetailInfo(getSelectedItemID());
    const unsigned long long cost = data->getItemLevelupCost(m_before);
    if (data->getAvatarInfo().silver < cost)
        return showAlert(engine::formatString("升级需要银两%llu，您的银两不够！", cost));
    equipmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_LEVELUP request;
    request.position = static_cast<std::uint16_t>(getSelectedItemID());
    request.luckyPosition = m_luckyPos;
    request.protectPosition = m_protectPos;
    m_request.send(this, request, ITEM_HANDLE_LEVELUP);
}

void StrengthenScene::keyBackClicked() { goBack(); }

// ------------------------------------------------------------------- answers

void StrengthenScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void StrengthenScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT answer;
    if (!readItemResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (!m_request.take(answer.operation)) return;
    if (answer.operation == ITEM_HANDLE_LEVELUP) return answerStep(answer.result);
    if (answer.operation == ITEM_HANDLE_BUY) return answerPurchase(answer.result);
}

void StrengthenScene::answerStep(std::uint32_t result) {
    updateItemList();
    if (result == ITEM_HANDLE_SUCCESS) {
        TipsDialog::sharedTipsDialog("恭喜,升级成功!")->show(this);
        playEffect(kSuccessSound);
    } else if (result == ITEM_HANDLE_LEVELUP_FAILED) {
        const GLOBAL_ITEM_DETAIL_INFO now = GlobalData::sharedData()->getItemDetailInfo(getSelectedItemID());
        TipsDialog::sharedTipsDialog(
            now.strengthenLevel < m_before.strengthenLevel ? "很遗憾,升级失败,您的装备降低了一级!" : "很遗憾,升级失败!")
            ->show(this);
        playEffect(kFailureSound);
    } else {
        showAlert("升级失败，系统错误！");
    }
    // A step always ends with both stone slots empty.
    if (m_luckyPos != kNoStone) clearLucky();
    if (m_protectPos != kNoStone) clearProtect();
}
