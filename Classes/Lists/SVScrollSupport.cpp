/*
 * Holds the shared mechanics of the selectable lists. buildCellList empties the list's state,
 * opens a new view and puts each cell into a menu of its own, while the mix-in supplies the cells
 * through callbacks. Later selections walk the cell array by tag. Because callbacks may rebuild
 * the list in the middle of a walk, the walks run over a copy that holds references.
 */
#include "Lists/SVScrollSupport.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace svscroll {

namespace {

constexpr float kSlideStart = -100.f;
constexpr float kSlideStagger = 0.03f;
constexpr float kSlideStep = 0.1f;

// The cells as they stand, held for the walk.
std::vector<RefPtr<MenuItem>> snapshot(Array* cells) {
    std::vector<RefPtr<MenuItem>> out;
    if (!cells) return out;
    out.reserve(cells->count());
    for (Ref* object : *cells)
        if (MenuItem* cell = dynamic_cast<MenuItem*>(object)) out.emplace_back(cell);
    return out;
}

}  // namespace

void ListState::clear() {
    removeView();
    cells->removeAllObjects();
}

void ListState::removeView() {
    if (!view) return;
    // Moved out first, so the state already reads as having no view while the old one is torn
    // down, and the local reference keeps that view alive until the removal is done.
    const RefPtr<ScrollView> old = std::move(view);
    old->removeFromParentAndCleanup(true);
}

void ListState::detachCells() {
    for (Ref* object : *cells)
        if (MenuItem* cell = dynamic_cast<MenuItem*>(object)) cell->setTarget(nullptr, nullptr);
}

// Y grows upwards, so entry 0 lies highest. With height 300, cells of 75 and a gap of 4, entry 0
// is centred at 262.5 and entry 1 at 191.5: a step of 71, hence the overlap of 4.
float cellCentreY(float containerHeight, unsigned int index, float cellHeight, float gapPerEntry) {
    const float i = static_cast<float>(index);
    return containerHeight - i * cellHeight - cellHeight / 2 + gapPerEntry * i;
}

ScrollView* createListView(const Size& viewSize, const Size& containerSize) {
    ScrollView* view = ScrollView::create(viewSize);
    if (!view) return nullptr;
    view->setContentSize(containerSize);
    // A view of 200 over a container of 500 gets offset -300, which brings the container's top
    // edge to the view's top.
    view->setContentOffset(Point(0, viewSize.height - containerSize.height), false);
    return view;
}

void slideIn(Node* cell, unsigned int index) {
    cell->setPosition(kSlideStart, 0);
    cell->runAction(Sequence::create(
        DelayTime::create(kSlideStagger * static_cast<float>(index)), MoveTo::create(kSlideStep, Point(-30, 0)),
        MoveTo::create(kSlideStep, Point(10, 0)), MoveTo::create(kSlideStep, Point(0, 0))));
}

void addCellMenu(ScrollView* view, MenuItem* cell, const Point& centre, int tag) {
    Menu* menu = Menu::createWithItem(cell);
    menu->setPosition(centre);
    view->addTouchableChild(menu, kCellZOrder, tag);
}

ScrollView* buildCellList(ListState& state, const Size& viewSize, const Size& containerSize, unsigned int count,
                          bool animate, const CellLayout& layout,
                          const std::function<MenuItem*(unsigned int)>& makeCell,
                          const std::function<void(MenuItem*)>& selectFirst) {
    // Comes before the count check, so a rebuild with no records still takes the old view down.
    state.clear();
    if (count == 0) return nullptr;
    ScrollView* view = createListView(viewSize, containerSize);
    if (!view) return nullptr;
    // Stored before any cell is made, so hooks called from the loop already see the new view.
    state.view = view;

    // The test precedes the decrement, so a count of 3 visits 2, 1, 0 without the unsigned index
    // wrapping inside the loop. Entry 0 therefore ends up last in the array.
    for (unsigned int i = count; i-- > 0;) {
        MenuItem* cell = makeCell(i);
        if (!cell) continue;
        // Keeps the cell alive through the selectFirst hook, before the array holds it.
        const RefPtr<MenuItem> hold(cell);
        if (animate) slideIn(cell, i);
        if (i == 0 && selectFirst) selectFirst(cell);
        state.cells->addObject(cell);
        const float h = cell->getContentSize().height;
        addCellMenu(view, cell, Point(layout.centreX, cellCentreY(containerSize.height, i, h, layout.gapPerEntry)),
                    cell->getTag());
    }
    view->setDirection(ScrollView::Direction::Vertical);
    return view;
}

void showSelected(MenuItem* cell, bool selected) {
    if (selected) {
        cell->selected();
        cell->setEnabled(false);
    } else {
        cell->unselected();
        cell->setEnabled(true);
    }
}

void selectAmong(Array* cells, int tag, const std::function<void(MenuItem*)>& matched) {
    for (const RefPtr<MenuItem>& cell : snapshot(cells)) {
        const bool match = cell->getTag() == tag;
        // Cells later in the array still have their old look when matched runs. A callback that
        // needs the whole list updated belongs after the walk.
        showSelected(cell.get(), match);
        if (match && matched) matched(cell.get());
    }
}

// matched is called unchecked here, unlike in selectAmong, so it must not be empty.
void forEachTagged(Array* cells, int tag, const std::function<void(MenuItem*)>& matched) {
    for (const RefPtr<MenuItem>& cell : snapshot(cells))
        if (cell->getTag() == tag) matched(cell.get());
}

bool senderTag(Ref* sender, int& tag) {
    // A null sender also ends here, as the cast yields null; tag is then left untouched.
    const Node* node = dynamic_cast<const Node*>(sender);
    if (!node) return false;
    tag = node->getTag();
    return true;
}

coreframework::CFLabelStroke* createLabel(const std::string& text, const Size& box, TextAlignment hAlignment,
                                          VerticalTextAlignment vAlignment, float fontSize, const Color3B& colour) {
    coreframework::CFLabelStroke* label =
        coreframework::CFLabelStroke::create(text, box, hAlignment, vAlignment, kFont, fontSize);
    if (!label) return nullptr;
    label->setColor(colour);
    label->setStroke(1, Color3B(0, 0, 0));
    return label;
}

Sprite* frameSprite(const std::string& frameName) { return Sprite::createWithSpriteFrameName(frameName); }

// Width and height are taken independently: images of 100 x 50 and 90 x 60 give 100 x 60.
Size largestImageSize(const MenuItemSprite* item) {
    Size size;
    for (const Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()}) {
        if (!image) continue;
        size.width = std::max(size.width, image->getContentSize().width);
        size.height = std::max(size.height, image->getContentSize().height);
    }
    return size;
}

}  // namespace svscroll
