// The VIP screen's layout, its VIP panel (level, bar, privileges) and its
// offers panel. The payment roads are in VipScenePayment.cpp.

#include "Scenes/Shops/VipScene.h"

#include <cmath>
#include <cstdlib>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// Shows the account's VIP level, an eased bar toward the next level, the privileges page by page
// and the list of recharge offers. onNodeLoaded fills the VIP panel from GlobalData, and an
// account push refreshes it through onAccountChanged. m_nViewedLevel is the page on view, while
// the account's own level is read from GlobalData when needed. A tap on an offer stores its id in
// GlobalData, then opens the choice of payment or goes straight to the SDK; the payment methods
// read that id back. Network messages enter at onSocketDidReadData and are handed on by id.
constexpr float kOffersWidth = 429.f;
// 139 is three rows of 45 with two gaps of 2, so the rest of the nine offers is reached by
// scrolling.
constexpr float kOffersHeight = 139.f;
constexpr float kOffersX = 25.f;
constexpr float kOffersY = 30.f;
constexpr float kCellGap = 2.f;
constexpr float kCellHeight = 45.f;
constexpr float kBarEasing = 0.2f;
constexpr int kOfferMenuZ = 99;
constexpr int kOfferMenuTag = -1;
const engine::Color3B kOfferText(221, 214, 37);
const engine::Color3B kCouponText(51, 199, 58);
const engine::Color3B kRedMark(255, 0, 0);
const engine::Color3B kPlainMark(95, 204, 198);
const engine::Color3B kPressedTint(125, 125, 125);

SPlayerAccountInfoToClient account() { return GlobalData::sharedData()->getAccountInfo(); }

int accountLevel() { return static_cast<int>(account().vipLevel); }

}  // namespace

// The constructor and destructor pair the network registration; a screen that went without
// removing itself would leave CFNetwork a dangling pointer.
VipScene::VipScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

VipScene::~VipScene() {
    // The bridge is cleared just when it still points here, so a receiver set by someone else is
    // left alone.
    if (isPayReceiver()) coreframework::CBIAppPaySDK::sharedSDK()->setDelegate(nullptr);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::Scene* VipScene::scene() {
    // The offer cells are later made by frame name, so the sheet has to be in the cache first.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    return LayoutScreen::scene();
}

engine::SEL_MenuHandler VipScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", VipScene::pressedButton);
    return nullptr;
}

bool VipScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // A member the layout does not supply stays null, so the methods that use it test it first.
    LAYOUT_ASSIGN_MEMBER(this, "m_spExpBG", engine::Sprite, m_spExpBG);
    LAYOUT_ASSIGN_MEMBER(this, "m_spExp", engine::Sprite, m_spExp);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReplenish", engine::MenuItem, m_btnReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPreviousLv", engine::MenuItem, m_btnPreviousLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnNextLv", engine::MenuItem, m_btnNextLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblVipLv", engine::LabelTTF, m_lblVipLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblNextLvCost", engine::LabelTTF, m_lblNextLvCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPrivilege", engine::LabelTTF, m_lblPrivilege);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrVipRight", engine::Layer, m_lyrVipRight);
    // The index is part of the layout's names: "m_spStar[0]" to "m_spStar[7]" fill the array slots
    // 0 to 7.
    for (int i = 0; i < kPrivilegeLines; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        LAYOUT_ASSIGN_MEMBER(this, "m_spStar" + index, engine::Sprite, m_spStar[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblDesc" + index, engine::LabelTTF, m_lblDesc[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrReplenish", engine::Layer, m_lyrReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", engine::MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrMessageLayer", engine::Layer, m_lyrMessageLayer);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblItemName", engine::LabelTTF, m_lblItemName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblItemDsc", engine::LabelTTF, m_lblItemDsc);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMessageDetail", engine::LabelTTF, m_lblMessageDetail);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSendMessage", engine::MenuItem, m_btnSendMessage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCancelMessage", engine::MenuItem, m_btnCancelMessage);
    return false;
}

void VipScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // An account of level 2 opens on page 2, which lists the privileges of VIP 3, the next to be
    // gained.
    m_nViewedLevel = accountLevel();
    setStatuBar(m_nViewedLevel, true);
    updateVipInfo(m_nViewedLevel);
    updateVipPrivilege(m_nViewedLevel);
    // Gathers the buttons that setOverlayShown locks while an overlay is up. Those missing from
    // the layout are left out, so its loop needs no null test.
    for (engine::MenuItem* button : {m_btnClose.get(), m_btnPreviousLv.get(), m_btnNextLv.get(), m_btnReplenish.get(),
                                     m_btnBack.get(), m_btnCancelMessage.get(), m_btnSendMessage.get()})
        if (button) m_screenButtons.emplace_back(button);
    m_offerMenus.clear();
    initWaitLayer();
    initChooseIAppPayLayer();
}

// ------------------------------------------------------------- the VIP panel

void VipScene::setStatuBar(int level, bool restart) {
    // Stays full at kTopLevel, where there is no next level to measure against.
    float fraction = 1.f;
    if (level < kTopLevel) {
        const std::uint32_t need = GlobalData::sharedData()->getVIPInfo(static_cast<std::uint32_t>(level + 1)).PayGoldReq;
        // The whole recharged sum is set against the next level's need: 300 of 1000 gives 0.3. A
        // sum of 0 is taken apart from the division, since 0 over a need of 0 would be NaN.
        const std::uint32_t recharged = account().recharged;
        // A need of 0 gives an infinite quotient: a full bar.
        fraction = recharged == 0 ? 0.f : static_cast<float>(recharged) / static_cast<float>(need);
        if (fraction >= 1.f) fraction = 1.f;
    }
    // The full width comes from the texture and not from the sprite, because draw keeps cutting
    // the sprite's rect to the current width.
    const float full = m_spExp && m_spExp->getTexture() ? m_spExp->getTexture()->getContentSize().width : 0.f;
    m_fBarTarget = full * fraction;
    // A restart lets draw grow the bar from 0; otherwise it stands at the target at once.
    m_fBarWidth = restart ? 0.f : m_fBarTarget;
}

void VipScene::draw() {
    LayoutScreen::draw();
    // Easing covers a fifth of the remaining way per draw (0, 20, 36 toward 100) and would near
    // the target without reaching it. A gap below 2 between the whole-number parts therefore
    // snaps: 98.6 toward 100 eases on, 99.0 jumps to 100.
    if (std::abs(static_cast<int>(m_fBarWidth) - static_cast<int>(m_fBarTarget)) < 2)
        m_fBarWidth = m_fBarTarget;
    else
        m_fBarWidth += (m_fBarTarget - m_fBarWidth) * kBarEasing;
    if (!m_spExp) return;
    m_spExp->setTextureRect(engine::Rect(0, 0, m_fBarWidth, m_spExp->getContentSize().height));
    m_spExp->setVisible(true);
}

// The level passed in picks the next-level text, while the number shown is read from the account.
// onNodeLoaded and onAccountChanged pass the account's level, so the two agree.
void VipScene::updateVipInfo(int level) {
    if (!m_lblVipLv || !m_lblNextLvCost) return;
    m_lblVipLv->setString("");
    m_lblNextLvCost->setString("");
    m_lblVipLv->setString(engine::formatString("%d", accountLevel()));
    if (level >= kTopLevel) {
        m_lblNextLvCost->setString("您当前已经是最高级的VIP！　");
        return;
    }
    const GLOBAL_VIP_INFO next = GlobalData::sharedData()->getVIPInfo(static_cast<std::uint32_t>(level + 1));
    // A recharge past the need (the server's level lags behind) needs nothing more.
    const std::uint32_t recharged = account().recharged;
    // The values are unsigned, so they are compared before subtracting: a need of 1000 with 300
    // recharged leaves 700, and with 1200 recharged it leaves 0 instead of a huge wrapped number.
    const std::uint32_t missing = next.PayGoldReq > recharged ? next.PayGoldReq - recharged : 0;
    m_lblNextLvCost->setString(engine::formatString("再充值%u仙石进阶VIP%u", missing, next.VIPLv));
}

