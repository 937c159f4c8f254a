/*
 * Runs a purchase pop-up from the shop's good to the request. The shop calls setGoods and then
 * adds the pop-up's scene node to itself, which is what lets host() find it. A press of buy checks
 * bag room first and then the currency of the shop's kind. A failed check shows a dialog and
 * leaves the pop-up open, while a passed one hands the request to the host and takes the pop-up
 * off.
 */
#include "Scenes/Shops/BuyPopUp.h"

#include <cstdint>

#include "Data/GlobalData.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/ui/Sprite.h"

using coreframework::CFDialog;

namespace {

constexpr const char* kBagFull = "背包格子不够，请清理背包！";
constexpr const char* kSilverShort = "银两不够！";
constexpr const char* kPrestigeShort = "您的声望值不足! ";
constexpr const char* kPrestigeButton = "确定 ";
constexpr const char* kStonesShort = "您的仙石不足,是否充值？ ";
constexpr const char* kNo = "否 ";
constexpr const char* kYes = "是 ";
constexpr const char* kRechargeScreen = "VipScene";

}  // namespace

engine::SEL_MenuHandler BuyPopUpLayer::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", BuyPopUpLayer::pressedButton);
    return nullptr;
}

bool BuyPopUpLayer::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBuy", engine::MenuItem, m_btnBuy);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    return false;
}

void BuyPopUpLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setKeypadEnabled(true);
    // onPopUpLoaded comes before the draw since BuyEquipScene hides its tier panels there; the
    // other way round it would hide what drawGoods had shown.
    onPopUpLoaded();
    drawGoods();
}

void BuyPopUpLayer::setGoods(const GLOBAL_ITEM_DETAIL_INFO& goods, GLOBAL_CONSUMPTION_TYPE type) {
    m_goods = goods;
    m_eConsumptionType = type;
    drawGoods();
}

void BuyPopUpLayer::addIcon() {
    const std::string file = recordText(m_goods.Icon_for);
    engine::Sprite* icon = file.empty() ? nullptr : engine::Sprite::create(file);
    if (!icon || !m_spIcon) return;
    const engine::Size holder = m_spIcon->getContentSize();
    icon->setPosition(engine::Point(holder.width / 2, holder.height / 2));
    m_spIcon->addChild(icon);
}

// The parent is the scene made by layoutScene and its parent the shop, so there is no host until
// the shop has added that scene.
BuySceneDelegate* BuyPopUpLayer::host() const {
    engine::Node* node = getParent();
    return node ? dynamic_cast<BuySceneDelegate*>(node->getParent()) : nullptr;
}

void BuyPopUpLayer::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    if (m_btnClose && m_btnClose->getTag() == tag) {
        close();
    } else if (m_btnBuy && m_btnBuy->getTag() == tag) {
        buy();
    }
}

void BuyPopUpLayer::keyBackClicked() { close(); }

void BuyPopUpLayer::buy() {
    GlobalData* data = GlobalData::sharedData();
    if (data->checkBackPackFull(1)) {
        CFDialog::showAlert(this, kBagFull);
        return;
    }
    switch (m_eConsumptionType) {
        case CONSUMPTION_TYPE_COIN:
            // An exact sum is enough: 100 silver buys at a cost of 100, and 99 brings the alert.
            if (data->getAvatarInfo().silver < m_goods.Coin_cost) {
                CFDialog::showAlert(this, kSilverShort);
                return;
            }
            break;
        case CONSUMPTION_TYPE_GOLD:
        case CONSUMPTION_TYPE_DISCOUNT:
            // No discount is worked out here, so the shop has to put the price to be checked in
            // Gold_cost before it calls setGoods.
            if (data->getTotalGlod() < m_goods.Gold_cost) {
                if (CFDialog* question = CFDialog::createPrompt(kStonesShort, kNo, kYes, nullptr)) {
                    question->setTag(kRechargeDialogTag);
                    question->setDelegate(this);
                    question->show(this, engine::Point(0, 0));
                }
                return;
            }
            break;
        case CONSUMPTION_TYPE_GLAMOUR:
            if (data->getAvatarInfo().charmPoints < m_goods.Charm_cost) {
                if (CFDialog* dialog = CFDialog::create(CFDialog::kBackgroundImage, CFDialog::kButtonImage, nullptr,
                                                        CFDialog::kTitle, kPrestigeShort, kPrestigeButton, nullptr))
                    dialog->show(this, engine::Point(0, 0));
                return;
            }
            break;
        // A kind without a case here sends nothing and shows nothing.
        default:
            return;
    }
    // Looked up while the node is still attached, as host() would find nothing after the removal
    // below.
    BuySceneDelegate* shop = host();
    if (!shop) {
        engine::log("BuyPopUpLayer: no shop to buy %u from", m_goods.itemTypeId);
        return;
    }
    // The host keeps this node alive until it is taken off.
    engine::RefPtr<engine::Node> keep(getParent());
    shop->setForbidTouch(true);
    shop->buyItem(1);
    getParent()->removeFromParentAndCleanup(true);
}

void BuyPopUpLayer::close() {
    BuySceneDelegate* shop = host();
    if (!shop) return;
    // Taking the node off can drop the last other reference to it, and so to this layer; keep
    // holds it until the function returns.
    engine::RefPtr<engine::Node> keep(getParent());
    shop->setForbidTouch(true);
    getParent()->removeFromParentAndCleanup(true);
}

void BuyPopUpLayer::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Buttons are numbered in the order given to createPrompt: 0 is kNo, 1 is kYes. The tag keeps
    // any other dialog from opening the recharge screen.
    if (dialog && dialog->getTag() == kRechargeDialogTag && index == 1)
        SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
}
