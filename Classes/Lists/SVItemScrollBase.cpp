/*
 * Keeps one entry of an item list selected, by tap, by call or by default as the list is built.
 * Cells carry the item's position as their tag and share a responder that passes a tap to
 * selectItemList. There the veto hook comes first, then the cells' looks and the stored position,
 * then the selection hook. selectItemListItem joins the same path by sending a temporary node with
 * the right tag.
 */
#include "Lists/SVItemScrollBase.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// Cells overlap by 4 points.
const svscroll::CellLayout kLayout{75, 4};

}  // namespace

void SVItemScrollBaseRespoder::selectItemList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectItemList(sender);
}

SVItemScrollBase::SVItemScrollBase() : m_pItemResponder(new SVItemScrollBaseRespoder(this)) {
    // The responder's first reference is the one we hold.
    m_pItemResponder->release();
}

SVItemScrollBase::~SVItemScrollBase() {
    m_pItemResponder->setOwner(nullptr);
    m_listItem.detachCells();
}

ScrollView* SVItemScrollBase::createItemScrollView(std::vector<SItemInfoToClient> records, const Size& viewSize,
                                                   const Size& containerSize, unsigned int count, bool animate) {
    // Compared as size_t, so a very large record count is not cut down before the comparison; the
    // result is at most count and fits.
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    GlobalData* data = GlobalData::sharedData();
    auto makeCell = [&](unsigned int i) -> MenuItem* {
        const SItemInfoToClient& record = records[i];
        const GLOBAL_ITEM_DETAIL_INFO detail = data->getItemDetailInfo(record.position);
        SVItemCell* cell =
            SVItemCell::create(record, m_pItemResponder.get(), menu_selector(SVItemScrollBaseRespoder::selectItemList));
        if (!cell) return nullptr;
        // Tagged before the hook, so an override can already read the position from the cell.
        cell->setTag(svscroll::tagOfId(record.position));
        onItemCellCreated(cell, detail);
        return cell;
    };
    // The veto hook is not asked here. The position is stored after the selection hook, so during
    // that call getSelectedItemID still returns the earlier one, and a position set there is
    // overwritten.
    auto selectFirst = [&](MenuItem* cell) {
        if (!onItemScrollViewDefaultSelected()) return;
        svscroll::showSelected(cell, true);
        const std::uint32_t id = svscroll::idOfTag(cell->getTag());
        onItemScrollViewSelected(id);
        m_nSelectedItemID = id;
    };
    return svscroll::buildCellList(m_listItem, viewSize, containerSize, count, animate, kLayout, makeCell, selectFirst);
}

ScrollView* SVItemScrollBase::createItemScrollView(const Size& viewSize, const Size& containerSize, bool animate) {
    std::vector<SItemInfoToClient> items = GlobalData::sharedData()->getItemList();
    const auto count = static_cast<unsigned int>(items.size());
    return createItemScrollView(std::move(items), viewSize, containerSize, count, animate);
}

ScrollView* SVItemScrollBase::createItemScrollView(const Size& viewSize, const Size& containerSize, unsigned int count,
                                                   bool animate) {
    return createItemScrollView(GlobalData::sharedData()->getItemList(), viewSize, containerSize, count, animate);
}

void SVItemScrollBase::selectItemListItem(unsigned long position) {
    if (!m_pItemResponder) return;
    RefPtr<Node> sender(Node::create());
    // Tags are made from 32-bit ids, so the higher bits of a 64-bit long are dropped: 4294967297
    // would select position 1.
    sender->setTag(svscroll::tagOfId(static_cast<std::uint32_t>(position)));
    m_pItemResponder->selectItemList(sender.get());
}

void SVItemScrollBase::selectItemList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    const std::uint32_t id = svscroll::idOfTag(tag);
    if (!beforeSelectedItemScrollView(id)) return;
    // The position is stored when a cell carries the tag, while the hook below runs with id either
    // way.
    svscroll::selectAmong(m_listItem.cells.get(), tag, [&](MenuItem*) { m_nSelectedItemID = id; });
    // Once per selection, after every cell shows its look: the hooks advance
    // the tutorial, rebuild lists and switch views.
    onItemScrollViewSelected(id);
}

void SVItemScrollBase::removeItemScrollView() { m_listItem.removeView(); }