// Page p lists the privileges of VIP p + 1, so page 0 is the first and page 4 already shows VIP 5.
// Next is switched off from page 4 on.
void VipScene::setPagingButtons(int page) {
    if (page <= 0) {
        if (m_btnPreviousLv) m_btnPreviousLv->setEnabled(false);
    } else if (page >= kTopLevel - 1) {
        if (m_btnNextLv) m_btnNextLv->setEnabled(false);
    } else {
        if (m_btnPreviousLv) m_btnPreviousLv->setEnabled(true);
        if (m_btnNextLv) m_btnNextLv->setEnabled(true);
    }
}

// Empties the eight lines before filling as many as the row has, so a page with fewer privileges
// keeps no text of the page before.
void VipScene::updateVipPrivilege(int page) {
    setPagingButtons(page);
    for (int i = 0; i < kPrivilegeLines; ++i) {
        if (m_spStar[i]) m_spStar[i]->setVisible(false);
        if (m_lblDesc[i]) {
            m_lblDesc[i]->setVisible(false);
            m_lblDesc[i]->setString("");
        }
    }
    if (m_lblPrivilege) m_lblPrivilege->setString("");

    GLOBAL_VIP_INFO row;
    std::string title;
    // Page 2 asks for row 3 and page 4 for row 5; from page 5 on the row is held at kTopLevel, so
    // page 5 shows row 5 again.
    if (page >= kTopLevel) {
        row = GlobalData::sharedData()->getVIPInfo(kTopLevel);
        title = engine::formatString("VIP%d特权：　", kTopLevel);
    } else {
        row = GlobalData::sharedData()->getVIPInfo(static_cast<std::uint32_t>(page + 1));
        title = engine::formatString("VIP%u特权：　", row.VIPLv);
    }
    if (m_lblPrivilege) m_lblPrivilege->setString(title);
    // Eight lines are shown; a longer row shows its first eight.
    for (std::size_t i = 0; i < row.Text.size() && i < kPrivilegeLines; ++i) {
        if (m_spStar[i]) m_spStar[i]->setVisible(true);
        if (m_lblDesc[i]) {
            m_lblDesc[i]->setString(row.Text[i]);
            m_lblDesc[i]->setVisible(true);
        }
    }
    // The marks are a list of their own and may differ in length from the texts, so they are
    // bounded separately. A mark of 1 gives red, other values the plain colour.
    for (std::size_t i = 0; i < row.RedMark.size() && i < kPrivilegeLines; ++i)
        if (m_lblDesc[i]) m_lblDesc[i]->setColor(row.RedMark[i] == 1 ? kRedMark : kPlainMark);
}

void VipScene::onAccountChanged() {
    // A push takes the player back to the page of the account's level, whichever page was open.
    m_nViewedLevel = accountLevel();
    setStatuBar(m_nViewedLevel, true);
    updateVipInfo(m_nViewedLevel);
    updateVipPrivilege(m_nViewedLevel);
}

// ------------------------------------------------------------- the buttons

void VipScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    // The message panel's two buttons are tested first, because the visibility test below them
    // stops the other presses while the panel is open.
    if (press.is(m_btnSendMessage)) {
        sendBillingMessage();
        return;
    }
    if (press.is(m_btnCancelMessage)) {
        if (m_lyrMessageLayer) m_lyrMessageLayer->setVisible(false);
        return;
    }
    if (m_lyrMessageLayer && m_lyrMessageLayer->isVisible()) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnPreviousLv)) {
        // Going back from page 5 lands on page 3, so one press changes the list from VIP 5 to VIP
        // 4.
        if (m_nViewedLevel > 0) {
            // Page 4 shows VIP 5 as page 5 does.
            m_nViewedLevel = m_nViewedLevel == kTopLevel ? kTopLevel - 2 : m_nViewedLevel - 1;
            updateVipPrivilege(m_nViewedLevel);
        }
    } else if (press.is(m_btnNextLv)) {
        if (m_nViewedLevel <= kTopLevel - 1) {
            ++m_nViewedLevel;
            updateVipPrivilege(m_nViewedLevel);
        }
    } else if (press.is(m_btnReplenish)) {
        if (m_lyrReplenish) m_lyrReplenish->setVisible(true);
        if (m_lyrVipRight) m_lyrVipRight->setVisible(false);
        updateReplenishList();
    } else if (press.is(m_btnBack)) {
        if (m_lyrReplenish) m_lyrReplenish->setVisible(false);
        if (m_lyrVipRight) m_lyrVipRight->setVisible(true);
    }
}

void VipScene::keyBackClicked() { SceneManager::sharedManager()->popScene(true, nullptr); }

// ------------------------------------------------------------- the offers

void VipScene::updateReplenishList() {
    if (m_pOffersView) {
        m_pOffersView->removeFromParentAndCleanup(true);
        m_pOffersView = nullptr;
    }
    std::vector<GLOBAL_91SHOP_INFO> offers;
    for (std::uint32_t id : kOffers) offers.push_back(GlobalData::sharedData()->get91ShopInfo(id));
    // Drops the menus of the removed cells, so that setOverlayShown switches those of the new list
    // alone.
    m_offerMenus.clear();
    const int n = static_cast<int>(offers.size());
    // Nine offers give 45 * 9 + 2 * 8 = 421.
    const float height = kCellHeight * static_cast<float>(n) + kCellGap * static_cast<float>(n - 1);

    m_pOffersView = engine::ScrollView::create(engine::Size(kOffersWidth, kOffersHeight));
    m_pOffersView->setDirection(engine::ScrollView::Direction::Vertical);
    m_pOffersView->setPosition(engine::Point(kOffersX, kOffersY));
    m_pOffersView->setContentSize(engine::Size(kOffersWidth, height));
    // Content is measured from the bottom, so it is shifted by 139 - 421 = -282 to bring the first
    // offer into view.
    m_pOffersView->setContentOffset(engine::Point(0, kOffersHeight - height), false);
    for (int i = n - 1; i >= 0; --i) {
        // m_pOffersView must be set by now, because createReplenishCell puts the buy menu into it.
        engine::Sprite* cell = createReplenishCell(offers[static_cast<std::size_t>(i)], i, n);
        if (!cell) continue;
        const float h = cell->getContentSize().height;
        cell->setAnchorPoint(engine::Point(0, 0));
        // With cells 45 high, offer 0 lies at 376 and offer 8 at 0. The cell's own height is used
        // here but kCellHeight for the total, so the two must agree for the rows to fill the
        // content.
        cell->setPosition(engine::Point(0, height - h * static_cast<float>(i) - h - kCellGap * static_cast<float>(i)));
        m_pOffersView->addChild(cell);
    }
    if (m_lyrReplenish) m_lyrReplenish->addChild(m_pOffersView.get());
}

