/*
 * Runs the bag screen: it lays the owned items out over paged lattices, opens a detail pop-up for
 * the one tapped and sends the sale, use and lattice requests. A tap stores the bag position in
 * m_selectedPos, and the pop-up later calls saleItem or useItem, which work from that position.
 * Each request is noted in m_request under its operation, and onSocketDidReadData reports a result
 * only when it takes that operation back. The grid is not patched but rebuilt whole, on the item
 * notification and after a lattice answer, so the page, the touch state and the guide are kept in
 * members and applied again.
 */
#include "Scenes/Items/CommodityScene.h"

#include <algorithm>
#include <map>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/BagMessages.h"
#include "Scenes/Items/CommodityInfoScene.h"
#include "Scenes/Items/EquipInfoScene.h"
#include "Scenes/Items/ItemFrame.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace itemmsg;

namespace {

// Shown by buyLattice when the price of the next lattice is negative.
constexpr const char* kLimitText = "已经达到该等级最大背包格子数，如果需要继续开启，请升级您的主城等级！";
constexpr const char* kFloatBackground = "Dialog/dlg_bg.png";
const engine::Point kFloatPosition(240, 160);
const engine::Point kNewMarkPosition(28, 34);
// Shifts an item's button from the lattice's lower left corner, by the same amount on both axes.
constexpr float kItemInset = 2.5f;
constexpr float kFloatScale = 0.6f;
constexpr float kFloatFontSize = 16.f;
// A box reward's float: its wait per index, the fade in, the hold, the rise.
constexpr float kFloatStagger = 1.5f;
constexpr float kFloatFadeIn = 0.5f;
constexpr float kFloatHold = 0.9f;
constexpr float kFloatRise = 0.75f;
constexpr float kFloatRiseBy = 50.f;
// The new mark bobs up and down by this in a second each way.
constexpr float kBob = 5.f;
constexpr float kBobRate = 0.5f;
// Item ids whose boxes ask for room of their own.
constexpr std::uint32_t kRoomBoxRanges[] = {12300000, 12600000};
// Each range is half open: first is inside, first + span is not.
constexpr std::uint32_t kRoomBoxSpan = 100000;

// With the two ranges above, 12345678 lies between 12300000 and 12399999 and gives true, while
// 12400000 gives false.
bool asksRoomOfItsOwn(std::uint32_t itemId) {
    return std::any_of(std::begin(kRoomBoxRanges), std::end(kRoomBoxRanges),
                       [itemId](std::uint32_t first) { return itemId >= first && itemId < first + kRoomBoxSpan; });
}

}  // namespace

// ------------------------------------------------------------------ geometry

engine::Point CommodityScene::latticePosition(int lattice) {
    // Lattices count along a row, then down the rows, then on to the next page, while y grows
    // upward, hence the reversed row. Lattice 0 lands at x 0 and y kPitch * (kRows - 1), the top
    // left of the first page; lattice kPerPage has the same y, one page width of columns further
    // right.
    const int page = lattice / kPerPage;
    const int row = (lattice / kColumns) % kRows;
    const int column = lattice % kColumns;
    return engine::Point(kPitch * static_cast<float>(kColumns * page + column),
                         kPitch * static_cast<float>(kRows - 1 - row));
}

// Returns the bag's items sorted by ascending type id, in a list sized beforehand. The count tests
// only the lower bound of the position, so currencies and other skipped items can leave entries of
// type 0 at the end; buildGrid stops at the first of these.
std::vector<SItemInfoToClient> CommodityScene::gridItems(const std::vector<SItemInfoToClient>& owned) {
    const std::size_t n =
        static_cast<std::size_t>(std::count_if(owned.begin(), owned.end(), [](const SItemInfoToClient& item) {
            return item.position >= itemframe::ITEM_POS_BAG_FIRST;
        }));
    std::vector<SItemInfoToClient> entries(n, SItemInfoToClient{});
    for (std::size_t k = 0; k < owned.size(); ++k) {
        const SItemInfoToClient& item = owned[k];
        if (!itemframe::isBagPosition(item.position) || item.itemType >= itemframe::kFirstCurrencyId) continue;
        // Insertion by type id; an equal id goes before the earlier one.
        const std::size_t scan = std::min(k, n);
        // Only the first k entries can be filled when item k is placed, so the search need not go
        // further; n caps it at the list's size. Types 30, 10, 20 give 30, then 10 30, then 10 20
        // 30.
        std::size_t at = scan;
        for (std::size_t j = 0; j < scan; ++j) {
            if (entries[j].itemType == 0 || entries[j].itemType >= item.itemType) {
                at = j;
                break;
            }
        }
        // Without a free or larger entry inside the list there is nowhere to write, so the item is
        // left out.
        if (at >= n) continue;
        // An occupied entry moves up by one together with those behind it, and the last entry is
        // overwritten. An empty one is filled directly.
        if (entries[at].itemType != 0)
            std::copy_backward(entries.begin() + static_cast<std::ptrdiff_t>(at), entries.end() - 1, entries.end());
        entries[at] = item;
    }
    return entries;
}

