/*
 * Fills in what the shared trade page leaves open for eggs and items: the traits that name its
 * layout members and requests, the drawing of a cell, and the reaction to a tap. A tapped record
 * already holds the good and its price, so the selection layer is filled at once, without asking
 * the server again.
 */
#include "Scenes/Shops/TradeEggScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Shops/TradeLabels.h"
#include "engine/base/String.h"

using namespace tradelabels;

namespace {

// The first entry is the kind that the base class builds member names from, and the last two must
// stay a pair: the list request and the id its reply carries.
const TradeGoodsPageLayer::Traits kTraits = {"Egg", "m_btnPet", "TradePetScene", trademsg::TRADE_REQUEST_LOOK_EGG_LIST,
                                             trademsg::kLookEggListAck};

}  // namespace

TradeEggScene::TradeEggScene() : LayoutScreen(kTraits) {}

bool TradeEggScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDesc", engine::LabelTTF, m_lblDesc);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSaleEgg", engine::Layer, m_lyrSaleEgg);
    return TradeGoodsPageLayer::onAssignMember(target, name, node);
}

void TradeEggScene::showCell(int cell, const trademsg::TradeGoodToClient& record) {
    const auto at = static_cast<std::size_t>(cell);
    const std::uint32_t type = trademsg::typeOf(record.good);
    const GLOBAL_ITEM_INFO item = GlobalData::sharedData()->getItemInfo(type);
    if (ItemIcon* icon = ItemIcon::create(recordText(item.Icon_for), type, ItemIcon::kNotOwned)) {
        // Keeps the icon from handling touches itself, as the cell's button does the selecting.
        icon->setTouchEnabled(false);
        placeInHolder(m_ndGoodsIcon[at].get(), icon);
    }
    setColouredText(m_lblGoodsName[at].get(), recordText(item.Name), qualityColor(item.Qual));
    setText(m_lblGoodsPrice[at].get(), engine::formatString("%u仙石", record.price));
}

// The id and price stored here are what buy() later uses. The layer is filled before
// setForbidTouch shows it and blocks the list behind.
void TradeEggScene::onCellTapped(const trademsg::TradeGoodToClient& record) {
    m_nSelectedGoodsId = record.goodsId;
    updateSelectEgg(record.good, record.price);
    setForbidTouch(true);
}

void TradeEggScene::updateSelectEgg(std::uint32_t type, std::uint32_t price) {
    clearHolder(m_ndIcon.get());
    for (engine::LabelTTF* label : {m_lblName.get(), m_lblPrice.get(), m_lblSeries.get(), m_lblDesc.get()})
        setText(label, "");
    m_nSelectedPrice = price;
    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t itemType = trademsg::typeOf(type);
    const GLOBAL_ITEM_INFO item = data->getItemInfo(itemType);
    // An item's D_value is looked up as the number of the pet it hatches into, which gives the
    // series line.
    const GLOBAL_NPC_INFO hatches = data->getNPCInfo(item.D_value);
    if (ItemIcon* icon = ItemIcon::create(recordText(item.Icon_for), itemType, ItemIcon::kNotOwned)) {
        icon->setTouchEnabled(false);
        placeInHolder(m_ndIcon.get(), icon);
    }
    setColouredText(m_lblName.get(), recordText(item.Name), qualityColor(item.Qual));
    setText(m_lblPrice.get(), priceLine(price));
    setText(m_lblSeries.get(), seriesLine(hatches.Series));
    setText(m_lblDesc.get(), recordText(item.Overview));
}
