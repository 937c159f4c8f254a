/*
 * Builds the pet list through svscroll::buildCellList, looking up each record's detail row for the
 * icon, name, level and quality colour. The pet id is the cell's tag, and a tap or
 * selectPetListItem brings it back through the responder to selectPetList. That method asks the
 * veto hook, updates the looks and the stored id, and calls the selection hook last.
 */
#include "Lists/SVPetScrollBase.h"

#include <algorithm>
#include <string>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// Cells overlap by 4 points.
const svscroll::CellLayout kLayout{75, 4};

}  // namespace

void SVPetScrollBaseRespoder::selectPetList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectPetList(sender);
}

SVPetScrollBase::SVPetScrollBase() : m_pPetResponder(new SVPetScrollBaseRespoder(this)) {
    // The responder's first reference is the one we hold.
    m_pPetResponder->release();
}

SVPetScrollBase::~SVPetScrollBase() {
    // Cells kept alive elsewhere may still hold the responder as target; without an owner it drops
    // their taps.
    m_pPetResponder->setOwner(nullptr);
    m_listPet.detachCells();
}

ScrollView* SVPetScrollBase::createPetScrollView(std::vector<SNPCStateInfoToClient> records, const Size& viewSize,
                                                 const Size& containerSize, unsigned int count, bool animate) {
    // Limits the count to the records at hand: 8 asked of 5 gives 5, and records[i] stays in
    // range.
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    GlobalData* data = GlobalData::sharedData();
    auto makeCell = [&](unsigned int i) -> MenuItem* {
        const std::uint16_t petId = records[i].key;
        const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(petId);
        SVPetCell* cell =
            SVPetCell::create(recordText(detail.Icon_for), recordText(detail.name), detail.level, detail.Qual,
                              m_pPetResponder.get(), menu_selector(SVPetScrollBaseRespoder::selectPetList));
        if (!cell) return nullptr;
        // Set before onPetCellCreated, so the hook can already read the id from the tag.
        cell->setTag(svscroll::tagOfId(petId));
        onPetCellCreated(cell, detail);
        return cell;
    };
    // Sets the look itself, since buildCellList adds the cell to the array only afterwards. The
    // hook gets the id before m_nSelectedPetID changes, so getSelectedPetID still gives the
    // earlier value inside it; on a tap the order is the reverse.
    auto selectFirst = [&](MenuItem* cell) {
        if (!onPetScrollViewDefaultSelected()) return;
        svscroll::showSelected(cell, true);
        const std::uint32_t id = svscroll::idOfTag(cell->getTag());
        onPetScrollViewSelected(id);
        m_nSelectedPetID = id;
    };
    return svscroll::buildCellList(m_listPet, viewSize, containerSize, count, animate, kLayout, makeCell, selectFirst);
}

ScrollView* SVPetScrollBase::createPetScrollView(const Size& viewSize, const Size& containerSize, bool animate) {
    std::vector<SNPCStateInfoToClient> pets = GlobalData::sharedData()->getNPCList();
    // Taken before the move, after which the size can no longer be relied on.
    const auto count = static_cast<unsigned int>(pets.size());
    return createPetScrollView(std::move(pets), viewSize, containerSize, count, animate);
}

ScrollView* SVPetScrollBase::createPetScrollView(const Size& viewSize, const Size& containerSize, unsigned int count,
                                                 bool animate) {
    return createPetScrollView(GlobalData::sharedData()->getNPCList(), viewSize, containerSize, count, animate);
}

void SVPetScrollBase::selectPetListItem(unsigned long petId) {
    if (!m_pPetResponder) return;
    // A bare node that only carries the tag, which is what selectPetList reads from a sender. The
    // RefPtr keeps it alive for the call.
    RefPtr<Node> sender(Node::create());
    sender->setTag(svscroll::tagOfId(static_cast<std::uint32_t>(petId)));
    m_pPetResponder->selectPetList(sender.get());
}

void SVPetScrollBase::selectPetList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    const std::uint32_t id = svscroll::idOfTag(tag);
    if (!beforeSelectedPetScrollView(id)) return;
    // An id without a cell leaves m_nSelectedPetID as it was and all cells unselected, yet the
    // hook below still receives that id.
    svscroll::selectAmong(m_listPet.cells.get(), tag, [&](MenuItem*) { m_nSelectedPetID = id; });
    // Once per selection, after every cell shows its look: the hooks advance
    // the tutorial, rebuild lists and switch views.
    onPetScrollViewSelected(id);
}

void SVPetScrollBase::removePetScrollView() { m_listPet.removeView(); }