// Decides where the back key leads. The area hub needs a function enter id other than 0 and a
// followed mission: either the last mission has a CompleteTo, or it is the first mission of kind 1
// in the list and that one is in state 0.
bool CommodityScene::backGoesToAreaHub() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MISSION_INFO last = data->getLastMission();
    bool followed = last.CompleteTo != 0;
    if (!followed) {
        const std::vector<SMissionInfo> missions = data->getMissionList();
        const auto mainLine =
            std::find_if(missions.begin(), missions.end(), [](const SMissionInfo& m) { return m.kind == 1; });
        followed = mainLine != missions.end() && mainLine->missionId == last.MissionID && mainLine->state == 0;
    }
    return followed && data->getFunctionEnterID() != 0;
}

// ---------------------------------------------------------------- life cycle

CommodityScene::CommodityScene() {
    // Registered here and not in onNodeLoaded, so answers and item notifications reach the object
    // for its whole life. The destructor must undo both registrations, or they would point at a
    // dead object.
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(CommodityScene::onItemInfo),
                                                           kItemNotification, nullptr);
    // The lattices, the locks and the new marks are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

CommodityScene::~CommodityScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler CommodityScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CommodityScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CommodityScene::pressedIntro);
    return nullptr;
}

bool CommodityScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrContainer", engine::Layer, m_lyrContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnEquip", engine::MenuItem, m_btnEquip);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoin", engine::LabelTTF, m_lblCoin);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGold", engine::LabelTTF, m_lblGold);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPayGold", engine::LabelTTF, m_lblPayGold);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPages", engine::LabelTTF, m_lblPages);
    return false;
}

// The balances and the grid go into nodes that onAssignMember fills, so they are drawn here and
// not in the constructor.
void CommodityScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    updateBalances();
    buildGrid();
    checkDisplayManual(this, kClassName);
}

void CommodityScene::onExit() {
    // The new marks show until the player has left the bag once.
    GlobalData::sharedData()->clearNewItemList();
    LayoutScreen<CommodityScene>::onExit();
}

// Silver comes from the avatar record, the two kinds of gold from the account record. It is called
// again after each item result, whether or not this screen asked for it.
void CommodityScene::updateBalances() {
    GlobalData* data = GlobalData::sharedData();
    const SPlayerAccountInfoToClient account = data->getAccountInfo();
    if (m_lblCoin) m_lblCoin->setString(engine::formatString("%u", data->getAvatarInfo().silver));
    if (m_lblGold) m_lblGold->setString(engine::formatString("%u", account.giftGold));
    if (m_lblPayGold) m_lblPayGold->setString(engine::formatString("%u", account.boughtGold));
}

// ------------------------------------------------------------------ the grid

void CommodityScene::onItemInfo(engine::Ref*) { buildGrid(); }

