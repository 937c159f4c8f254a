// The strengthening screen's stone panels: the three lucky stones and the
// protection stone the chosen item's level asks for, each with the number
// owned, a put button for a stone owned and a buy button for one lacking,
// and the purchase in place from the mall.
#include <algorithm>
#include <functional>
#include <vector>

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/ItemFrame.h"
#include "Scenes/Items/StrengthenScene.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;

namespace {

constexpr float kLabelFontSize = 14.f;
constexpr float kIconX = 26.f;
constexpr int kButtonPriority = 99;
const engine::Color3B kYellow(221, 214, 37);
const engine::Color3B kRed(199, 61, 51);
const engine::Color3B kGreen(146, 218, 74);
const engine::Color3B kPressed(125, 125, 125);
// The placing animation: in from 1.5 times its size, then three blinks.
constexpr float kPlaceTime = 0.3f;
constexpr float kPlaceScale = 1.5f;
constexpr unsigned kBlinks = 3;
constexpr const char* kNoItemText = "请先选择需要强化的装备！ ";

// Anchored at the left middle, so `at` is the left end of the text's centre line in the row's own
// coordinates. A label that can't be made is left out and the rest of the row still shows.
void addLabel(engine::Node* row, const std::string& text, const engine::Size& box, const engine::Point& at,
              const engine::Color3B& colour) {
    coreframework::CFLabelStroke* label = svscroll::createLabel(
        text, box, engine::TextAlignment::Left, engine::VerticalTextAlignment::Center, kLabelFontSize, colour);
    if (!label) return;
    label->setAnchorPoint(engine::Point(0, 0.5f));
    label->setPosition(at);
    row->addChild(label);
}

// A button of a frame whose pressed look is the frame darkened.
engine::MenuItemSprite* frameButton(const char* frame, engine::Ref* target, engine::SEL_MenuHandler selector) {
    // Two sprites of the same frame, because darkening a shared one would darken the normal look
    // as well. With either missing the result is null, and the cells then show no button.
    engine::Sprite* normal = svscroll::frameSprite(frame);
    engine::Sprite* pressed = svscroll::frameSprite(frame);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressed);
    return engine::MenuItemSprite::create(normal, pressed, target, selector);
}

// Counts the entries of the owned list that pass the test, one per entry. Each entry is first
// resolved to its detail record, since the test reads fields such as Subtype and D_value that the
// lucky stones are told apart by.
int countOf(const std::vector<SItemInfoToClient>& owned,
            const std::function<bool(const GLOBAL_ITEM_DETAIL_INFO&)>& is) {
    GlobalData* data = GlobalData::sharedData();
    return static_cast<int>(std::count_if(
        owned.begin(), owned.end(), [&](const SItemInfoToClient& item) { return is(data->getItemDetailInfo(item)); }));
}

}  // namespace

// ---------------------------------------------------------------- the panels

void StrengthenScene::enterPanel(engine::Node* panel) {
    // Disables the screen's menu and the equipment list while a panel is up, so the chosen item
    // can't change under a panel built for its level. Every enterPanel needs a leavePanel, or the
    // screen stays deaf to touches.
    if (panel) panel->setVisible(true);
    if (m_menu) m_menu->setEnabled(false);
    if (engine::ScrollView* list = getItemScrollView()) list->setTouchEnabled(false);
}

// The stone view is a child of the screen, not of the panel, so hiding the panel alone would leave
// the stones showing. It is hidden here rather than removed; the next update of that list takes it
// away.
void StrengthenScene::leavePanel(engine::Node* panel, engine::ScrollView* stones) {
    if (panel) panel->setVisible(false);
    if (m_menu) m_menu->setEnabled(true);
    if (engine::ScrollView* list = getItemScrollView()) list->setTouchEnabled(true);
    if (stones) stones->setVisible(false);
}

// The button works as a toggle. m_bLucky is set from the moment the panel opens and stays set once
// a stone is placed, so a press with the flag set takes the stone off instead of opening the
// panel. Without a chosen item there is nothing to raise, and the player gets an alert.
void StrengthenScene::openLucky() {
    if (m_bLucky) return clearLucky();
    if (getSelectedItemID() == POSITION_NONE) return showAlert(kNoItemText);
    // The list is rebuilt at each opening, so its counts and its put or buy buttons follow the bag
    // as it is now.
    updateLuckyList();
    enterPanel(m_lyrSelect.get());
    m_bLucky = true;
}

