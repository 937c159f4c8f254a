/*
 * Builds a column of formula pictures with use buttons and turns taps into calls of the screen's
 * hooks. A tap reaches the responder, which forwards it to selectFormulaList; that reads the
 * "FormulaID" from the sender's tag, asks for a veto and reports the matching button.
 * selectFormulaListItem joins the same path with a stand-alone sender.
 */
#include "Lists/SVFormulaScrollBase.h"

#include <algorithm>

#include "engine/core/Node.h"

using namespace engine;

namespace {

constexpr float kEntryGap = 2;
// The use button's centre from the cell's right edge, and above the entry's bottom.
constexpr float kButtonInset = 60;
constexpr float kButtonRaise = 30;

}  // namespace

void SVFormulaScrollBaseRespoder::selectFormulaList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectFormulaList(sender);
}

SVFormulaScrollBase::SVFormulaScrollBase() : m_pFormulaResponder(new SVFormulaScrollBaseRespoder(this)) {
    // The RefPtr holds its own reference, so the one from new is given up here and the responder
    // dies with its last holder.
    m_pFormulaResponder->release();
}

SVFormulaScrollBase::~SVFormulaScrollBase() {
    // A responder still referenced elsewhere then ignores taps instead of calling a destroyed
    // owner.
    m_pFormulaResponder->setOwner(nullptr);
    m_listFormula.detachCells();
}

ScrollView* SVFormulaScrollBase::createFormulaScrollView(std::vector<GLOBAL_FOMULA_INFO> records, const Size& viewSize,
                                                         const Size& containerSize, unsigned int count,
                                                         bool /*animate*/) {
    m_listFormula.clear();
    // A count beyond the records is cut down, so records[i] stays in range: 10 asked of 6 builds
    // 6.
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    ScrollView* view = svscroll::createListView(viewSize, containerSize);
    if (!view) return nullptr;
    m_listFormula.view = view;

    // The test comes before the decrement, so the unsigned index never wraps inside the body:
    // count 3 visits 2, 1, 0 and count 0 visits nothing. The buttons are therefore stored last
    // record first.
    for (unsigned int i = count; i-- > 0;) {
        const GLOBAL_FOMULA_INFO& formula = records[i];
        SVFormulaCell* cell = SVFormulaCell::create(formula);
        if (!cell) continue;
        const Size cellSize = cell->getContentSize();
        // Computed from the index, so a skipped cell leaves its gap and moves no other. With cells
        // 100 high, record 2 sits at 204.
        const float bottom = static_cast<float>(i) * (cellSize.height + kEntryGap);
        cell->setAnchorPoint(Point(0, 0));
        cell->setPosition(0, bottom);
        view->addChild(cell);

        Sprite* normal = svscroll::frameSprite(kUseButtonFrame);
        if (!normal) continue;
        MenuItemSprite* button = MenuItemSprite::create(
            normal, svscroll::frameSprite(kUseButtonFrame), svscroll::frameSprite(kUseButtonFrame),
            m_pFormulaResponder.get(), menu_selector(SVFormulaScrollBaseRespoder::selectFormulaList));
        if (!button) continue;
        const int tag = svscroll::tagOfId(formula.FormulaID);
        button->setTag(tag);
        m_listFormula.cells->addObject(button);
        svscroll::addCellMenu(view, button, Point(cellSize.width - kButtonInset, bottom + kButtonRaise), tag);
    }
    view->setDirection(ScrollView::Direction::Vertical);
    return view;
}

void SVFormulaScrollBase::selectFormulaListItem(unsigned int formulaId) {
    if (!m_pFormulaResponder) return;
    RefPtr<Node> sender(Node::create());
    sender->setTag(svscroll::tagOfId(formulaId));
    m_pFormulaResponder->selectFormulaList(sender.get());
}

void SVFormulaScrollBase::selectFormulaList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    if (!beforeSelectedFormulaScrollView(svscroll::idOfTag(tag))) return;
    svscroll::forEachTagged(m_listFormula.cells.get(), tag, [&](MenuItem* button) {
        // Stored before the hook runs, so the hook already reads the new id; an id without a
        // button leaves the earlier selection.
        m_nSelectedFormulaID = svscroll::idOfTag(tag);
        onFormulaScrollViewSelected(button);
    });
}

void SVFormulaScrollBase::removeFormulaScrollView() { m_listFormula.removeView(); }
