#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// What the six selectable lists (SV...ScrollBase) and their cells share: the
// list view, the placing and sliding of the cells, the selection look, and
// the outlined labels of the cells.
namespace svscroll {

constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
constexpr int kCellZOrder = 99;
constexpr std::uint32_t kNoneSelected = 0xffff;

// The list's state every mix-in keeps: its cells (for formulas the use
// buttons), in build order, and the view of the current list.
struct ListState {
    ListState() : cells(engine::Array::create()) {}
    engine::RefPtr<engine::Array> cells;
    // Held so that a screen that drops the view without telling the list
    // leaves nothing dangling; the screen's layer is its owner.
    engine::RefPtr<engine::ScrollView> view;

    // Takes the view of the last build off its parent and empties the cells.
    void clear();
    // Takes the view off its parent and forgets it; the cells stay.
    void removeView();
    // The cells stop calling the list (it is going away).
    void detachCells();
};

// Where a cell's menu goes: its centre x, and the change of y per entry on
// top of the cell's height (4 for cells that overlap by 4, -2 for 2 apart).
struct CellLayout {
    float centreX;
    float gapPerEntry;
};

// The container height of a pet or item list of n cells: 55 each, 4 less in all.
inline float listHeight(std::size_t cells) { return 55.f * static_cast<float>(cells) - 4.f; }

// The cell centre of entry i in a container of that height, counted from the top.
float cellCentreY(float containerHeight, unsigned int index, float cellHeight, float gapPerEntry);

// A vertical view of that size whose container has the container size,
// opened on the top of the container.
engine::ScrollView* createListView(const engine::Size& viewSize, const engine::Size& containerSize);

// The slide-in of entry i: in from x -100 of its menu, after 0.03 s per entry above it.
void slideIn(engine::Node* cell, unsigned int index);

// Puts the cell alone into a menu centred there and adds the menu to the
// view as a touchable child, so that taps reach it while drags scroll.
void addCellMenu(engine::ScrollView* view, engine::MenuItem* cell, const engine::Point& centre, int tag);

// Builds the cells of records count - 1 down to 0 into a new view, as the
// lists with menu-item cells do. makeCell creates the cell of entry i with
// its tag set (null skips the entry); selectFirst, when given, runs on the
// cell of entry 0 before it joins the list.
engine::ScrollView* buildCellList(ListState& state, const engine::Size& viewSize, const engine::Size& containerSize,
                                  unsigned int count, bool animate, const CellLayout& layout,
                                  const std::function<engine::MenuItem*(unsigned int)>& makeCell,
                                  const std::function<void(engine::MenuItem*)>& selectFirst);

// The look of the selected cell (selected, and disabled so that it shows its
// highlighted image and cannot be tapped again) or of any other.
void showSelected(engine::MenuItem* cell, bool selected);

// Walks the cells in order (a hook that rebuilds the list changes nothing of
// the walk): every cell whose tag is `tag` is shown selected and passed to
// `matched`, every other one shown unselected.
void selectAmong(engine::Array* cells, int tag, const std::function<void(engine::MenuItem*)>& matched);

// Passes every cell whose tag is `tag` to `matched`, in order; no look changes.
void forEachTagged(engine::Array* cells, int tag, const std::function<void(engine::MenuItem*)>& matched);

// A tag as the id it stands for.
inline std::uint32_t idOfTag(int tag) { return static_cast<std::uint32_t>(tag); }
inline int tagOfId(std::uint32_t id) { return static_cast<int>(id); }
// The tag of a menu sender; false for a sender that is not a node.
bool senderTag(engine::Ref* sender, int& tag);

// An outlined label of the cells: the UI font with a black outline of 1.
coreframework::CFLabelStroke* createLabel(const std::string& text, const engine::Size& box,
                                          engine::TextAlignment hAlignment, engine::VerticalTextAlignment vAlignment,
                                          float fontSize, const engine::Color3B& colour);

// A sprite of a frame of the frame cache, or null.
engine::Sprite* frameSprite(const std::string& frameName);
// The largest width and the largest height among the item's three images.
engine::Size largestImageSize(const engine::MenuItemSprite* item);

}  // namespace svscroll