// Drops the old grid with its buttons and builds a new one from GlobalData. m_itemButtons is
// cleared along with it, because selectItem and applyGuide take its entries for the buttons now on
// screen.
void CommodityScene::buildGrid() {
    if (m_grid) m_grid->removeFromParentAndCleanup(true);
    m_grid = nullptr;
    m_itemButtons.clear();

    GlobalData* data = GlobalData::sharedData();
    const std::vector<SItemInfoToClient> entries = gridItems(data->getItemList());

    // The page count is an integer division, so kLatticeCount has to be a whole multiple of
    // kPerPage; a remainder would get no width.
    auto* container =
        engine::LayerColor::create(engine::Color4B(125, 0, 0, 0), kViewWidth * (kLatticeCount / kPerPage), kViewHeight);
    m_grid = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight), container);
    if (!m_grid) return;
    m_grid->setName("m_grid");
    m_grid->setPosition(kViewX, kViewY);
    m_grid->setContentSize(container->getContentSize());
    // Reopens the page the player was on. Pages count from 1, so page 3 gives an offset of minus
    // two view widths.
    m_grid->setContentOffset(engine::Point(-static_cast<float>(m_currentPage - 1) * kViewWidth, 0), false);

    const int usable = static_cast<int>(data->getBackpackNum());
    for (int l = 0; l < kLatticeCount; ++l) {
        const engine::Point at = latticePosition(l);
        if (engine::Sprite* lattice = engine::Sprite::createWithSpriteFrameName(kLatticeFrame)) {
            lattice->setAnchorPoint(engine::Point(0, 0));
            lattice->setPosition(at);
            m_grid->addChild(lattice);
        }
        // Lattices below the backpack number are open, the rest get a lock on top. With 10 usable,
        // indexes 0 to 9 stay plain and the first lock sits on index 10.
        if (l < usable) continue;
        engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(kLockFrame);
        engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(kLockFrame);
        if (!normal || !selected) continue;
        engine::MenuItemSprite* lock =
            engine::MenuItemSprite::create(normal, selected, this, menu_selector(CommodityScene::selectItem));
        // All locks share one tag: selectItem need not know which was tapped, as the request opens
        // one more lattice and names no position.
        lock->setTag(kLockTag);
        lock->setAnchorPoint(engine::Point(0, 0));
        engine::Menu* menu = engine::Menu::createWithItem(lock);
        menu->setPosition(at);
        m_grid->addTouchableChild(menu, kGridZOrder, kLockTag);
    }

    // One file look-up per picture a rebuild, however many items show it.
    std::map<std::string, engine::Texture2D*> pictures;
    // A failed load is remembered as null too, so a missing picture is not looked up again for the
    // next item.
    auto picture = [&pictures](const std::string& file) {
        auto known = pictures.find(file);
        if (known == pictures.end())
            known = pictures.emplace(file, engine::TextureCache::getInstance()->addImage(file)).first;
        return known->second;
    };
    // This is a copy. Erasing a matched entry shortens the later searches but leaves the list in
    // GlobalData alone, so the marks come back on each rebuild until onExit clears it.
    std::vector<SItemInfoToClient> fresh = data->getNewItemList();
    for (std::size_t j = 0; j < entries.size() && j < static_cast<std::size_t>(kLatticeCount); ++j) {
        const SItemInfoToClient& item = entries[j];
        if (item.itemType == 0) break;
        engine::Texture2D* icon = picture(recordText(data->getItemInfo(item.itemType).Icon_for));
        // The lattice is taken from the index j, so an item without a picture leaves a gap and the
        // ones after it do not move up.
        if (!icon) continue;
        engine::MenuItemSprite* button = engine::MenuItemSprite::create(
            engine::Sprite::createWithTexture(icon), engine::Sprite::createWithTexture(icon),
            engine::Sprite::createWithTexture(icon), this, menu_selector(CommodityScene::selectItem));
        if (!button) continue;
        // The tag is the bag position, not the lattice. The grid is sorted by type, so only the
        // position leads selectItem back to the item.
        button->setTag(item.position);
        button->setAnchorPoint(engine::Point(0, 0));
        const auto mark = std::find_if(fresh.begin(), fresh.end(),
                                       [&item](const SItemInfoToClient& f) { return f.position == item.position; });
        if (mark != fresh.end()) {
            fresh.erase(mark);
            if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(kNewFrame)) {
                sprite->setName("Com_New");
                // The position is relative to the button, since the mark is its child; it moves
                // with the button when applyGuide swaps menus.
                sprite->setPosition(kNewMarkPosition);
                sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::EaseOut::create(engine::MoveBy::create(1.f, engine::Point(0, kBob)), kBobRate),
                    engine::EaseOut::create(engine::MoveBy::create(1.f, engine::Point(0, -kBob)), kBobRate))));
                button->addChild(sprite);
            }
        }
        m_itemButtons.emplace_back(button);
        engine::Menu* menu = engine::Menu::createWithItem(button);
        menu->setPosition(latticePosition(static_cast<int>(j)) + engine::Point(kItemInset, kItemInset));
        m_grid->addTouchableChild(menu, kGridZOrder, static_cast<int>(j));
    }

    m_grid->setDirection(engine::ScrollView::Direction::Horizontal);
    m_grid->setPagingEnabled(true);
    m_grid->setDelegate(this);
    updatePageLabel();
    if (m_lyrContainer) m_lyrContainer->addChild(m_grid);
    // applyGuide needs the finished button list. The touch state follows because the new grid
    // knows nothing of the old one's: a rebuild under an open pop-up must stay untouchable.
    applyGuide();
    setForbidTouch(m_bTouchOn);
}

