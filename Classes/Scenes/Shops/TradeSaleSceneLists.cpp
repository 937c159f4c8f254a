// The sale page's two lists: the four sale cells and the chooser of what to sell.
#include <algorithm>

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Shops/TradeMessages.h"
#include "Scenes/Shops/TradeSaleScene.h"
#include "Widgets/IconBase.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Texture.h"

using namespace engine;

namespace {

constexpr const char* kEmptyCell = "点击选择寄卖物品";
constexpr float kFontSize = 16.f;
const Size kTextBox(120, 20);
const Size kEmptyTextBox(180, 20);
const Color3B kPriceColour(221, 214, 37);
// Series of the main character, used to keep it out of the chooser.
constexpr std::uint32_t kHeroSeries = NPC_SERIES_HERO;
constexpr std::uint32_t kEggSubtype = 101;
// Ids below this are pets' keys, the others bag positions.
constexpr std::uint32_t kFirstPosition = 100;
// Enters both the content height and the row positions in updatePetList, so the two stay in step.
constexpr float kRowGap = 4.f;

// The trade list without its first record of slot 0, the bought good.
std::vector<TradeGoodInfo> saleRecords() {
    // Works on its own copy, so the erase leaves the list in GlobalData alone. The records keep
    // their list order, which need not be the order of their slots.
    std::vector<TradeGoodInfo> records = GlobalData::sharedData()->getTradeList();
    const auto bought = std::find_if(records.begin(), records.end(),
                                     [](const TradeGoodInfo& r) { return r.slot == trademsg::kBoughtSlot; });
    if (bought != records.end()) records.erase(bought);
    return records;
}

// A label of the page's own: the UI font at 16 with a black outline of 1.
coreframework::CFLabelStroke* pageLabel(const std::string& text, const Size& box, TextAlignment alignment,
                                        const Color3B& colour, const Point& anchor) {
    coreframework::CFLabelStroke* label =
        svscroll::createLabel(text, box, alignment, VerticalTextAlignment::Center, kFontSize, colour);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

}  // namespace

// Throws the old view away and builds four cells anew from the trade list. The selection, choice
// and buttons are reset too, since the slots they refer to may have changed.
void TradeSaleScene::updateSaleList() {
    if (m_svSaleList) m_svSaleList->removeFromParentAndCleanup(true);
    m_svSaleList = nullptr;
    resetSaleCellInfo();
    resetButtons();
    // getSaleCellTag takes numbers out of this list, so it has to be filled again before each
    // build.
    m_freeSlots = {1, 2, 3, 4};

    ScrollView* view = ScrollView::create(Size(kListWidth, kListHeight));
    if (!view) return;
    view->setPosition(Point(kListX, kListY));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentSize(Size(kListWidth, kListHeight));
    view->setContentOffset(Point(0, 0));

    GlobalData* data = GlobalData::sharedData();
    const std::vector<TradeGoodInfo> records = saleRecords();
    m_arrSaleCells->removeAllObjects();
    // i is a row and a position in the records, not a slot number. Filled cells take the upper
    // rows and empty ones the rows below, built from the bottom up.
    for (int i = kSlots - 1; i >= 0; --i) {
        MenuItemSprite* cell = nullptr;
        if (static_cast<std::size_t>(i) < records.size()) {
            const TradeGoodInfo& record = records[static_cast<std::size_t>(i)];
            const std::uint32_t type = trademsg::typeOf(record.good);
            if (trademsg::isPet(record.good)) {
                const GLOBAL_NPC_INFO pet = data->getNPCInfo(type);
                cell = createSaleCell(true, recordText(pet.Icon_for), recordText(pet.name), record.price, pet.Qual);
            } else {
                const GLOBAL_ITEM_INFO item = data->getItemInfo(type);
                cell = createSaleCell(true, recordText(item.Icon_for), recordText(item.Name), record.price, item.Qual);
            }
            // The tag carries the slot, which selectSaleCell uses to find the record again.
            if (cell) cell->setTag(record.slot);
        } else {
            cell = createSaleCell(false, std::string(), std::string(), 0, 0);
            if (cell) cell->setTag(getSaleCellTag());
        }
        // A cell that could not be made leaves its row blank; the other rows keep their places.
        if (!cell) continue;
        const float height = cell->getContentSize().height;
        Menu* menu = Menu::createWithItem(cell);
        // Row 0 at the top, 2 points closer to the next row below each.
        menu->setPosition(
            Point(kCellX, kListHeight - height * (static_cast<float>(i) + 0.5f) - static_cast<float>(2 - i)));
        view->addTouchableChild(menu, 0, -1);
        // Kept beside the view so that setUIState can release the cells and selectSaleCell can
        // mark one among them.
        m_arrSaleCells->addObject(cell);
    }
    // A trade result can rebuild the list while a panel is open. The new view then has to stay
    // untouchable until setUIState returns to the list.
    view->setTouchEnabled(m_eState == TRADESALESCENE_UI_STATE_LIST);
    addChild(view);
    m_svSaleList = view;
}

// Strikes the occupied slots from m_freeSlots, then hands out the last one left. With sales in
// slots 1 and 3, the first call leaves 2 and 4 and returns 4 for the bottom row, and the second
// returns 2 for the row above. Each number is handed out once per build.
int TradeSaleScene::getSaleCellTag() {
    for (const TradeGoodInfo& record : saleRecords())
        m_freeSlots.erase(std::remove(m_freeSlots.begin(), m_freeSlots.end(), static_cast<int>(record.slot)),
                          m_freeSlots.end());
    if (m_freeSlots.empty()) return -1;
    const int slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    return slot;
}

// An empty cell gets only the hint text, and the other arguments are ignored. A filled one gets
// picture, name and price.
MenuItemSprite* TradeSaleScene::createSaleCell(bool filled, const std::string& icon, const std::string& name,
                                               std::uint32_t price, std::uint32_t quality) {
    Sprite* normal = svscroll::frameSprite(kCellNormalFrame);
    if (!normal) return nullptr;
    // The selected cell is disabled: it shows the pressed image.
    MenuItemSprite* cell =
        MenuItemSprite::create(normal, svscroll::frameSprite(kCellNormalFrame), svscroll::frameSprite(kCellPressFrame),
                               this, menu_selector(TradeSaleScene::selectSaleCell));
    if (!cell) return nullptr;
    const Size size = cell->getContentSize();
    if (!filled) {
        if (coreframework::CFLabelStroke* label =
                pageLabel(kEmptyCell, kEmptyTextBox, TextAlignment::Center, colors::white, Point(0.5f, 0.5f))) {
            label->setPosition(Point(size.width / 2, size.height / 2));
            cell->addChild(label);
        }
        return cell;
    }
    // The texture is loaded before the icon is made, both to find out whether the picture exists
    // and to get its size for placing it. An empty path is not tried at all.
    Texture2D* texture = icon.empty() ? nullptr : TextureCache::getInstance()->addImage(icon);
    if (!texture) {
        engine::log("TradeSaleScene: no sale cell for the picture \"%s\"", icon.c_str());
        return nullptr;
    }
    const Size picture = texture->getContentSize();
    if (NPCIcon* image = NPCIcon::create(icon, 0, NPCIcon::kNotOwned)) {
        // The cell takes the tap.
        image->setTouchEnabled(false);
        image->setPosition(Point(picture.width / 2 + 6, picture.height / 2 + 6));
        cell->addChild(image);
    }
    if (coreframework::CFLabelStroke* label =
            pageLabel(name, kTextBox, TextAlignment::Left,
                      GlobalData::getQualityColor(static_cast<std::uint16_t>(quality)), Point(0, 0.5f))) {
        // Name and price share a left edge 25 points left of the centre, 10 above and 10 below the
        // middle. In a cell of 140 x 56 they start at (45, 38) and (45, 18).
        label->setPosition(Point(size.width / 2 - 25, size.height / 2 + 10));
        cell->addChild(label);
    }
    if (coreframework::CFLabelStroke* label = pageLabel(engine::formatString("%d仙石", static_cast<int>(price)),
                                                        kTextBox, TextAlignment::Left, kPriceColour, Point(0, 0.5f))) {
        label->setPosition(Point(size.width / 2 - 25, size.height / 2 - 10));
        cell->addChild(label);
    }
    return cell;
}

// Handles a tap on a sale cell. A slot with a record shows its details; one without a record
// counts as free and opens the chooser.
void TradeSaleScene::selectSaleCell(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    // Has to precede updateSaleCellInfo, which for a running sale only enables cancel and would
    // leave get-back showing from an earlier selection.
    resetButtons();
    svscroll::selectAmong(m_arrSaleCells.get(), tag, nullptr);
    bool found = false;
    for (const TradeGoodInfo& record : GlobalData::sharedData()->getTradeList()) {
        if (static_cast<int>(record.slot) != tag) continue;
        updateSaleCellInfo(record);
        found = true;
        break;
    }
    if (!found) {
        // Drops a pet or egg picked on an earlier visit, so the choice about to be made is the
        // only one set.
        resetSaleCellInfo();
        setUIState(TRADESALESCENE_UI_STATE_SELECT);
    }
    // Stored last because resetSaleCellInfo, reached on the way here, sets the slot to -1.
    m_nSelectedSlot = static_cast<std::int16_t>(tag);
}

// Collects what can be sold, pets first and then eggs, and builds one row for each. The entries
// are gathered before any row is made because the content height depends on their number.
void TradeSaleScene::updatePetList() {
    if (m_svPetList) m_svPetList->removeFromParentAndCleanup(true);
    m_svPetList = nullptr;
    m_vecPetAndEgg.clear();

    GlobalData* data = GlobalData::sharedData();
    for (const SNPCStateInfoToClient& owned : data->getNPCList()) {
        const GLOBAL_NPC_DETAIL_INFO pet = data->getNPCDetailInfo(owned.key);
        // The main character is in the same list as the pets and must not be offered for sale.
        if (pet.Series == kHeroSeries) continue;
        PETANDEGG_INFO entry;
        setRecordText(entry.icon, recordText(pet.Icon_for));
        setRecordText(entry.name, recordText(pet.name));
        entry.typeId = pet.npctype;
        entry.id = owned.key;
        entry.level = pet.level;
        entry.quality = pet.Qual;
        m_vecPetAndEgg.push_back(entry);
    }
    for (const SItemInfoToClient& owned : data->getItemList()) {
        const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(owned.position);
        // The item list holds other goods as well; only this subtype goes into the chooser.
        if (item.Subtype != kEggSubtype) continue;
        PETANDEGG_INFO entry;
        setRecordText(entry.icon, recordText(item.Icon_for));
        setRecordText(entry.name, recordText(item.Name));
        entry.typeId = item.itemTypeId;
        entry.id = owned.position;
        entry.level = item.strengthenLevel;
        entry.quality = item.Qual;
        m_vecPetAndEgg.push_back(entry);
    }

    const std::size_t n = m_vecPetAndEgg.size();
    // The last row needs no gap below it: 3 entries give 180 - 4 = 176, exactly the height of the
    // view, and 4 give 236. With no entries the result would be -4, so it is held at 0.
    const float height = std::max(0.f, kRowStep * static_cast<float>(n) - kRowGap);
    ScrollView* view = svscroll::createListView(Size(kChooserWidth, kChooserHeight), Size(kChooserWidth, height));
    if (!view) return;
    view->setPosition(Point(kChooserX, kChooserY));
    view->setDirection(ScrollView::Direction::Vertical);
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping, and
    // an empty list runs no pass.
    for (std::size_t i = n; i-- > 0;) {
        const PETANDEGG_INFO& entry = m_vecPetAndEgg[i];
        MenuItemSprite* row = createPetCell(entry.typeId, entry.id, entry.icon, entry.name, entry.level, entry.quality);
        if (!row) continue;
        // The id is all selectPetCell gets to see, so its range has to tell a pet from an egg.
        row->setTag(static_cast<int>(entry.id));
        const float rowHeight = row->getContentSize().height;
        const auto index = static_cast<float>(i);
        // With 3 entries and rows 56 high, the centres lie at 176 - 28 = 148, then 88, then 28.
        // That is the 60-point step behind the content height, so the row picture has to be 56
        // high for the two to agree.
        svscroll::addCellMenu(view, row, Point(kRowX, height - rowHeight * (index + 0.5f) - kRowGap * index), -1);
    }
    if (m_lyrSelectPet) {
        m_lyrSelectPet->addChild(view);
        m_lyrSelectPet->setVisible(true);
    }
    // Kept so that the next call can take this view off the panel before adding another.
    m_svPetList = view;
}

// Builds one chooser row with icon, name and level. All three states use the same frame, so a
// pressed row looks no different. A picture that cannot be loaded is logged and gives no row.
MenuItemSprite* TradeSaleScene::createPetCell(std::uint32_t typeId, std::uint32_t id, const std::string& icon,
                                              const std::string& name, std::uint32_t level, std::uint32_t quality) {
    Sprite* normal = svscroll::frameSprite(kRowFrame);
    if (!normal) return nullptr;
    MenuItemSprite* row =
        MenuItemSprite::create(normal, svscroll::frameSprite(kRowFrame), svscroll::frameSprite(kRowFrame), this,
                               menu_selector(TradeSaleScene::selectPetCell));
    if (!row) return nullptr;
    Texture2D* texture = icon.empty() ? nullptr : TextureCache::getInstance()->addImage(icon);
    if (!texture) {
        engine::log("TradeSaleScene: no chooser row for the picture \"%s\"", icon.c_str());
        return nullptr;
    }
    const Size size = row->getContentSize();
    const float width = texture->getContentSize().width;
    if (Sprite* frame = svscroll::frameSprite(kRowIconFrame)) {
        frame->setPosition(Point(frame->getContentSize().width / 2 + 6, size.height / 2));
        row->addChild(frame);
        // The id range picks the icon class: 7 gives a pet's icon, 103 an item's. typeId is needed
        // only for the latter.
        IconBase* image = id < kFirstPosition ? static_cast<IconBase*>(NPCIcon::create(icon, 0, NPCIcon::kNotOwned))
                                              : static_cast<IconBase*>(ItemIcon::create(icon, typeId, id));
        if (image) {
            // The row takes the tap.
            image->setTouchEnabled(false);
            image->setPosition(Point(width / 2 + 3, size.height / 2 - 3));
            frame->addChild(image);
        }
    }
    if (coreframework::CFLabelStroke* label =
            pageLabel(name, kTextBox, TextAlignment::Left,
                      GlobalData::getQualityColor(static_cast<std::uint16_t>(quality)), Point(0, 0.5f))) {
        label->setPosition(Point(width + 15, size.height / 2));
        row->addChild(label);
    }
    if (coreframework::CFLabelStroke* label = pageLabel(engine::formatString("LV: %d", static_cast<int>(level)),
                                                        kTextBox, TextAlignment::Left, kPriceColour, Point(0, 0.5f))) {
        label->setPosition(Point(size.width - 60, size.height / 2));
        row->addChild(label);
    }
    return row;
}

// Records the pick and moves on to the price panel. The slot chosen earlier is kept, because
// entering the price state resets nothing.
void TradeSaleScene::selectPetCell(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    setUIState(TRADESALESCENE_UI_STATE_INPUT);
    // Tag 7 is stored as a pet's key, tag 103 as an egg's bag position. Just one of the two
    // members is set, since the other was cleared when the free slot was tapped; sellChosen looks
    // at the pet first.
    if (tag >= 0 && static_cast<std::uint32_t>(tag) < kFirstPosition) {
        m_nChosenPet = static_cast<std::int16_t>(tag);
    } else {
        m_nChosenEgg = static_cast<std::int16_t>(tag);
    }
}