// Same toggle as openLucky, on m_bProtect. The chosen item matters more here: updateProtectList
// looks up the stone by that item's level, so POSITION_NONE must be turned away first.
void StrengthenScene::openProtect() {
    if (m_bProtect) return clearProtect();
    if (getSelectedItemID() == POSITION_NONE) return showAlert(kNoItemText);
    updateProtectList();
    enterPanel(m_lyrSelectProtect.get());
    m_bProtect = true;
}

// Closes without a choice. Dropping the flag makes the next press open the panel again;
// putLuckySymbol calls leavePanel directly instead, precisely to keep the flag.
void StrengthenScene::closeLucky() {
    leavePanel(m_lyrSelect.get(), m_luckyList.get());
    m_bLucky = false;
}

void StrengthenScene::closeProtect() {
    leavePanel(m_lyrSelectProtect.get(), m_protectList.get());
    m_bProtect = false;
}

// ------------------------------------------------------------------ the lists

void StrengthenScene::updateLuckyList() {
    // The old view has to leave the screen before the reference is dropped, otherwise it would
    // stay there as a child with nothing left to remove it by. If the new view can't be made,
    // m_luckyList stays null, and the users of it check for that.
    if (m_luckyList) m_luckyList->removeFromParentAndCleanup(true);
    m_luckyList = nullptr;
    GlobalData* data = GlobalData::sharedData();
    const std::vector<SItemInfoToClient> owned = data->getItemList();

    engine::ScrollView* view = svscroll::createListView(engine::Size(kStoneViewWidth, kStoneViewHeight),
                                                        engine::Size(kStoneViewWidth, kStoneViewHeight));
    if (!view) return;
    view->setName("m_luckyList");
    view->setPosition(kStoneViewX, kStoneViewY);
    view->setContentOffset(engine::Point(0, 0), false);
    // Must be set before the rows are made: createLuckyCell hangs its button on m_luckyList, and
    // with a null list the rows would come out without buttons.
    m_luckyList = view;
    // Rows are added from the last to the first, but each place is worked out from i, so the order
    // changes where nothing stands, just the order of the children.
    for (int i = 2; i >= 0; --i) {
        const LuckyRow& stone = kLuckyRows[i];
        // A lucky stone is known by its subtype and D_value together, not by its item type id.
        // putLuckySymbol searches with the same pair, so a stone counted here is one it can find.
        const int count = countOf(owned, [&stone](const GLOBAL_ITEM_DETAIL_INFO& item) {
            return item.Subtype == itemframe::kLuckyStone && item.D_value == stone.value;
        });
        // Rows run downwards with a gap of 6. For a row 52 high, row 0 sits at 168 - 52 = 116, row
        // 1 at 58 and row 2 at 0. The button centres, 168 - 58 * i - 26, are then 142, 84 and 26,
        // the middle of each row. The 58 has the row height of 52 built in, so a frame of another
        // height needs it changed too.
        const float fi = static_cast<float>(i);
        engine::Sprite* row =
            createLuckyCell(stone.level, count, stone.rate, engine::Point(240, kStoneViewHeight - 58 * fi - 26),
                            recordText(data->getItemInfo(stone.itemType).Icon_for), stone.value, stone.itemType);
        if (!row) continue;
        const float h = row->getContentSize().height;
        row->setAnchorPoint(engine::Point(0, 0));
        row->setPosition(0, kStoneViewHeight - h * fi - h - 6 * fi);
        view->addChild(row);
    }
    addChild(view);
}

// The stone comes from the strengthening record of the item's present level, so the list has one
// row and must be rebuilt when the level or the item changes.
void StrengthenScene::updateProtectList() {
    if (m_protectList) m_protectList->removeFromParentAndCleanup(true);
    m_protectList = nullptr;
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(getSelectedItemID());
    const GLOBAL_ITEM_INFO stone = data->getItemInfo(data->getStrentheningInfo(item.strengthenLevel).ProStoneReq);
    const std::vector<SItemInfoToClient> owned = data->getItemList();
    // A level without a stone record gives item type 0. That counts as none owned, so that bag
    // entries of type 0 can't pass for a stone.
    const int count =
        stone.Itemtype == 0
            ? 0
            : static_cast<int>(std::count_if(owned.begin(), owned.end(), [&stone](const SItemInfoToClient& i) {
                  return i.itemType == stone.Itemtype;
              }));

    engine::ScrollView* view = svscroll::createListView(engine::Size(kStoneViewWidth, kStoneViewHeight),
                                                        engine::Size(kStoneViewWidth, kStoneRowHeight));
    if (!view) return;
    view->setName("m_protectList");
    view->setPosition(kStoneViewX, kStoneViewY);
    // The content is one row of 52 in a view of 168. The offset of 168 - 52 = 116 lifts it to the
    // top edge; at 0 the row would lie at the bottom.
    view->setContentOffset(engine::Point(0, kStoneViewHeight - kStoneRowHeight), false);
    // Set before createProtectCell, which adds the button to m_protectList.
    m_protectList = view;
    if (engine::Sprite* row = createProtectCell(stone, count, engine::Point(240, 26))) {
        row->setAnchorPoint(engine::Point(0, 0));
        row->setPosition(0, kStoneRowHeight - row->getContentSize().height);
        view->addChild(row);
    }
    addChild(view);
}