// While mission kGuideMission, of kind 1, is in state 0, only buttons of the guide's item stay
// enabled. m_guideItem is set even when the bag is empty, and selectItem reads it to disable the
// sale.
void CommodityScene::applyGuide() {
    m_guideItem = 0;
    for (const SMissionInfo& mission : GlobalData::sharedData()->getMissionList())
        if (mission.kind == 1 && mission.state == 0 && mission.missionId == kGuideMission) m_guideItem = kGuideItem;
    if (m_guideItem == 0 || m_itemButtons.empty()) return;
    GlobalData* data = GlobalData::sharedData();
    engine::Node* firstMenu = m_itemButtons.front()->getParent();
    for (const engine::RefPtr<engine::MenuItem>& button : m_itemButtons) {
        // The button's tag is a bag position, so the type has to be looked up again.
        const bool guide =
            data->getItemDetailInfo(static_cast<std::uint32_t>(button->getTag())).itemTypeId == m_guideItem;
        button->setEnabled(guide);
        if (!guide || !firstMenu) continue;
        // The guide's item takes lattice 0.
        engine::Node* menu = button->getParent();
        // Swaps the places of the two menus. With the first menu on lattice 0 and the guide's item
        // on 3, the item goes to 0 and the first menu to 3; a second match on 5 would then trade
        // with it and land on 3. If the first menu is itself the match, nothing moves.
        const engine::Point first = firstMenu->getPosition();
        firstMenu->setPosition(menu->getPosition());
        menu->setPosition(first);
    }
}

void CommodityScene::updatePageLabel() {
    if (m_lblPages && m_grid)
        m_lblPages->setString(engine::formatString("%u / %u", m_currentPage, m_grid->getPageCount()));
}

void CommodityScene::scrollViewTouchEnded(engine::ScrollView* view) {
    if (view != m_grid) return;
    // Kept for buildGrid, which scrolls a rebuilt grid back to this page.
    m_currentPage = static_cast<std::uint16_t>(view->getCurrentPage());
    updatePageLabel();
}

// True allows touch and false blocks it, in spite of the name. The value is stored because the
// grid may be replaced before the next call.
void CommodityScene::setForbidTouch(bool enable) {
    m_bTouchOn = enable;
    if (m_grid) m_grid->setTouchEnabled(enable);
    if (m_menu) m_menu->setTouchEnabled(enable);
}

// ------------------------------------------------------------------- buttons

void CommodityScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial step moves on before the button acts, since both actions below may leave this
    // scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnEquip)) {
        SceneManager::sharedManager()->replaceScene(pettabs::kEquipScene, false, nullptr);
    }
}

void CommodityScene::keyBackClicked() {
    if (backGoesToAreaHub()) {
        goBackToAreaHub();
    } else {
        goBackToTown();
    }
}

// Serves the locks and the items alike and tells them apart by tag. For an item it stores the
// position, picks the pop-up by subtype, fills it and blocks the bag beneath.
void CommodityScene::selectItem(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    if (tag == kLockTag) return buyLattice();
    const auto button = std::find_if(m_itemButtons.begin(), m_itemButtons.end(),
                                     [tag](const engine::RefPtr<engine::MenuItem>& b) { return b->getTag() == tag; });
    // The tag must belong to a button of the current grid; others are ignored.
    if (button == m_itemButtons.end()) return;
    const GLOBAL_ITEM_DETAIL_INFO detail = GlobalData::sharedData()->getItemDetailInfo(static_cast<std::uint32_t>(tag));
    if (detail.itemTypeId == 0) return;
    // Set before the pop-up opens, because saleItem and useItem get no argument and read the
    // position from here.
    m_selectedPos = tag;

    engine::Scene* holder = nullptr;
    switch (itemframe::bagPopUpOf(detail.Subtype)) {
        case itemframe::PopUp::Equip: {
            holder = EquipInfoScene::scene();
            // The pop-up comes wrapped in a scene whose first child should be the layer itself;
            // the cast gives null if it is another type, and then no details are set.
            auto* popUp =
                holder && holder->getChildrenCount() ? dynamic_cast<EquipInfoScene*>(holder->getChildAt(0)) : nullptr;
            if (popUp) popUp->setEquipInfo(detail);
            break;
        }
        case itemframe::PopUp::Commodity: {
            const std::uint32_t step = ManualManager::sharedManager()->getCurStepManualID();
            // Tapping a pet card during one of the listed tutorial steps counts as that step's
            // action, whichever card it is.
            if (detail.Subtype == itemframe::kPetCard &&
                std::find(std::begin(kPetCardSteps), std::end(kPetCardSteps), step) != std::end(kPetCardSteps)) {
                nextManualStep(kClassName, kAnyButton);
                checkDisplayManual(this, kClassName);
            }
            holder = CommodityInfoScene::scene();
            auto* popUp = holder && holder->getChildrenCount()
                              ? dynamic_cast<CommodityInfoScene*>(holder->getChildAt(0))
                              : nullptr;
            if (popUp) {
                popUp->setItemInfo(detail);
                // While the guide runs, its item must not be sold, or the step could not be
                // finished with it.
                if (m_guideItem != 0) popUp->setSaleEnable(false);
            }
            break;
        }
        case itemframe::PopUp::None:
            // Leaves before touch is blocked, since no pop-up would be there to give it back.
            return;
    }
    if (!holder) return;
    // The grid and the menu stay blocked until the pop-up calls setForbidTouch(true) on its host.
    setForbidTouch(false);
    addChild(holder);
}

