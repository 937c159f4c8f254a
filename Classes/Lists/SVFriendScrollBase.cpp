/*
 * Builds the friend list as a scroll view of tagged cells and turns a tap into a remembered friend
 * key plus a hook call. The createFriendScrollView overloads end in the one taking records, which
 * hands buildCellList a cell maker and a first-cell step. A tap travels from the cell to the
 * responder and on to selectFriendList, which reads the key back from the sender's tag. tagOfId
 * and idOfTag must therefore stay each other's inverse.
 */
#include "Lists/SVFriendScrollBase.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// Cells 2 points apart.
const svscroll::CellLayout kLayout{78, -2};

}  // namespace

void SVFriendScrollBaseRespoder::selectFriendList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectFriendList(sender);
}

SVFriendScrollBase::SVFriendScrollBase() : m_pFriendResponder(new SVFriendScrollBaseRespoder(this)) {
    // new starts with one reference and the RefPtr adds its own; dropping the first lets the
    // object go once the last holder releases it.
    m_pFriendResponder->release();
}

SVFriendScrollBase::~SVFriendScrollBase() {
    // The responder is reference counted and can outlive this object, so its back pointer is
    // cleared first; later callbacks then stop at the null check.
    m_pFriendResponder->setOwner(nullptr);
    m_listFriend.detachCells();
}

ScrollView* SVFriendScrollBase::createFriendScrollView(std::vector<SFriendInfoToClient> records, const Size& viewSize,
                                                       const Size& containerSize, unsigned int count, bool animate) {
    // Keeps records[i] in range: asking for 20 with 5 records builds 5 cells.
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    auto makeCell = [&](unsigned int i) -> MenuItem* {
        const SFriendInfoToClient& info = records[i];
        SVFriendCell* cell = SVFriendCell::create(info, m_pFriendResponder.get(),
                                                  menu_selector(SVFriendScrollBaseRespoder::selectFriendList));
        if (!cell) return nullptr;
        cell->setTag(svscroll::tagOfId(info.key));
        onFriendCellCreated(cell);
        return cell;
    };
    auto selectFirst = [&](MenuItem* cell) {
        if (!onFriendScrollViewDefaultSelected()) return;
        svscroll::showSelected(cell, true);
        onFriendScrollViewSelected(static_cast<SVFriendCell*>(cell));
        m_nSelectedFriendID = svscroll::idOfTag(cell->getTag());
    };
    return svscroll::buildCellList(m_listFriend, viewSize, containerSize, count, animate, kLayout, makeCell,
                                   selectFirst);
}

ScrollView* SVFriendScrollBase::createFriendScrollView(const Size& viewSize, const Size& containerSize, bool animate) {
    std::vector<SFriendInfoToClient> friends = GlobalData::sharedData()->getFriendList();
    // Counted before the move, after which the vector's size can no longer be relied on.
    const auto count = static_cast<unsigned int>(friends.size());
    return createFriendScrollView(std::move(friends), viewSize, containerSize, count, animate);
}

ScrollView* SVFriendScrollBase::createFriendScrollView(const Size& viewSize, const Size& containerSize,
                                                       unsigned int count, bool animate) {
    return createFriendScrollView(GlobalData::sharedData()->getFriendList(), viewSize, containerSize, count, animate);
}

void SVFriendScrollBase::selectFriendListItem(unsigned int friendKey) {
    if (!m_pFriendResponder) return;
    RefPtr<Node> sender(Node::create());
    sender->setTag(svscroll::tagOfId(friendKey));
    m_pFriendResponder->selectFriendList(sender.get());
}

void SVFriendScrollBase::selectFriendList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    if (!beforeSelectedFriendScrollView(svscroll::idOfTag(tag))) return;
    // The key is stored inside the visitor, so a key without a cell leaves the previous selection
    // in place.
    svscroll::forEachTagged(m_listFriend.cells.get(), tag, [&](MenuItem* cell) {
        m_nSelectedFriendID = svscroll::idOfTag(tag);
        onFriendScrollViewSelected(static_cast<SVFriendCell*>(cell));
    });
}

void SVFriendScrollBase::removeFriendScrollView() { m_listFriend.removeView(); }