// The picture and labels go on the row, but the button goes on m_luckyList, so `button` is in the
// list's coordinates and the caller must keep it in line with the row. A missing row frame gives
// null before any button is added; a missing icon just leaves its place empty.
engine::Sprite* StrengthenScene::createLuckyCell(int level, int count, int rate, const engine::Point& button,
                                                 const std::string& icon, std::uint32_t value, std::uint32_t itemType) {
    engine::Sprite* row = svscroll::frameSprite(kRowFrame);
    if (!row) return nullptr;
    const engine::Size size = row->getContentSize();
    if (engine::Sprite* picture = engine::Sprite::create(icon)) {
        picture->setPosition(kIconX, size.height / 2);
        row->addChild(picture);
    }
    // The count decides both the button and the meaning of its tag: the item type id to buy, or
    // the D_value to place. The level 2 stone carries 11110004 when none is owned and 3000
    // otherwise, and each handler reads the tag in its own sense.
    engine::MenuItemSprite* action =
        count == 0 ? frameButton(kBuyFrame, this, menu_selector(StrengthenScene::selectBuyLuckyCell))
                   : frameButton(kPutFrame, this, menu_selector(StrengthenScene::selectLuckyCell));
    if (action && m_luckyList) {
        action->setTag(static_cast<int>(count == 0 ? itemType : value));
        engine::Menu* menu = engine::Menu::createWithItem(action);
        menu->setPosition(button);
        m_luckyList->addTouchableChild(menu, kButtonPriority, action->getTag());
    }
    addLabel(row, engine::formatString("%d级幸运石  数量: ", level), engine::Size(170, 20), engine::Point(50, 36),
             kYellow);
    addLabel(row, engine::formatString("%d", count), engine::Size(80, 20), engine::Point(160, 36),
             count == 0 ? kRed : kYellow);
    addLabel(row, "强化成功率: ", engine::Size(100, 20), engine::Point(50, 14), kYellow);
    addLabel(row, engine::formatString("%d％　", rate), engine::Size(200, 20), engine::Point(130, 14), kGreen);
    return row;
}

// Built like the lucky row, with the button on m_protectList. For an empty stone record the row
// still appears with a count of 0 and a buy button tagged 0, which buyStone turns away.
engine::Sprite* StrengthenScene::createProtectCell(const GLOBAL_ITEM_INFO& stone, int count,
                                                   const engine::Point& button) {
    engine::Sprite* row = svscroll::frameSprite(kRowFrame);
    if (!row) return nullptr;
    const engine::Size size = row->getContentSize();
    if (engine::Sprite* picture = engine::Sprite::create(recordText(stone.Icon_for))) {
        picture->setPosition(kIconX, size.height / 2);
        row->addChild(picture);
    }
    engine::MenuItemSprite* action =
        count == 0 ? frameButton(kBuyFrame, this, menu_selector(StrengthenScene::selectBuyProtectCell))
                   : frameButton(kPutFrame, this, menu_selector(StrengthenScene::selectProtectCell));
    if (action && m_protectList) {
        // The buy handler reads this tag as an item type id. The Qual on a put button is not read
        // when pressed: putProtectSymbol works out the stone again from the chosen item.
        action->setTag(static_cast<int>(count == 0 ? stone.Itemtype : stone.Qual));
        engine::Menu* menu = engine::Menu::createWithItem(action);
        menu->setPosition(button);
        m_protectList->addTouchableChild(menu, kButtonPriority, action->getTag());
    }
    addLabel(row, engine::formatString("%s  数量: ", recordText(stone.Name).c_str()), engine::Size(170, 20),
             engine::Point(50, 41), kYellow);
    addLabel(row, engine::formatString("%d", count), engine::Size(80, 20), engine::Point(160, 41),
             count == 0 ? kRed : kYellow);
    addLabel(row, "若强化失败,装备不会降级! ", engine::Size(120, 40), engine::Point(50, 19), kYellow);
    return row;
}

// ------------------------------------------------------ placing and taking off