// ------------------------------------------------------------ bag lattices

void CommodityScene::buyLattice() {
    const int price = GlobalData::sharedData()->getOpenBackpackCost();
    // A negative price means that no further lattice can be opened at the present main city level.
    if (price < 0) return (void)CFDialog::showAlert(this, kLimitText);
    const SpendQuestion question{kLatticeDialogTag, engine::formatString("是否消耗%d个仙石开启一个背包格子？", price),
                                 "否", "是"};
    // Sending is handed over as a callback. The question carries kLatticeDialogTag, by which
    // dialogClickedButtonAtIndex recognises its answer and reaches the same openLattice.
    gateGoldSpend(this, this, static_cast<std::uint64_t>(price), rechargetag::kCommodityScene, question,
                  [this] { openLattice(); });
}

void CommodityScene::openLattice() {
    m_request.send(this, bagmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_ITEM_BAG{}, ITEM_HANDLE_OPEN_BAG);
}

void CommodityScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The spend question is tried first; only a dialog it does not claim goes on to the recharge
    // prompt.
    if (answerSpendConfirmation(dialog, index, kLatticeDialogTag, [this] { openLattice(); })) return;
    answerRechargePrompt(dialog, index, rechargetag::kCommodityScene);
}

// ------------------------------------------------------------ sale and use

void CommodityScene::saleItem() {
    // A copy of the record is taken now, because the answer is reported from it and by then the
    // position may be empty or hold something else.
    m_itemInHand = GlobalData::sharedData()->getItemDetailInfo(static_cast<std::uint32_t>(m_selectedPos));
    // A return of 0 marks an item that cannot be sold, so no request goes out.
    if (m_itemInHand.Coin_return == 0) return (void)CFDialog::showAlert(this, "此物品不可卖出!");
    bagmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SELL_ITEM request;
    request.position = static_cast<std::uint16_t>(m_selectedPos);
    m_request.send(this, request, ITEM_HANDLE_SELL);
}

void CommodityScene::useItem() {
    GlobalData* data = GlobalData::sharedData();
    m_itemInHand = data->getItemDetailInfo(static_cast<std::uint32_t>(m_selectedPos));
    const GLOBAL_ITEM_DETAIL_INFO& item = m_itemInHand;
    // The checks run in order and the first that fails shows its alert and ends the call without a
    // request. A pet card needs a free NPC place, a box at least one free lattice, and any item
    // the required main city level.
    if (item.Subtype == itemframe::kPetCard && data->isNPCFull()) return (void)CFDialog::showAlert(this, "NPC位置已满");
    if (item.Subtype == itemframe::kBox && data->checkBackPackFull(1))
        return (void)CFDialog::showAlert(this, "背包已满");
    if (data->getMainCityLevel() < item.Req_lv) return (void)CFDialog::showAlert(this, "主城等级不够");
    // Boxes in the special id ranges are checked a second time, against the room their own box
    // record demands. D_value is the key of that record.
    if (asksRoomOfItsOwn(item.itemTypeId) &&
        data->checkBackPackFull(static_cast<int>(data->getBoxInfo(item.D_value).BagroomReq)))
        return (void)CFDialog::showAlert(this, "背包已满");
    bagmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_USE_ITEM request;
    request.position = static_cast<std::uint16_t>(m_selectedPos);
    m_request.send(this, request, ITEM_HANDLE_USE);
}

