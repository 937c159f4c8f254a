/*
 * Presents mails as a scrolling list with one chosen entry, identified by mail id.
 * createMailScrollView turns records into tagged cells; a tap or selectMailListItem then goes
 * through the responder to selectMailList, which asks the veto hook, updates the cells and reports
 * the matching one. The view and cells live in m_listMail while the selected id is kept beside
 * them, so it outlasts a removed view and changes in a rebuild when the first entry is selected by
 * default.
 */
#include "Lists/SVMailScrollBase.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// Cells 2 points apart.
const svscroll::CellLayout kLayout{78, -2};

}  // namespace

void SVMailScrollBaseRespoder::selectMailList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectMailList(sender);
}

SVMailScrollBase::SVMailScrollBase() : m_pMailResponder(new SVMailScrollBaseRespoder(this)) {
    m_pMailResponder->release();
}

SVMailScrollBase::~SVMailScrollBase() {
    m_pMailResponder->setOwner(nullptr);
    m_listMail.detachCells();
}

ScrollView* SVMailScrollBase::createMailScrollView(std::vector<SMailInfoToClent> records, const Size& viewSize,
                                                   const Size& containerSize, unsigned int count, bool animate) {
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    auto makeCell = [&](unsigned int i) -> MenuItem* {
        const SMailInfoToClent& mail = records[i];
        // The title is looked up by mail type, so mails of one type get the same text; any nonzero
        // read value shows the opened envelope.
        SVMailCell* cell =
            SVMailCell::create(GlobalData::getMailTitle(mail.type), mail.read != 0, m_pMailResponder.get(),
                               menu_selector(SVMailScrollBaseRespoder::selectMailList));
        if (!cell) return nullptr;
        cell->setTag(svscroll::tagOfId(mail.mailId));
        onMailCellCreated(cell);
        return cell;
    };
    auto selectFirst = [&](MenuItem* cell) {
        // Returning false leaves the cell in its normal look and m_nSelectedMailID at its earlier
        // value, possibly an id from a previous build.
        if (!onMailScrollViewDefaultSelected()) return;
        svscroll::showSelected(cell, true);
        onMailScrollViewSelected(static_cast<SVMailCell*>(cell));
        m_nSelectedMailID = svscroll::idOfTag(cell->getTag());
    };
    return svscroll::buildCellList(m_listMail, viewSize, containerSize, count, animate, kLayout, makeCell, selectFirst);
}

ScrollView* SVMailScrollBase::createMailScrollView(const Size& viewSize, const Size& containerSize, bool animate) {
    std::vector<SMailInfoToClent> mails = GlobalData::sharedData()->getMailList();
    const auto count = static_cast<unsigned int>(mails.size());
    return createMailScrollView(std::move(mails), viewSize, containerSize, count, animate);
}

ScrollView* SVMailScrollBase::createMailScrollView(const Size& viewSize, const Size& containerSize, unsigned int count,
                                                   bool animate) {
    // A count above the number of mails is cut to that number by the overload called here.
    return createMailScrollView(GlobalData::sharedData()->getMailList(), viewSize, containerSize, count, animate);
}

void SVMailScrollBase::selectMailListItem(unsigned int mailId) {
    if (!m_pMailResponder) return;
    // The RefPtr keeps the node alive through the hooks that the call sets off.
    RefPtr<Node> sender(Node::create());
    sender->setTag(svscroll::tagOfId(mailId));
    m_pMailResponder->selectMailList(sender.get());
}

void SVMailScrollBase::selectMailList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    if (!beforeSelectedMailScrollView(svscroll::idOfTag(tag))) return;
    svscroll::selectAmong(m_listMail.cells.get(), tag, [&](MenuItem* cell) {
        // Stored before the hook, so an override reading getSelectedMailID gets the new id; the
        // default selection during a build does it the other way round.
        m_nSelectedMailID = svscroll::idOfTag(tag);
        onMailScrollViewSelected(static_cast<SVMailCell*>(cell));
    });
}

void SVMailScrollBase::removeMailScrollView() { m_listMail.removeView(); }