void StrengthenScene::selectLuckyCell(engine::Ref* sender) {
    int tag = 0;
    if (svscroll::senderTag(sender, tag)) putLuckySymbol(static_cast<std::uint32_t>(tag));
}

// Places the first bag entry with this D_value and remembers its bag position, not its type. If no
// entry matches any more, nothing changes and the panel stays open.
void StrengthenScene::putLuckySymbol(std::uint32_t value) {
    GlobalData* data = GlobalData::sharedData();
    for (const SItemInfoToClient& item : data->getItemList()) {
        const GLOBAL_ITEM_DETAIL_INFO stone = data->getItemDetailInfo(item);
        if (stone.Subtype != itemframe::kLuckyStone || stone.D_value != value) continue;
        m_luckyPos = item.position;
        // The old icon goes first so that icons don't pile up. The stone counts as placed even
        // when its icon can't be loaded, since m_luckyPos is already set.
        if (m_spLucky) {
            m_spLucky->removeAllChildrenWithCleanup(true);
            if (engine::Sprite* icon = engine::Sprite::create(recordText(stone.Icon_for))) {
                const engine::Size size = m_spLucky->getContentSize();
                icon->setPosition(size.width / 2, size.height / 2);
                m_spLucky->addChild(icon);
                runIconAnimation(icon);
            }
        }
        // The flag stays: the lucky button now takes the stone off.
        leavePanel(m_lyrSelect.get(), m_luckyList.get());
        // Comes after m_luckyPos is set, so that the item's information is refreshed with the
        // stone in place.
        updateInformation(getSelectedItemID());
        return;
    }
}

void StrengthenScene::selectProtectCell(engine::Ref*) { putProtectSymbol(); }

// Looks the wanted stone up afresh from the chosen item's level instead of trusting the button,
// then takes the first bag entry of that type. As in putLuckySymbol the flag is left set, so the
// next press of the protect button takes the stone off.
void StrengthenScene::putProtectSymbol() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(getSelectedItemID());
    const std::uint32_t wanted = data->getStrentheningInfo(item.strengthenLevel).ProStoneReq;
    const std::vector<SItemInfoToClient> owned = data->getItemList();
    // A wanted id of 0 means the level asks for no stone. It matches nothing, even an entry of
    // type 0, and ends in the alert with the panel still open.
    const auto stone = std::find_if(owned.begin(), owned.end(), [wanted](const SItemInfoToClient& i) {
        return wanted != 0 && i.itemType == wanted;
    });
    if (stone == owned.end()) return showAlert("背包里没有保护石！");
    m_protectPos = stone->position;
    if (m_spProtect) {
        m_spProtect->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* icon = engine::Sprite::create(recordText(data->getItemInfo(wanted).Icon_for))) {
            const engine::Size size = m_spProtect->getContentSize();
            icon->setPosition(size.width / 2, size.height / 2);
            m_spProtect->addChild(icon);
            runIconAnimation(icon);
        }
    }
    // A protection stone leaves the rate as it was.
    leavePanel(m_lyrSelectProtect.get(), m_protectList.get());
}

void StrengthenScene::runIconAnimation(engine::Sprite* sprite) {
    if (!sprite) return;
    sprite->setScale(kPlaceScale);
    sprite->setOpacity(0);
    sprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(kPlaceTime), engine::ScaleTo::create(kPlaceTime, 1.f)),
        engine::Blink::create(kPlaceTime, kBlinks)));
}

// Flag and position are reset before the refresh, so updateInformation works without the stone.
// Removing the icon with cleanup also stops an animation still running on it.
void StrengthenScene::clearLucky() {
    if (m_spLucky) m_spLucky->removeAllChildrenWithCleanup(true);
    m_bLucky = false;
    m_luckyPos = kNoStone;
    updateInformation(getSelectedItemID());
}

// Resets the same three things for the protection stone but skips updateInformation, as this stone
// has no part in the rate.
void StrengthenScene::clearProtect() {
    if (m_spProtect) m_spProtect->removeAllChildrenWithCleanup(true);
    m_bProtect = false;
    m_protectPos = kNoStone;
}

// --------------------------------------------------------------- the purchase

void StrengthenScene::selectBuyLuckyCell(engine::Ref* sender) {
    int tag = 0;
    if (svscroll::senderTag(sender, tag)) askToBuy(true, static_cast<std::uint32_t>(tag));
}

void StrengthenScene::selectBuyProtectCell(engine::Ref* sender) {
    int tag = 0;
    if (svscroll::senderTag(sender, tag)) askToBuy(false, static_cast<std::uint32_t>(tag));
}

