/*
 * Shows pets on offer and lets one be selected, in two steps. A tap stores the goods id, asks the
 * server for the whole record and opens the selection layer; the reply, matched against that id,
 * fills the layer and sets the price. m_bLookOutstanding guards the wait for the reply, and
 * m_bRecordIn holds back the purchase until the record is in. Paging, buying and pick-up belong to
 * the base class.
 */
#include "Scenes/Shops/TradePetScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/TradeLabels.h"
#include "Shell/LoadingDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using namespace tradelabels;

namespace {

// "Pet" is put into the shared member names, giving m_menuPet or m_btnPetList[0]. The request and
// reply ids must stay a pair: here 0 is answered by 14.
const TradeGoodsPageLayer::Traits kTraits = {"Pet", "m_btnEgg", "TradeEggScene", trademsg::TRADE_REQUEST_LOOK_PET_LIST,
                                             trademsg::kLookPetListAck};

}  // namespace

TradePetScene::TradePetScene() : LayoutScreen(kTraits) {}

bool TradePetScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblHPEx", engine::LabelTTF, m_lblHPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSPEx", engine::LabelTTF, m_lblSPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAtkEx", engine::LabelTTF, m_lblAtkEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDefEx", engine::LabelTTF, m_lblDefEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSpdEx", engine::LabelTTF, m_lblSpdEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPcpEx", engine::LabelTTF, m_lblPcpEx);
    return TradeGoodsPageLayer::onAssignMember(target, name, node);
}

void TradePetScene::showCell(int cell, const trademsg::TradeGoodToClient& record) {
    const auto at = static_cast<std::size_t>(cell);
    const GLOBAL_NPC_INFO pet = GlobalData::sharedData()->getNPCInfo(trademsg::typeOf(record.good));
    if (NPCIcon* icon = NPCIcon::create(recordText(pet.Icon_for), pet.npctype, NPCIcon::kNotOwned)) {
        // The icon gives up its touches because the cell's menu item handles the tap.
        icon->setTouchEnabled(false);
        placeInHolder(m_ndGoodsIcon[at].get(), icon);
    }
    setColouredText(m_lblGoodsName[at].get(), recordText(pet.name), qualityColor(pet.Qual));
    setText(m_lblGoodsPrice[at].get(), engine::formatString("%u仙石", record.price));
}

void TradePetScene::onCellTapped(const trademsg::TradeGoodToClient& record) {
    m_nSelectedGoodsId = record.goodsId;
    // The price comes with the record; until then nothing can be bought.
    m_nSelectedPrice = kNoPrice;
    // Makes isSelectionComplete() false again, so a record that came for an earlier pet cannot
    // vouch for this one.
    m_bRecordIn = false;
    trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_GOOD_DETAIL request;
    request.goodsId = record.goodsId;
    trademsg::send(request);
    m_bLookOutstanding = true;
    showLoading();
    setForbidTouch(true);
}

void TradePetScene::updateSelectPet(TradeGoodInfo good) {
    clearHolder(m_ndIcon.get());
    for (engine::LabelTTF* label :
         {m_lblName.get(), m_lblSeries.get(), m_lblPrice.get(), m_lblHPEx.get(), m_lblSPEx.get(), m_lblAtkEx.get(),
          m_lblDefEx.get(), m_lblSpdEx.get(), m_lblPcpEx.get()})
        setText(label, "");
    // Everything was blanked above, so goods id 0 leaves an empty layer and the selected price
    // untouched, which after a tap is still kNoPrice.
    if (good.goodsId == 0) return;
    m_nSelectedPrice = good.price;
    const GLOBAL_NPC_INFO pet = GlobalData::sharedData()->getNPCInfo(trademsg::typeOf(good.good));
    if (NPCIcon* icon = NPCIcon::create(recordText(pet.Icon_for), pet.npctype, NPCIcon::kNotOwned)) {
        icon->setTouchEnabled(false);
        placeInHolder(m_ndIcon.get(), icon);
    }
    setColouredText(m_lblName.get(), recordText(pet.name), qualityColor(pet.Qual));
    setText(m_lblSeries.get(), seriesLine(pet.Series));
    setText(m_lblPrice.get(), priceLine(good.price));
    engine::LabelTTF* const labels[] = {m_lblHPEx.get(), m_lblSPEx.get(), m_lblAtkEx.get(), m_lblDefEx.get(),
                                        m_lblSpdEx.get()};
    // One index serves labels and both record arrays, so the labels must keep the order of the
    // APTITUDE constants, from APTITUDE_HP at 0 to APTITUDE_SPEED at 4. A value of 80 with a limit
    // of 100 ends in "(80/100)".
    for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i)
        setAbilityExLabel(labels[i], good.aptitude[i], good.aptitudeLimit[i]);
    // The record carries no perception maximum: the pet's table row does.
    setAbilityExLabel(m_lblPcpEx.get(), good.aptitude[APTITUDE_PERCEPTION], pet.Perc_Qual_Max);
}

void TradePetScene::onPageMessage(const coreframework::CFMessageReader& in) {
    if (in.id() != trademsg::kLookGoodDetailAck || !m_bLookOutstanding) return;
    if (!in.has(trademsg::kDetailAckSize)) {
        engine::log("TradePetScene: good detail of %zu bytes dropped", in.length());
        return;
    }
    TradeGoodInfo good{};
    in.record(trademsg::kDetailAt, good);
    // 0: the server knows no such good. Any other id is another good's late record.
    if (good.goodsId != 0 && good.goodsId != m_nSelectedGoodsId) {
        // The look stays outstanding here: if good 9 is selected and the record of good 7 arrives,
        // 7 is dropped and the record of 9 is still accepted later.
        engine::log("TradePetScene: detail of good %llu dropped, %llu is selected",
                    static_cast<unsigned long long>(good.goodsId), static_cast<unsigned long long>(m_nSelectedGoodsId));
        return;
    }
    m_bLookOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    updateSelectPet(good);
    // An answer with goods id 0 also ends the wait, but leaves the pet not buyable.
    m_bRecordIn = good.goodsId != 0;
}

void TradePetScene::clearSelection() {
    TradeGoodsPageLayer::clearSelection();
    m_bRecordIn = false;
}

void TradePetScene::onSocketWillDisconnectWithError(coreframework::NetSocketError error) {
    TradeGoodsPageLayer::onSocketWillDisconnectWithError(error);
    // No answer can follow on the lost connection, so a detail record arriving later without a new
    // tap is ignored.
    m_bLookOutstanding = false;
}