// ------------------------------------------------------------------- answers

void CommodityScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void CommodityScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT answer;
    // Messages that are not an item result for this screen end here and leave the loading dialog
    // up.
    if (!readItemResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Only the operation this screen is waiting for is reported. Other item results just dismiss
    // the loading dialog and refresh the balances below.
    if (m_request.take(answer.operation)) {
        const bool done = answer.result == ITEM_HANDLE_SUCCESS;
        switch (answer.operation) {
            case ITEM_HANDLE_SELL:
                if (!done) {
                    CFDialog::showAlert(this, "卖出失败，系统错误！");
                    break;
                }
                // The silver shown comes from the copy made in saleItem, which is why it is
                // cleared only afterwards.
                RewardItemTips::create()->show(this, itemframe::kSilverId, m_itemInHand.Coin_return, 0);
                m_itemInHand = GLOBAL_ITEM_DETAIL_INFO();
                break;
            case ITEM_HANDLE_USE:
                if (!done) {
                    CFDialog::showAlert(this, "使用物品错误");
                } else if (m_itemInHand.Subtype == itemframe::kBox) {
                    // A used box is announced by its contents instead of the plain success tip.
                    showBoxRewards(m_itemInHand);
                } else {
                    TipsDialog::sharedTipsDialog("使用物品成功!")->show(this);
                }
                break;
            case ITEM_HANDLE_OPEN_BAG:
                // The balances and the locks are redrawn after a refusal as well. The sale and use
                // cases leave the grid to onItemInfo.
                updateBalances();
                buildGrid();
                TipsDialog::sharedTipsDialog(done ? "开启背包格子成功!" : "开启背包格子失败!")->show(this);
                break;
            default:
                break;
        }
    }
    updateBalances();
}

void CommodityScene::showBoxRewards(const GLOBAL_ITEM_DETAIL_INFO& box) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_BOX_INFO rewards = data->getBoxInfo(box.D_value);
    // Only boxes whose AllorOne is 2 have their whole list announced; for others nothing is shown.
    if (rewards.AllorOne != 2) return;
    for (std::size_t i = 0; i < rewards.Items.size(); ++i) {
        const GLOBAL_ITEM_REWARD& reward = rewards.Items[i];
        // The index counts both kinds of announcement, so tips and floating texts of one box share
        // a single sequence of waits.
        const int index = static_cast<int>(i);
        if (GlobalData::isRewardItem(reward.ItemID)) {
            RewardItemTips::create()->show(this, reward.ItemID, reward.Count, index);
        } else {
            const GLOBAL_ITEM_INFO item = data->getItemInfo(reward.ItemID);
            floatRewardText(
                engine::formatString("获得%d个%s", static_cast<int>(reward.Count), recordText(item.Name).c_str()),
                index);
        }
    }
}

void CommodityScene::floatRewardText(const std::string& text, int index) {
    engine::Sprite* background = engine::Sprite::create(kFloatBackground);
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, kFloatFontSize);
    // Background and text appear together or not at all.
    if (!background || !label) return;
    background->setScale(kFloatScale);
    background->setPosition(kFloatPosition);
    label->setColor(engine::Color3B(255, 255, 0));
    label->setPosition(kFloatPosition);
    // Index 2 waits 3 s, is faded in at 3.5, starts to rise at 4.4 and is gone at 5.15. Index 3
    // begins at 4.5, when the earlier text is already on its way up.
    const float wait = kFloatStagger * static_cast<float>(index);
    for (engine::Node* node : {static_cast<engine::Node*>(background), static_cast<engine::Node*>(label)}) {
        // Hidden from the start, or the node would show during its wait.
        node->setOpacity(0);
        // Background and label each run a sequence of their own with equal times, so they move as
        // one, and each is removed by its own callback at the end.
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(wait), engine::FadeIn::create(kFloatFadeIn),
            engine::DelayTime::create(kFloatHold),
            engine::Spawn::create(engine::MoveBy::create(kFloatRise, engine::Point(0, kFloatRiseBy)),
                                  engine::FadeOut::create(kFloatRise)),
            engine::CallFuncN::create(this, callfuncN_selector(CommodityScene::labelRemoveCallback))));
        // The background is first in the list, so the label is added after it and drawn on top.
        addChild(node);
    }
}

void CommodityScene::labelRemoveCallback(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