// The item type is stored before anything else because both ways on read it from the member:
// buyStone at once when gold tips are off, or later, when the dialog's answer arrives. The
// dialog's tag carries which of the two stones was meant.
void StrengthenScene::askToBuy(bool lucky, std::uint32_t itemType) {
    (lucky ? m_pendingLucky : m_pendingProtect) = itemType;
    if (!SaveData::sharedData()->isGoldTipsEnabled()) return (void)buyStone(lucky);
    const std::uint32_t price = GlobalData::sharedData()->getItemInfo(itemType).Gold_cost;
    const SpendQuestion question{
        lucky ? kBuyLuckyTag : kBuyProtectTag,
        engine::formatString(lucky ? "是否消耗%u仙石购买幸运石? " : "是否消耗%u仙石购买保护石? ", price), "否", "是"};
    showSpendConfirmation(this, this, question);
}

// Checks in turn that the mall row sells the stone, that the bag has room and that the gold
// suffices, and sends nothing if one fails. True means the request went out, not that the stone
// was bought; the outcome comes to answerPurchase.
bool StrengthenScene::buyStone(bool lucky) {
    GlobalData* data = GlobalData::sharedData();
    std::uint32_t& pending = lucky ? m_pendingLucky : m_pendingProtect;
    const std::uint32_t rowId = lucky ? kLuckyMallRow : kProtectMallRow;
    const std::vector<std::uint32_t> goods = data->getMallInfo(rowId).Itemlist;
    const auto found = std::find(goods.begin(), goods.end(), pending);
    // A stone the row does not sell is not bought: the row's first goods would be.
    if (pending == 0 || found == goods.end()) {
        // Logged before the reset, because `pending` refers to the member itself and the message
        // prints its value.
        engine::log("%s: stone %u is not in mall row %u", kClassName, pending, rowId);
        pending = 0;
        TipsDialog::sharedTipsDialog("购买失败,系统错误!")->show(this);
        return false;
    }
    if (data->checkBackPackFull(1)) {
        showAlert("背包格子不够，请清理背包！");
        return false;
    }
    // Gold equal to the price is enough. The prompt's answer comes back through
    // dialogClickedButtonAtIndex under the same recharge tag.
    if (data->getTotalGlod() < data->getItemInfo(pending).Gold_cost) {
        showRechargePrompt(this, this, rechargetag::kStrengthenScene);
        return false;
    }
    itemmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM request;
    request.shop = itemmsg::BUY_ITEM_SHOP_MALL;
    // Both row ids, 20001 and 30001, fit into 16 bits. The index is the stone's place in the row
    // counted from 0, so the third item of the row is sent as 2.
    request.row = static_cast<std::uint16_t>(rowId);
    request.index = static_cast<std::uint16_t>(found - goods.begin());
    request.count = 1;
    m_request.send(this, request, itemmsg::ITEM_HANDLE_BUY);
    return true;
}

// Answers two kinds of dialog. The spending question is known by its class and tag together, and
// every other dialog goes on to answerRechargePrompt, which checks the tag itself.
void StrengthenScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    const int tag = dialog->getTag();
    auto* question = dynamic_cast<GoldTipsDialog*>(dialog);
    if (question && (tag == kBuyLuckyTag || tag == kBuyProtectTag)) {
        const bool lucky = tag == kBuyLuckyTag;
        // Button 1 is the confirming one, as the question lists cancel first. Any other answer
        // forgets the pending stone.
        if (index != 1) {
            (lucky ? m_pendingLucky : m_pendingProtect) = 0;
            return;
        }
        // The tick is kept only for a purchase that went out.
        if (buyStone(lucky)) {
            SaveData::sharedData()->setGoldTipsEnabled(question->getIsTips());
            SaveData::sharedData()->save();
        }
        return;
    }
    answerRechargePrompt(dialog, index, rechargetag::kStrengthenScene);
}

void StrengthenScene::answerPurchase(std::uint32_t result) {
    // The rebuild must come before the pending ids are cleared, as they tell which stone was
    // bought. With the flag set, the new count can turn the buy button into a put button without
    // reopening the panel. It runs after a failed purchase too.
    if (m_pendingLucky != 0 && m_bLucky) updateLuckyList();
    if (m_pendingProtect != 0 && m_bProtect) updateProtectList();
    m_pendingLucky = 0;
    m_pendingProtect = 0;
    TipsDialog::sharedTipsDialog(result == itemmsg::ITEM_HANDLE_SUCCESS ? "恭喜,购买成功!" : "购买失败,系统错误!")
        ->show(this);
}