// Builds one row. The caller places the cell, while the buy menu goes straight into the scroll
// view and so needs a position in the view's content, not in the cell. Returns null when the
// cell's frame is missing; without the button's frame the row still shows its texts.
engine::Sprite* VipScene::createReplenishCell(const GLOBAL_91SHOP_INFO& offer, int index, int count) {
    engine::Sprite* cell = engine::Sprite::createWithSpriteFrameName("VipScene_Replensh_Cell.png");
    if (!cell) return nullptr;
    const engine::Size size = cell->getContentSize();
    const float h = size.height;

    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("VipScene_btnReplenish_Normal.png");
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName("VipScene_btnReplenish_Normal.png");
    if (normal && selected) {
        selected->setColor(kPressedTint);
        engine::MenuItemSprite* buy =
            engine::MenuItemSprite::create(normal, selected, this, menu_selector(VipScene::selectReplenishCell));
        // The tag carries the offer's id to selectReplenishCell, which looks the offer up again by
        // it.
        buy->setTag(static_cast<int>(offer.Beentype));
        engine::Menu* menu = engine::Menu::createWithItem(buy);
        // Rows count from the bottom: of nine, index 0 is row 8. At a height of 45 its menu sits
        // at 45 * 8 + 22.5 + 2 * 8 = 398.5, the middle of the cell that starts at 376.
        const float row = static_cast<float>(count - 1 - index);
        menu->setPosition(engine::Point(size.width - 0.7f * buy->getContentSize().width,
                                        h * row + h / 2.f + kCellGap * row));
        m_offerMenus.emplace_back(menu);
        if (m_pOffersView) m_pOffersView->addTouchableChild(menu, kOfferMenuZ, kOfferMenuTag);
    }

    auto label = [&](const std::string& text, const engine::Size& box, float fontSize, const engine::Color3B& colour,
                     const engine::Point& at) {
        CFLabelStroke* l = CFLabelStroke::create(text, box, engine::TextAlignment::Left,
                                                 engine::VerticalTextAlignment::Center, kFont, fontSize);
        l->setColor(colour);
        l->setAnchorPoint(engine::Point(0, 0.5f));
        l->setPosition(at);
        cell->addChild(l);
        return l;
    };
    CFLabelStroke* name = label(offer.BeenName, engine::Size(160, 40), 18, kOfferText, engine::Point(10, 0.7f * h));
    label(engine::formatString("%u元　", offer.BeenCount), engine::Size(200, 40), 18, kOfferText,
          engine::Point(size.width / 2.f, h / 2.f));
    // Without a coupon reward the lower line is left out and the name moves to the middle: from
    // 31.5 to 22.5 in a cell 45 high.
    if (offer.GoldReward != 0) {
        label(engine::formatString("赠送%u礼券", offer.GoldReward), engine::Size(160, 40), 16, kCouponText,
              engine::Point(10, 0.2f * h + 2.f));
    } else {
        name->setPosition(engine::Point(10, h / 2.f));
    }
    return cell;
}

void VipScene::selectReplenishCell(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    const GLOBAL_91SHOP_INFO offer = GlobalData::sharedData()->get91ShopInfo(static_cast<std::uint32_t>(item->getTag()));
    // Must be stored before either branch, since pressedMobile and pressedIAppPay take the id from
    // GlobalData and not from their sender.
    GlobalData::sharedData()->set91ShopBuyID(offer.Beentype);
    // 10006 is 6 above kFirstOffer and gets the choice of payment; 10007 is 7 above and goes to
    // the SDK directly.
    if (offer.Beentype - kFirstOffer <= kSmsOffers)
        showChooseIAppPayLayer();
    else
        pressedIAppPay(nullptr);
}

// ------------------------------------------------------------- messages

void VipScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    engine::log("Recivied Message: Catagory %u, Protocol %u, Size %u", in.category(), in.id(),
                static_cast<unsigned>(in.length()));
    // Drops other categories and anything shorter than a message head. The handlers that read a
    // record check its size themselves.
    if (in.category() != rechargemsg::kDataCategory || in.length() < coreframework::kMessageHeadSize) return;
    switch (in.id()) {
        case rechargemsg::kUpdateAccount:
            // The push's body is not read here, so GlobalData must hold the new account by the
            // time this runs.
            onAccountChanged();
            break;
        case rechargemsg::kSmsOrderAck:
            onSmsOrder(in);
            break;
        case rechargemsg::kRechargeResult:
            onRechargeResult(in);
            break;
        case rechargemsg::kPayOrderAck:
            onPayOrder(in);
            break;
        default:
            break;
    }
}
